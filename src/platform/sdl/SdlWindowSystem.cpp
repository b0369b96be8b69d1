#include "platform/sdl/SdlWindowSystem.h"

#include "platform/sdl/PosixSystem.h"
#include "platform/sdl/X11Embed.h"
#include "platform/sdl/X11Names.h"

WPARAM VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WPARAM>(0x70 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<WPARAM>(0x61 + (key - SDLK_KP_1));
    switch (key) {
        case SDLK_KP_0: return 0x60;
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 0x0D;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 0x11;
        case SDLK_LALT:
        case SDLK_RALT: return 0x12;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_NUMLOCKCLEAR: return 0x90;
        default: return 0;
    }
}

SdlWindowSystem::~SdlWindowSystem() {
    // Windows inside another program's window may have gone with it.
    for (auto& entry : sdlWindows) {
        if (hosts.count(entry.first) != 0) DestroyMaybeVanished(entry.second);
        else SDL_DestroyWindow(entry.second);
    }
    sdlWindows.clear();
    handles.clear();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowSystem::StartVideo() {
    if (videoStarted) return true;
    // SDL keeps the desktop from blanking while its video runs; a screensaver
    // must leave that to the desktop (power saving, the screen locker's own
    // timers). An environment setting still wins over this default.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted = true;
    SDL_ShowCursor(cursorShown ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

void SdlWindowSystem::SetCursorShown(bool shown) {
    cursorShown = shown;
    if (videoStarted) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

WindowHandle SdlWindowSystem::CreateWindow(const WindowCreate& create) {
    // With a window the run has something on screen to put away, and its
    // loops answer a stop within a frame from here on.
    PosixSystem::HoldStops();
    if (create.foreignParent) return CreateEmbedded(create);
    if (create.parent != 0 || !table.HasClass(create.className)) return 0;
    if (!StartVideo()) return 0;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (create.topMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* sdlWindow =
        SDL_CreateWindow(create.title.c_str(), create.x, create.y, create.width, create.height, flags);
    if (sdlWindow == nullptr) return 0;
    SetWindowClass(sdlWindow);
    WindowHandle window = table.AddWindow(create.className, 0);
    sdlWindows[window] = sdlWindow;
    handles[SDL_GetWindowID(sdlWindow)] = window;
    // The procedure sees WM_CREATE before the window is on screen, as it
    // always did, and a refused window never shows at all.
    if (!table.SendCreate(*this, window, create.createParam)) {
        handles.erase(SDL_GetWindowID(sdlWindow));
        sdlWindows.erase(window);
        table.RemoveWindow(window);
        SDL_DestroyWindow(sdlWindow);
        return 0;
    }
    SDL_ShowWindow(sdlWindow);
    // Without a window manager (a bare X server, a screensaver daemon's
    // screen) nobody else gives the new window the keyboard, and the exit
    // rules close at once when our window is not the active one.
    SDL_RaiseWindow(sdlWindow);
    SDL_SetWindowInputFocus(sdlWindow);
    return window;
}

WindowHandle SdlWindowSystem::CreateEmbedded(const WindowCreate& create) {
    if (create.parent == 0 || !table.HasClass(create.className) || !StartVideo()) return 0;
    // The host's size and end come through SDL's connection as window
    // manager events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_Window* sdlWindow = SDL_CreateWindow(create.title.c_str(), 0, 0, 1, 1,
                                             SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (sdlWindow == nullptr) return 0;
    SetWindowClass(sdlWindow);
    int width = 0, height = 0;
    if (!EmbedInHost(sdlWindow, create.parent, &width, &height)) {
        SDL_DestroyWindow(sdlWindow);
        return 0;
    }
    // SDL must know the size before the first picture (the splash) goes
    // out; the window is still at (0, 0) where SDL made it, so its own
    // resize puts it in the right place this once.
    SDL_SetWindowSize(sdlWindow, width, height);
    WindowHandle window = table.AddWindow(create.className, 0);
    sdlWindows[window] = sdlWindow;
    handles[SDL_GetWindowID(sdlWindow)] = window;
    hosts[window] = create.parent;
    if (!table.SendCreate(*this, window, create.createParam)) {
        handles.erase(SDL_GetWindowID(sdlWindow));
        sdlWindows.erase(window);
        hosts.erase(window);
        table.RemoveWindow(window);
        SDL_DestroyWindow(sdlWindow);
        return 0;
    }
    MapInHost(sdlWindow);
    // Nobody gives a window inside another program's window the focus, and
    // it needs none: it is active for as long as it lives.
    Queue(window, WM_ACTIVATEAPP, 1, 0);
    return window;
}

std::uint64_t SdlWindowSystem::HostOf(WindowHandle window) const {
    auto found = hosts.find(window);
    return found == hosts.end() ? 0 : found->second;
}

bool SdlWindowSystem::InputWaiting() {
    if (!videoStarted) return false;
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0 ||
           SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN) > 0;
}

void SdlWindowSystem::ForwardStop() {
    if (!stopSource || !stopSource()) return;
    for (const auto& entry : sdlWindows) {
        if (toldToStop.insert(entry.first).second && !IsQueued(entry.first, WM_CLOSE))
            Queue(entry.first, WM_CLOSE, 0, 0);
    }
}

void SdlWindowSystem::DestroyWindow(WindowHandle window) {
    if (!table.Exists(window) || destroying.count(window) != 0) return;
    // A procedure that destroys its own window from WM_DESTROY must not recurse.
    destroying.insert(window);
    table.Dispatch(*this, Message{window, WM_DESTROY, 0, 0});
    destroying.erase(window);
    auto found = sdlWindows.find(window);
    if (found != sdlWindows.end()) {
        handles.erase(SDL_GetWindowID(found->second));
        if (hosts.count(window) != 0) DestroyMaybeVanished(found->second);
        else SDL_DestroyWindow(found->second);
        sdlWindows.erase(found);
    }
    hosts.erase(window);
    hostGone.erase(window);
    toldToStop.erase(window);
    table.RemoveWindow(window);
    // What was queued for the window dies with it.
    for (auto it = queue.begin(); it != queue.end();) {
        it = it->window == window ? queue.erase(it) : it + 1;
    }
}

void SdlWindowSystem::ShowWindow(WindowHandle window) {
    if (SDL_Window* sdlWindow = SdlWindowOf(window)) SDL_ShowWindow(sdlWindow);
}

SDL_Window* SdlWindowSystem::SdlWindowOf(WindowHandle window) const {
    if (hostGone.count(window) != 0) return nullptr;
    auto found = sdlWindows.find(window);
    return found == sdlWindows.end() ? nullptr : found->second;
}

WindowHandle SdlWindowSystem::HandleOf(Uint32 sdlWindowId) const {
    auto found = handles.find(sdlWindowId);
    return found == handles.end() ? 0 : found->second;
}

void SdlWindowSystem::Queue(WindowHandle window, std::uint32_t id, WPARAM wParam, LPARAM lParam) {
    // Events of windows we do not (or no longer) own are dropped.
    if (window != 0) queue.push_back(Message{window, id, wParam, lParam});
}

bool SdlWindowSystem::IsQueued(WindowHandle window, std::uint32_t id) const {
    for (const Message& message : queue) {
        if (message.window == window && message.id == id) return true;
    }
    return false;
}

void SdlWindowSystem::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            // lParam: repeat count 1, bit 30 set for auto-repeat.
            LPARAM flags = 1 | (event.key.repeat != 0 ? (1L << 30) : 0);
            Queue(HandleOf(event.key.windowID), WM_KEYDOWN, VirtualKeyOf(event.key.keysym.sym), flags);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            std::uint32_t id = event.button.button == SDL_BUTTON_LEFT     ? WM_LBUTTONDOWN
                               : event.button.button == SDL_BUTTON_RIGHT  ? WM_RBUTTONDOWN
                               : event.button.button == SDL_BUTTON_MIDDLE ? WM_MBUTTONDOWN
                                                                          : WM_NULL;
            if (id != WM_NULL) {
                Queue(HandleOf(event.button.windowID), id, 0, MakePointParam(event.button.x, event.button.y));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // Including the one SDL makes up when a window appears under the
            // pointer: it carries the real position, so the exit rules see no
            // movement from it.
            Queue(HandleOf(event.motion.windowID), WM_MOUSEMOVE, 0, MakePointParam(event.motion.x, event.motion.y));
            break;
        case SDL_WINDOWEVENT: {
            WindowHandle window = HandleOf(event.window.windowID);
            // A window inside another program's stays active whatever the focus does.
            const bool embedded = hosts.count(window) != 0;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!embedded) Queue(window, WM_ACTIVATEAPP, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (!embedded) Queue(window, WM_ACTIVATEAPP, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    Queue(window, WM_MOVE, 0, MakePointParam(event.window.data1, event.window.data2));
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    if (!IsQueued(window, WM_CLOSE)) Queue(window, WM_CLOSE, 0, 0);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // One pending paint covers every exposure before it.
                    if (!IsQueued(window, WM_PAINT)) Queue(window, WM_PAINT, 0, 0);
                    break;
                default: break;
            }
            break;
        }
        case SDL_SYSWMEVENT:
            for (const auto& entry : hosts) {
                const HostEvent host = HostEventOf(event, entry.second);
                if (host.kind == HostEvent::Resized) {
                    if (SDL_Window* sdlWindow = SdlWindowOf(entry.first)) ResizeInHost(sdlWindow, host.width, host.height);
                    // The picture follows the new shape. SDL learns our
                    // window's new size only later, so the message says it.
                    Queue(entry.first, WM_SIZE, 0, MakePointParam(host.width, host.height));
                } else if (host.kind == HostEvent::Gone && hostGone.insert(entry.first).second) {
                    // Our window went with it: nothing may draw into it again.
                    if (!IsQueued(entry.first, WM_CLOSE)) Queue(entry.first, WM_CLOSE, 0, 0);
                }
            }
            break;
        case SDL_QUIT:
            // The last window was closed: every window gets the close
            // command. (Signals come through the stop source instead.)
            for (const auto& entry : sdlWindows) {
                if (!IsQueued(entry.first, WM_CLOSE)) Queue(entry.first, WM_CLOSE, 0, 0);
            }
            break;
        default: break;
    }
}

void SdlWindowSystem::DrainSdlEvents() {
    ForwardStop();
    if (!videoStarted) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Translate(event);
}

bool SdlWindowSystem::Take(Message* message, WindowHandle filter, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // The quit message belongs to the thread and passes any filter, so a
        // filtered wait can never sleep through it.
        if (filter != 0 && it->window != filter && it->id != WM_QUIT) continue;
        *message = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

bool SdlWindowSystem::GetMessage(Message* message, WindowHandle filter) {
    for (;;) {
        DrainSdlEvents();
        if (Take(message, filter, true)) return message->id != WM_QUIT;
        if (!videoStarted) {
            // No event source at all: nothing could ever arrive, so end the
            // caller's loop rather than hang it.
            *message = Message{};
            return false;
        }
        // A signal sends no event: wake now and then to look for a stop.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) != 0) Translate(event);
    }
}

bool SdlWindowSystem::PeekMessage(Message* message, WindowHandle filter, bool remove) {
    DrainSdlEvents();
    return Take(message, filter, remove);
}

void SdlWindowSystem::PostQuitMessage(int exitCode) {
    queue.push_back(Message{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

WindowHandle SdlWindowSystem::GetActiveWindow() {
    if (!videoStarted) return 0;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return focus == nullptr ? 0 : HandleOf(SDL_GetWindowID(focus));
}

bool SdlWindowSystem::IsIconic(WindowHandle window) {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    return sdlWindow != nullptr && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlWindowSystem::GetCursorPos(Point* point) {
    if (!videoStarted) return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    return true;
}

bool SdlWindowSystem::GetWindowRect(WindowHandle window, Rect* rect) {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    if (sdlWindow == nullptr) return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(sdlWindow, &x, &y);
    SDL_GetWindowSize(sdlWindow, &width, &height);
    *rect = Rect{x, y, x + width, y + height};
    return true;
}
