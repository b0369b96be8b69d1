/*
 * Runs window handling without a screen. The table holds classes and windows and delivers messages
 * to them, a queue holds posted messages, and rects remembers where each window was placed.
 * Creation and destruction go straight through the table, whereas posted messages wait until
 * GetMessage or PeekMessage takes them out and the caller passes them to DispatchMessage.
 */
#include "platform/fake/FakeWindowSystem.h"

bool FakeWindowSystem::RegisterClass(const WindowClass& windowClass) {
    log.Record("RegisterClass " + windowClass.name);
    return table.RegisterClass(windowClass);
}

void FakeWindowSystem::UnregisterClass(const std::string& name) {
    log.Record("UnregisterClass " + name);
    table.UnregisterClass(name);
}

WindowHandle FakeWindowSystem::CreateWindow(const WindowCreate& create) {
    log.Record("CreateWindow " + create.className + " " + create.title + " " + std::to_string(create.x) + " " +
               std::to_string(create.y) + " " + std::to_string(create.width) + " " + std::to_string(create.height) +
               (create.topMost ? " topmost" : "") + (create.popup ? " popup" : "") +
               (create.foreignParent ? " in " + std::to_string(create.parent) : ""));
    if (failCreate) return 0;
    // Another program's window is accepted as parent only if the test has listed it in
    // foreignWindows.
    if (create.foreignParent && foreignWindows.count(create.parent) == 0) return 0;
    // Another program's window is not in our table: ours is a top-level one there.
    WindowHandle window = table.AddWindow(create.className, create.foreignParent ? 0 : create.parent);
    if (window == 0) return 0;
    // Stored before the creation message is sent, so a handler can already ask for its rectangle.
    // Size becomes right and bottom edges: x 10 with width 100 gives right 110.
    rects[window] = Rect{create.x, create.y, create.x + create.width, create.y + create.height};
    // A handler that refuses creation has its window taken out of the table again, and lastWindow
    // keeps its earlier value.
    if (!table.SendCreate(*this, window, create.createParam)) {
        table.RemoveWindow(window);
        return 0;
    }
    lastWindow = window;
    // As on the real backend: inside another program's window it is active from the start.
    if (create.foreignParent) Post(WM_ACTIVATEAPP, 1, 0, window);
    if (onCreate) onCreate(window);
    return window;
}

void FakeWindowSystem::DestroyWindow(WindowHandle window) {
    log.Record("DestroyWindow");
    if (!table.Exists(window)) return;
    // The message has to go out before the removal, while the table still knows the window.
    table.Dispatch(*this, Message{window, WM_DESTROY, 0, 0});
    table.RemoveWindow(window);
}

void FakeWindowSystem::ShowWindow(WindowHandle) { log.Record("ShowWindow"); }

void FakeWindowSystem::Post(std::uint32_t id, WPARAM wParam, LPARAM lParam, WindowHandle window) {
    // A zero window means the one created last.
    queue.push_back(Message{window != 0 ? window : lastWindow, id, wParam, lParam});
}

// Finds the oldest message that fits the filter; those passed over keep their place and order.
// With messages for windows 1 and 2 queued, filter 2 takes the second and leaves the first. A
// filter of 0 accepts everything, and the output is untouched when nothing fits.
bool FakeWindowSystem::Take(Message* message, WindowHandle filter, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // The quit message belongs to the thread and passes any filter.
        if (filter != 0 && it->window != filter && it->id != WM_QUIT) continue;
        *message = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

bool FakeWindowSystem::GetMessage(Message* message, WindowHandle filter) {
    log.Record("GetMessage");
    // A real wait blocks; here a bounded number of idle calls stands in for it
    // so a test whose script ran out fails instead of hanging.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // A quit message is still copied out and removed, but makes the result false, which ends a
        // caller's message loop.
        if (Take(message, filter, true)) return message->id != WM_QUIT;
        // Only onIdle can add messages during the wait, so without it one empty look is enough to
        // give up.
        if (!onIdle) break;
        onIdle();
    }
    throw std::runtime_error("fake message queue ran dry during a wait");
}

bool FakeWindowSystem::PeekMessage(Message* message, WindowHandle filter, bool remove) {
    log.Record("PeekMessage");
    return Take(message, filter, remove);
}

LRESULT FakeWindowSystem::DispatchMessage(const Message& message) { return table.Dispatch(*this, message); }

LRESULT FakeWindowSystem::DefWindowProc(WindowHandle, std::uint32_t, WPARAM, LPARAM) {
    ++defaultProcCalls;
    return 0;
}

void FakeWindowSystem::PostQuitMessage(int exitCode) {
    // Joins the end of the queue, so messages posted earlier are delivered first. The exit code
    // travels in wParam.
    queue.push_back(Message{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

bool FakeWindowSystem::GetCursorPos(Point* point) {
    *point = cursor;
    return true;
}

bool FakeWindowSystem::GetWindowRect(WindowHandle window, Rect* rect) {
    auto it = rects.find(window);
    if (it == rects.end()) return false;
    *rect = it->second;
    return true;
}
