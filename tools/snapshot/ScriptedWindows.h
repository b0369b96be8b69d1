#pragma once
// The machine's window system with scripted input in place of the user's.
// Windows, activation, painting and closing pass through unchanged; key
// presses, mouse buttons and mouse moves from the real server are dropped,
// so a stray pointer cannot start the exit sequence, and the input the
// script posts is delivered by the program's own message loop.
#include <deque>

#include "platform/WindowSystem.h"

class ScriptedWindowSystem : public WindowSystem {
public:
    explicit ScriptedWindowSystem(WindowSystem& real) : real(real) {}

    // Queues a message for the program's loop to fetch and dispatch.
    void Post(const Message& message) { posted.push_back(message); }
    // The last top-level window made through this system.
    WindowHandle LastWindow() const { return lastWindow; }

    bool RegisterClass(const WindowClass& windowClass) override { return real.RegisterClass(windowClass); }
    void UnregisterClass(const std::string& name) override { real.UnregisterClass(name); }
    WindowHandle CreateWindow(const WindowCreate& create) override;
    void DestroyWindow(WindowHandle window) override;
    void ShowWindow(WindowHandle window) override { real.ShowWindow(window); }

    bool GetMessage(Message* message, WindowHandle filter) override;
    bool PeekMessage(Message* message, WindowHandle filter, bool remove) override;
    // The real system finds the procedure but calls it with itself; it
    // holds the same windows and properties, so the program sees no difference.
    LRESULT DispatchMessage(const Message& message) override { return real.DispatchMessage(message); }
    void TranslateMessage(const Message& message) override { real.TranslateMessage(message); }
    LRESULT DefWindowProc(WindowHandle window, std::uint32_t id, WPARAM wParam, LPARAM lParam) override {
        return real.DefWindowProc(window, id, wParam, lParam);
    }
    void PostQuitMessage(int exitCode) override { real.PostQuitMessage(exitCode); }

    void SetProp(WindowHandle window, const std::string& name, void* value) override {
        real.SetProp(window, name, value);
    }
    void* GetProp(WindowHandle window, const std::string& name) override { return real.GetProp(window, name); }

    WindowHandle GetActiveWindow() override { return real.GetActiveWindow(); }
    bool IsIconic(WindowHandle window) override { return real.IsIconic(window); }
    bool GetCursorPos(Point* point) override { return real.GetCursorPos(point); }
    bool GetWindowRect(WindowHandle window, Rect* rect) override { return real.GetWindowRect(window, rect); }

private:
    // True when a posted message passes the filter; takes it when asked.
    bool TakePosted(Message* message, WindowHandle filter, bool remove);

    WindowSystem& real;
    std::deque<Message> posted;
    WindowHandle lastWindow = 0;
};

// Whether the message is the user's input (keys, buttons, pointer).
bool IsUserInput(std::uint32_t id);
