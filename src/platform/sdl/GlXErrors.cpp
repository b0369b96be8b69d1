// Checklist: one process-wide handler; it logs the error
// and goes on. SDL still installs its own handlers around the calls it
// checks and puts ours back afterwards.
#include "platform/sdl/GlXErrors.h"

#include <SDL.h>
#include <X11/Xlib.h>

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
