#pragma once
// A preview pane without a screen: windows that "exist" are listed by the
// test, events come from a script the test writes, and every call is
// recorded ("CreateChild 1234 0 0 152 112", "DrawImage 0 0 152 112", ...).
// The images drawn are kept, so a test can see what reached the pane.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/PreviewWindow.h"
#include "platform/fake/CallLog.h"

class FakePreviewSystem : public PreviewSystem {
public:
    explicit FakePreviewSystem(CallLog& log) : log(log) {}

    bool GetWindowRect(WindowHandle window, Rect* rect) override;
    std::unique_ptr<PreviewPane> CreateChild(WindowHandle parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                             std::int32_t height) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    WindowHandle ScreenWindow() override { return rootWindow; }

    CallLog& log;
    // Windows of other programs, by number, with their outer rectangles.
    std::map<WindowHandle, Rect> windows;
    WindowHandle rootWindow = 0;
    // What the pane reports, in order; when the script runs out the pane is
    // destroyed, so a loop always ends.
    std::deque<PreviewEvent> events;
    // The pane's client size; failing "GetClientSize" makes it unreadable.
    std::int32_t clientWidth = 0, clientHeight = 0;
    bool paneAlive = false;
    // Every image drawn, as the pane was given it.
    std::vector<const PreviewImage*> drawnImages;
    std::vector<PreviewImage> drawnCopies;
    std::vector<std::pair<std::string, std::string>> messages;
};
