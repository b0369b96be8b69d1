/*
 * Keeps two maps, classes by name and windows by handle, and joins them at dispatch: the handle
 * finds the window, its class name finds the class, and the class gives the procedure. A class
 * must be registered before a window of it can be added, and the window holds only the class name,
 * so unregistering the class makes later messages to that window return 0.
 */
#include "platform/WindowTable.h"

bool WindowTable::RegisterClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || windowClass.procedure == nullptr) return false;
    // emplace leaves an existing entry alone, so a second registration of a name returns false and
    // the first procedure stays.
    return classes.emplace(windowClass.name, windowClass).second;
}

void WindowTable::UnregisterClass(const std::string& name) { classes.erase(name); }

bool WindowTable::HasClass(const std::string& name) const { return classes.count(name) != 0; }

WindowHandle WindowTable::AddWindow(const std::string& className, WindowHandle parent) {
    if (!HasClass(className)) return 0;
    WindowHandle handle = nextHandle;
    // Handles run 0x100, 0x110, 0x120; RemoveWindow gives no number back.
    nextHandle += 0x10;
    windows[handle] = WindowRecord{className, parent, {}};
    return handle;
}

void WindowTable::RemoveWindow(WindowHandle window) { windows.erase(window); }

bool WindowTable::Exists(WindowHandle window) const { return windows.count(window) != 0; }

WindowHandle WindowTable::Parent(WindowHandle window) const {
    auto it = windows.find(window);
    return it == windows.end() ? 0 : it->second.parent;
}

LRESULT WindowTable::Dispatch(WindowSystem& owner, const Message& message) const {
    auto window = windows.find(message.window);
    if (window == windows.end()) return 0;
    auto windowClass = classes.find(window->second.className);
    if (windowClass == classes.end()) return 0;
    WindowProc procedure = windowClass->second.procedure;
    return procedure(owner, message.window, message.id, message.wParam, message.lParam);
}

bool WindowTable::SendCreate(WindowSystem& owner, WindowHandle window, void* createParam) const {
    // Lives on this stack frame, so the procedure must take createParam out while it handles
    // WM_CREATE.
    CreateInfo info{createParam};
    Message create{window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&info)};
    return Dispatch(owner, create) != -1;
}

void WindowTable::SetProp(WindowHandle window, const std::string& name, void* value) {
    auto it = windows.find(window);
    if (it != windows.end()) it->second.props[name] = value;
}

void* WindowTable::GetProp(WindowHandle window, const std::string& name) const {
    auto it = windows.find(window);
    if (it == windows.end()) return nullptr;
    auto prop = it->second.props.find(name);
    return prop == it->second.props.end() ? nullptr : prop->second;
}
