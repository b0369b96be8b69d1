#pragma once
// Checklist of the SDL2 window system:
// - classes, windows, properties and dispatch: WindowTable;
// - top-level windows only: borderless, OpenGL-capable, shown at creation and
//   given keyboard focus (there may be no window manager to give it);
//   child windows are not made here (the preview pane is Xlib's business);
// - SDL video starts with the first window and stops with this object;
// - messages translated from SDL events into one queue in arrival order:
//   key down (Win32 virtual-key codes for letters, digits, Escape, Space,
//   Return, Tab, Backspace, arrows, editing keys, modifiers, F1-F12, keypad
//   digits, Num Lock; 0 for the rest),
//   left/right/middle button down and mouse move (lParam = y << 16 | x in
//   window coordinates), focus gained/lost as activate-app, move, close
//   (window close and SDL_QUIT), expose as paint (one pending at a time);
// - every key is a plain key-down: there are no system keys here;
// - the cursor's visibility may be set before video starts (the screensaver
//   hides it before it makes its window) and is applied when it does;
// - the desktop may still blank or power down the screen while we run;
// - a window inside another program's window (hack mode, X11Embed.h) is
//   active from its creation, sees no input, follows the host's size and
//   gets WM_CLOSE when the host is destroyed;
// - a stop asked for by a signal becomes WM_CLOSE for every window, also
//   for windows made afterwards; waiting for messages wakes for it.
#include <SDL.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "platform/WindowSystem.h"
#include "platform/WindowTable.h"

// The Win32 virtual-key code of an SDL key, 0 when it has none here.
WPARAM VirtualKeyOf(SDL_Keycode key);

class SdlWindowSystem : public WindowSystem {
public:
    SdlWindowSystem() = default;
    ~SdlWindowSystem() override;
    SdlWindowSystem(const SdlWindowSystem&) = delete;
    SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

    bool RegisterClass(const WindowClass& windowClass) override { return table.RegisterClass(windowClass); }
    void UnregisterClass(const std::string& name) override { table.UnregisterClass(name); }
    WindowHandle CreateWindow(const WindowCreate& create) override;
    void DestroyWindow(WindowHandle window) override;
    void ShowWindow(WindowHandle window) override;

    bool GetMessage(Message* message, WindowHandle filter) override;
    bool PeekMessage(Message* message, WindowHandle filter, bool remove) override;
    LRESULT DispatchMessage(const Message& message) override { return table.Dispatch(*this, message); }
    void TranslateMessage(const Message&) override {}
    LRESULT DefWindowProc(WindowHandle, std::uint32_t, WPARAM, LPARAM) override { return 0; }
    void PostQuitMessage(int exitCode) override;

    void SetProp(WindowHandle window, const std::string& name, void* value) override {
        table.SetProp(window, name, value);
    }
    void* GetProp(WindowHandle window, const std::string& name) override { return table.GetProp(window, name); }

    WindowHandle GetActiveWindow() override;
    bool IsIconic(WindowHandle window) override;
    bool GetCursorPos(Point* point) override;
    bool GetWindowRect(WindowHandle window, Rect* rect) override;

    // Shows or hides the mouse cursor over our windows, now or once video starts.
    void SetCursorShown(bool shown);

    // The SDL window behind a handle, for the display backend; null when
    // unknown, and once the window it lived in is gone.
    SDL_Window* SdlWindowOf(WindowHandle window) const;
    // The other program's window a window lives in; 0 for our own top-level windows.
    std::uint64_t HostOf(WindowHandle window) const;
    // Whether a key or a mouse button was pressed over one of our own
    // top-level windows and waits to be read (it stays queued).
    bool InputWaiting();
    // Asked whenever messages are read: true once the process should end.
    void SetStopSource(std::function<bool()> source) { stopSource = std::move(source); }

private:
    bool StartVideo();
    WindowHandle HandleOf(Uint32 sdlWindowId) const;
    void Translate(const SDL_Event& event);
    void Queue(WindowHandle window, std::uint32_t id, WPARAM wParam, LPARAM lParam);
    bool IsQueued(WindowHandle window, std::uint32_t id) const;
    void DrainSdlEvents();
    bool Take(Message* message, WindowHandle filter, bool remove);
    WindowHandle CreateEmbedded(const WindowCreate& create);
    void ForwardStop();

    WindowTable table;
    bool videoStarted = false;
    bool cursorShown = true;
    std::map<WindowHandle, SDL_Window*> sdlWindows;
    std::map<Uint32, WindowHandle> handles;
    std::deque<Message> queue;
    std::set<WindowHandle> destroying;
    std::map<WindowHandle, std::uint64_t> hosts;
    std::set<WindowHandle> hostGone;
    std::set<WindowHandle> toldToStop;
    std::function<bool()> stopSource;
};
