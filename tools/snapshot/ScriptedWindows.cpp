#include "snapshot/ScriptedWindows.h"

bool ScriptDecides(std::uint32_t id) {
    switch (id) {
    case WM_ACTIVATEAPP:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

WindowHandle ScriptedWindowSystem::CreateWindow(const WindowCreate& create) {
    const WindowHandle window = real.CreateWindow(create);
    if (window != 0 && create.parent == 0) {
        lastWindow = window;
        // The program draws only while active, and the server's own word on
        // the focus is dropped: the script activates the window at once.
        Post(Message{window, WM_ACTIVATEAPP, 1, 0});
    }
    return window;
}

void ScriptedWindowSystem::DestroyWindow(WindowHandle window) {
    real.DestroyWindow(window);
    // Drops the window's queued messages, so none is delivered for it after it is gone.
    for (auto it = posted.begin(); it != posted.end();) it = it->window == window ? posted.erase(it) : it + 1;
    if (window == lastWindow) lastWindow = 0;
}

bool ScriptedWindowSystem::TakePosted(Message* message, WindowHandle filter, bool remove) {
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (filter != 0 && it->window != filter) continue;
        *message = *it;
        if (remove) posted.erase(it);
        return true;
    }
    return false;
}

bool ScriptedWindowSystem::PeekMessage(Message* message, WindowHandle filter, bool remove) {
    if (TakePosted(message, filter, remove)) return true;
    Message waiting;
    while (real.PeekMessage(&waiting, filter, false)) {
        if (!ScriptDecides(waiting.id)) return real.PeekMessage(message, filter, remove);
        real.PeekMessage(&waiting, filter, true);
    }
    return false;
}

bool ScriptedWindowSystem::GetMessage(Message* message, WindowHandle filter) {
    if (TakePosted(message, filter, true)) return true;
    for (;;) {
        const bool more = real.GetMessage(message, filter);
        if (!more || !ScriptDecides(message->id)) return more;
    }
}
