#pragma once
// Checklist of the fake window system:
// - classes, windows, properties and dispatch as the real one (WindowTable);
// - a message queue the test fills; when the queue runs dry during a wait,
//   the test's idle hook runs so it can post more or end the run;
// - active window, minimised state and cursor position are set by the test.
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <set>
#include <string>

#include "platform/WindowSystem.h"
#include "platform/WindowTable.h"
#include "platform/fake/CallLog.h"

class FakeWindowSystem : public WindowSystem {
public:
    explicit FakeWindowSystem(CallLog& log) : log(log) {}

    bool RegisterClass(const WindowClass& windowClass) override;
    void UnregisterClass(const std::string& name) override;
    WindowHandle CreateWindow(const WindowCreate& create) override;
    void DestroyWindow(WindowHandle window) override;
    void ShowWindow(WindowHandle window) override;
    bool GetMessage(Message* message, WindowHandle filter) override;
    bool PeekMessage(Message* message, WindowHandle filter, bool remove) override;
    LRESULT DispatchMessage(const Message& message) override;
    void TranslateMessage(const Message&) override {}
    LRESULT DefWindowProc(WindowHandle window, std::uint32_t id, WPARAM wParam, LPARAM lParam) override;
    void PostQuitMessage(int exitCode) override;
    void SetProp(WindowHandle window, const std::string& name, void* value) override { table.SetProp(window, name, value); }
    void* GetProp(WindowHandle window, const std::string& name) override { return table.GetProp(window, name); }
    WindowHandle GetActiveWindow() override { return activeWindow; }
    bool IsIconic(WindowHandle window) override { return window != 0 && window == iconicWindow; }
    bool GetCursorPos(Point* point) override;
    bool GetWindowRect(WindowHandle window, Rect* rect) override;

    // Queues a message for the window (the last created one when 0).
    void Post(std::uint32_t id, WPARAM wParam = 0, LPARAM lParam = 0, WindowHandle window = 0);

    CallLog& log;
    WindowTable table;
    std::deque<Message> queue;
    // Runs when a wait finds the queue empty; it should post something or the
    // wait gives up after a while (a test that never ends is a failed test).
    std::function<void()> onIdle;
    // Runs when a window has been made (after what its creation queues): a
    // window that is active at once draws frames until something is posted.
    std::function<void(WindowHandle)> onCreate;
    WindowHandle lastWindow = 0;
    WindowHandle activeWindow = 0;
    // Windows of other programs that a window may be made inside.
    std::set<WindowHandle> foreignWindows;
    WindowHandle iconicWindow = 0;
    Point cursor{0, 0};
    bool failCreate = false;
    std::map<WindowHandle, Rect> rects;
    int defaultProcCalls = 0;

private:
    bool Take(Message* message, WindowHandle filter, bool remove);
};
