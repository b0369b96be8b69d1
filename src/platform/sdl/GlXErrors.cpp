// Checklist: one process-wide handler; it logs the error
// and goes on. SDL still installs its own handlers around the calls it
// checks and puts ours back afterwards.
#include "platform/sdl/GlXErrors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<unsigned long> swallowed{0};

int LogXError(Display* display, XErrorEvent* error) {
    ++swallowed;
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "X error ignored: %s (request %d.%d, resource 0x%lx)", text,
                error->request_code, error->minor_code, error->resourceid);
    return 0;
}

}  // namespace

void InstallXErrorHandler() {
    // Installed again before every teardown that may meet a vanished
    // window: SDL puts back the handler it found when its video started
    // (Xlib's, which exits) whenever its video device goes.
    XSetErrorHandler(&LogXError);
}

unsigned long SwallowedXErrors() { return swallowed.load(); }

// Mesa's software GL (22.3, as Debian 12 ships it) asks the server for the
// window's size before every frame and, when the window is gone (its host
// destroyed it along with our child), goes on with the width and height it
// never set: whatever its stack held, once a framebuffer tens of thousands
// of rows high, allocated, cleared and copied for seconds before the run
// could end.
// Every library in the process binds this name here (the build exports it
// from the executable), so a failed request reads as a window of no size.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
    using Request = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                               unsigned int*, unsigned int*);
    static const Request xlib = reinterpret_cast<Request>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status answered =
        xlib != nullptr ? xlib(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (answered == 0) {
        *root = 0;
        *x = *y = 0;
        *width = *height = *border = *depth = 0;
    }
    return answered;
}

// SDL (2.26, as Debian 12 ships it) hides a window before destroying it:
// it asks for the window's attributes without looking at the answer, and
// when the window is gone (with its host) reads a map state from memory it
// never set; taken for mapped, it then waits for an unmap the server will
// never send, and the run hangs on its way out. A failed request here
// answers a window of nothing, unmapped.
extern "C" Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
    using Request = Status (*)(Display*, Window, XWindowAttributes*);
    static const Request xlib = reinterpret_cast<Request>(dlsym(RTLD_NEXT, "XGetWindowAttributes"));
    const Status answered = xlib != nullptr ? xlib(display, window, attributes) : 0;
    if (answered == 0) *attributes = XWindowAttributes{};
    return answered;
}
