#pragma once
// The preview pane of the display settings: a child window of a window that
// another program owns, named by its number, into which one still picture is
// drawn scaled. The pane reports only what the preview needs of its events:
// a part of it must be painted again, or it (or the window it lives in) is
// gone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/WindowSystem.h"

// A decoded picture: 32-bit pixels, bytes B, G, R, A, rows from the top.
struct PreviewImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bgra;
};

enum class PreviewEvent {
    // Named apart from X's event macros, which the real backend sees too.
    Paint,  // some of the pane was exposed and must be painted again
    Gone,   // the pane is destroyed, with or because of the window it lived in
};

class PreviewPane {
public:
    virtual ~PreviewPane() = default;
    virtual void Show() = 0;
    // False when the size cannot be read.
    virtual bool GetClientSize(std::int32_t* width, std::int32_t* height) = 0;
    // Draws the whole picture stretched into the rectangle (x, y, width,
    // height) of the pane. False when it could not be drawn.
    virtual bool DrawImage(const PreviewImage& image, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height) = 0;
    // Blocks until the next event.
    virtual PreviewEvent WaitEvent() = 0;
};

class PreviewSystem {
public:
    virtual ~PreviewSystem() = default;
    // The outer rectangle of a window of any program; false when there is
    // no such window.
    virtual bool GetWindowRect(WindowHandle window, Rect* rect) = 0;
    // A plain child window of the parent; null when it cannot be made (the
    // parent is gone, or there is no display).
    virtual std::unique_ptr<PreviewPane> CreateChild(WindowHandle parent, std::int32_t x, std::int32_t y,
                                                     std::int32_t width, std::int32_t height) = 0;
    // The whole screen's window (the root window of the default screen); 0
    // without a display.
    virtual WindowHandle ScreenWindow() = 0;
    // An error message without an owner window.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};
