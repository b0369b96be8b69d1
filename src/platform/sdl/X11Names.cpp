// Checklist: see X11Names.h.
#include "platform/sdl/X11Names.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

void SetClass(Display* display, Window window) {
    // Xlib's hint takes writable strings but only reads them.
    XClassHint hint;
    hint.res_name = const_cast<char*>(kWindowClass);
    hint.res_class = const_cast<char*>(kWindowClass);
    XSetClassHint(display, window, &hint);
}

}  // namespace

void NameXWindow(Display* display, unsigned long window) {
    if (display == nullptr || window == 0) return;
    XStoreName(display, window, kWindowTitle);
    SetClass(display, window);
}

void SetWindowClass(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    SetClass(info.info.x11.display, info.info.x11.window);
}
