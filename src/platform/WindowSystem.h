#pragma once
// Windows and their messages: classes with a window procedure, creation,
// a message queue to wait on, peek and dispatch, window properties, and the
// focus and cursor queries the exit rules need.
#include <cstdint>
#include <string>

#include "platform/Messages.h"

struct WindowClass {
    std::string name;
    WindowProc procedure = nullptr;
    bool blackBackground = false;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct WindowCreate {
    std::string className;
    std::string title;
    bool topMost = false;
    bool popup = false;
    WindowHandle parent = 0;  // a child window of this one when not 0
    // The parent is a window of another program, by its number (hack mode):
    // the window fills it, follows its size, takes no input from it and
    // counts as active while it lives. Its end arrives as WM_CLOSE.
    bool foreignParent = false;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    void* createParam = nullptr;  // handed to the procedure with WM_CREATE
};

// The creation parameter travels in lParam of WM_CREATE as a pointer to this.
struct CreateInfo {
    void* createParam = nullptr;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual bool RegisterClass(const WindowClass& windowClass) = 0;
    virtual void UnregisterClass(const std::string& name) = 0;
    // Sends WM_CREATE to the class's procedure before returning; 0 on failure
    // (also when the procedure answers WM_CREATE with -1).
    virtual WindowHandle CreateWindow(const WindowCreate& create) = 0;
    virtual void DestroyWindow(WindowHandle window) = 0;
    virtual void ShowWindow(WindowHandle window) = 0;

    // Blocks until a message for the window (any window when 0) arrives.
    // Returns false for WM_QUIT.
    virtual bool GetMessage(Message* message, WindowHandle filter) = 0;
    // True when a message is waiting; removes it only when asked to.
    virtual bool PeekMessage(Message* message, WindowHandle filter, bool remove) = 0;
    virtual LRESULT DispatchMessage(const Message& message) = 0;
    virtual void TranslateMessage(const Message& message) = 0;
    virtual LRESULT DefWindowProc(WindowHandle window, std::uint32_t id, WPARAM wParam, LPARAM lParam) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;

    virtual void SetProp(WindowHandle window, const std::string& name, void* value) = 0;
    virtual void* GetProp(WindowHandle window, const std::string& name) = 0;

    virtual WindowHandle GetActiveWindow() = 0;
    virtual bool IsIconic(WindowHandle window) = 0;
    virtual bool GetCursorPos(Point* point) = 0;
    virtual bool GetWindowRect(WindowHandle window, Rect* rect) = 0;
};
