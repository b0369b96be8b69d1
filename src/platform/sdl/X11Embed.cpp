// Checklist: see X11Embed.h.
#include "platform/sdl/X11Embed.h"

#include "platform/sdl/GlXErrors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Hands out SDL's own connection and the X id of the window. On false both outputs are left as
// they were, so each caller below returns before it touches them.
bool X11Of(SDL_Window* window, Display** display, Window* own) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the struct the caller was built with, so it
    // is filled in before the query.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *own = info.info.x11.window;
    return true;
}

}  // namespace

bool EmbedInHost(SDL_Window* window, std::uint64_t host, int* width, int* height) {
    Display* display = nullptr;
    Window own = 0;
    if (host == 0 || !X11Of(window, &display, &own)) return false;
    const auto hostWindow = static_cast<Window>(host);
    XWindowAttributes attributes{};
    // A window id that is not (or no longer) a window fails here; the
    // process-wide X error handler only logs the error.
    if (XGetWindowAttributes(display, hostWindow, &attributes) == 0) return false;

    // An event mask belongs to one client: this sets ours on the host and leaves its owner's
    // selection alone.
    XSelectInput(display, hostWindow, StructureNotifyMask);
    // This replaces the whole mask on our window instead of adding to it, which is how the key and
    // pointer selections go away.
    XSelectInput(display, own, ExposureMask | StructureNotifyMask);
    // A window manager looks at this flag when a child of the root is mapped, so it is set before
    // the reparenting and before MapInHost.
    if (hostWindow == attributes.root) {
        XSetWindowAttributes unmanaged{};
        unmanaged.override_redirect = True;
        XChangeWindowAttributes(display, own, CWOverrideRedirect, &unmanaged);
    }
    XReparentWindow(display, own, hostWindow, 0, 0);
    // Waits until the server has handled the requests above, so their errors are reported here and
    // not during some later call.
    XSync(display, False);
    *width = attributes.width > 0 ? attributes.width : 1;
    *height = attributes.height > 0 ? attributes.height : 1;
    return true;
}

void TuckIntoHost(SDL_Window* window, std::uint64_t host) {
    Display* display = nullptr;
    Window own = 0;
    if (host == 0 || !X11Of(window, &display, &own)) return;
    XReparentWindow(display, own, static_cast<Window>(host), 0, 0);
    XSync(display, False);
}

HostEvent HostEventOf(const SDL_Event& event, std::uint64_t host) {
    HostEvent result;
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return result;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    // For structure events this field is the window the event was selected on, while the tests
    // below look at the window it happened to. Both must be the host, so news about a host's
    // children is passed over.
    if (x.xany.window != static_cast<Window>(host)) return result;
    if (x.type == DestroyNotify && x.xdestroywindow.window == static_cast<Window>(host)) {
        result.kind = HostEvent::Gone;
    } else if (x.type == ConfigureNotify && x.xconfigure.window == static_cast<Window>(host)) {
        // A move of the host is reported the same way, so the size given here may equal the old
        // one.
        result.kind = HostEvent::Resized;
        result.width = x.xconfigure.width;
        result.height = x.xconfigure.height;
    }
    return result;
}

void MapInHost(SDL_Window* window) {
    Display* display = nullptr;
    Window own = 0;
    if (!X11Of(window, &display, &own)) return;
    XMapWindow(display, own);
    // No reply is awaited, so without the flush the request could sit in Xlib's buffer.
    XFlush(display);
}

void ResizeInHost(SDL_Window* window, int width, int height) {
    Display* display = nullptr;
    Window own = 0;
    if (!X11Of(window, &display, &own)) return;
    // X refuses a window with a zero side, so a host of 0 x 300 gives a child of 1 x 300.
    XMoveResizeWindow(display, own, 0, 0, static_cast<unsigned>(width > 0 ? width : 1),
                      static_cast<unsigned>(height > 0 ? height : 1));
    XFlush(display);
}

void DestroyMaybeVanished(SDL_Window* window) {
    Display* display = nullptr;
    Window own = 0;
    // Asked first because the SDL window cannot be queried once destroyed; the connection is SDL's
    // and outlasts this one window.
    const bool x11 = X11Of(window, &display, &own);
    InstallXErrorHandler();
    SDL_DestroyWindow(window);
    if (x11) XSync(display, False);
}

// True means only that the request was sent, not that the manager has agreed to it.
bool AskFullScreen(SDL_Window* window, bool on) {
    Display* display = nullptr;
    Window own = 0;
    if (!X11Of(window, &display, &own)) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, own, &attributes) == 0) return false;
    if (on) {
        // Some managers refuse full screen to a window whose size hints pin
        // it to its size, which SDL sets on a window that is not resizable.
        XSizeHints* hints = XAllocSizeHints();
        long supplied = 0;
        if (hints != nullptr && XGetWMNormalHints(display, own, hints, &supplied) != 0) {
            // Only the two size limits are dropped; the other hints are written back as they were
            // read.
            hints->flags &= ~(PMinSize | PMaxSize);
            XSetWMNormalHints(display, own, hints);
        }
        if (hints != nullptr) XFree(hints);
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = own;
    request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = on ? 1 : 0;  // add, remove
    request.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    request.xclient.data.l[3] = 1;  // from an application
    // Sent to the root with these masks, the message reaches the client that manages top-level
    // windows, which is the one that acts on it.
    XSendEvent(display, attributes.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(display);
    return true;
}
