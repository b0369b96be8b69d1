#pragma once
// Window messages as the logic sees them: {id, wParam, lParam} with the
// values and packing of the system's original window messages.
#include <cstdint>

using WindowHandle = std::uintptr_t;  // 0 means no window
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

class WindowSystem;
// A window procedure is handed the window system that dispatched the message,
// so it can reach window properties and the default procedure without globals.
using WindowProc = LRESULT (*)(WindowSystem& windows, WindowHandle window, std::uint32_t message, WPARAM wParam,
                               LPARAM lParam);

constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;  // lParam: height << 16 | width
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;

struct Message {
    WindowHandle window = 0;
    std::uint32_t id = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Mouse coordinates travel in lParam as y << 16 | x, each an unsigned 16-bit word.
constexpr LPARAM MakePointParam(int x, int y) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}
constexpr std::uint16_t LowWord(LPARAM v) { return static_cast<std::uint16_t>(static_cast<std::uintptr_t>(v) & 0xFFFF); }
constexpr std::uint16_t HighWord(LPARAM v) { return static_cast<std::uint16_t>((static_cast<std::uintptr_t>(v) >> 16) & 0xFFFF); }

// The program's own module, as handed to the entry point.
using InstanceHandle = std::uintptr_t;
