/*
 * Listens on an X connection of its own for client messages sent to the root window and keeps
 * those that ask for full screen on an SDL window. The object has to exist before the requests are
 * made, since the server reports only what follows the selection of the event mask.
 */
#include "WmRequests.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

struct FullScreenRequests::Connection {
    Display* display = nullptr;
};

FullScreenRequests::FullScreenRequests() : connection(std::make_unique<Connection>()) {
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr) return;
    // Notify only: asking for redirect would make this the window manager.
    XSelectInput(connection->display, DefaultRootWindow(connection->display), SubstructureNotifyMask);
    XSync(connection->display, False);
}

FullScreenRequests::~FullScreenRequests() {
    if (connection->display != nullptr) XCloseDisplay(connection->display);
}

// Events about other windows are taken off the queue and dropped, and seen is shared, so one
// object serves one window.
std::vector<long> FullScreenRequests::Of(SDL_Window* window) {
    Display* display = connection->display;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (display == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    XSync(info.info.x11.display, False);  // what the program sent has reached the server
    XSync(display, False);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const auto fullScreen = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == state &&
            event.xclient.window == info.info.x11.window && event.xclient.data.l[1] == fullScreen)
            seen.push_back(event.xclient.data.l[0]);
    }
    return seen;
}
