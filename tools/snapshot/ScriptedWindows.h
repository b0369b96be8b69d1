#pragma once
// The machine's window system with the script in place of the user and of
// everyone else on the X server. Windows, painting and closing pass through
// unchanged. Key presses, mouse buttons and mouse moves from the real server
// are dropped, so a stray pointer cannot start the exit sequence, and the
// input the script posts is delivered by the program's own message loop.
// Focus, the minimised state and the pointer's place are the script's too:
// the run's window is active from its creation to its end and the pointer
// rests at the screen's corner, so other programs on the same server (another
// snapshot taking the keyboard, a window manager, a moving pointer) change
// nothing in the picture and cannot end the run.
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

    WindowHandle GetActiveWindow() override { return lastWindow; }
    bool IsIconic(WindowHandle) override { return false; }
    bool GetCursorPos(Point* point) override {
        *point = Point{0, 0};
        return true;
    }
    bool GetWindowRect(WindowHandle window, Rect* rect) override { return real.GetWindowRect(window, rect); }

private:
    // True when a posted message passes the filter; takes it when asked.
    bool TakePosted(Message* message, WindowHandle filter, bool remove);

    WindowSystem& real;
    std::deque<Message> posted;
    WindowHandle lastWindow = 0;
};

// Whether the script stands in for the real server's messages of this kind:
// the user's input (keys, buttons, pointer) and gaining or losing the focus.
bool ScriptDecides(std::uint32_t id);
