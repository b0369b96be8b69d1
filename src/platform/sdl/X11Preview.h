#pragma once
// Checklist: the preview pane on X. The window number is an X window id of
// another client. The child is a plain window of the parent's size at (0, 0);
// the picture is scaled on the CPU (nearest pixel) into an image of the
// visual's own pixel layout, once per size, and put on each expose. The
// pane ends when the child or its parent is destroyed. X protocol errors
// (a bad or vanished window id) are recorded, never fatal; a lost connection
// to the server ends the program with exit code 0, as the pane is gone then.
// Not done: following a resize of the parent.
#include <memory>

#include "platform/PreviewWindow.h"

struct _XDisplay;

class X11PreviewSystem : public PreviewSystem {
public:
    X11PreviewSystem() = default;
    ~X11PreviewSystem() override;
    X11PreviewSystem(const X11PreviewSystem&) = delete;
    X11PreviewSystem& operator=(const X11PreviewSystem&) = delete;

    bool GetWindowRect(WindowHandle window, Rect* rect) override;
    std::unique_ptr<PreviewPane> CreateChild(WindowHandle parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                             std::int32_t height) override;
    WindowHandle ScreenWindow() override;
    // No message box here: the text goes to stderr.
    void ShowMessage(const std::string& text, const std::string& caption) override;

private:
    // Opened at first use, so other modes never talk to the X server.
    _XDisplay* Connection();
    _XDisplay* display = nullptr;
};
