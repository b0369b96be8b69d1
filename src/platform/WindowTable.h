#pragma once
// Bookkeeping that every window backend shares: registered classes with their
// procedures, live windows with their class and properties, and dispatch of a
// message to the procedure of its window's class.
#include <map>
#include <string>

#include "platform/WindowSystem.h"

class WindowTable {
public:
    bool RegisterClass(const WindowClass& windowClass);
    void UnregisterClass(const std::string& name);
    bool HasClass(const std::string& name) const;

    // Records a window of a registered class; returns its handle, 0 when the class is unknown.
    WindowHandle AddWindow(const std::string& className, WindowHandle parent);
    void RemoveWindow(WindowHandle window);
    bool Exists(WindowHandle window) const;
    WindowHandle Parent(WindowHandle window) const;

    // Calls the window's class procedure; 0 for an unknown window.
    LRESULT Dispatch(WindowSystem& owner, const Message& message) const;
    // Sends WM_CREATE with the creation parameter; false when the procedure refuses (-1).
    bool SendCreate(WindowSystem& owner, WindowHandle window, void* createParam) const;

    void SetProp(WindowHandle window, const std::string& name, void* value);
    void* GetProp(WindowHandle window, const std::string& name) const;

private:
    struct WindowRecord {
        std::string className;
        WindowHandle parent = 0;
        std::map<std::string, void*> props;
    };
    std::map<std::string, WindowClass> classes;
    std::map<WindowHandle, WindowRecord> windows;
    WindowHandle nextHandle = 0x100;
};
