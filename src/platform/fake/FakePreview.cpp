/*
 * Answers preview-window calls from values a test sets on a FakePreviewSystem, and logs them. The
 * pane it hands out keeps no data of its own: it works through a reference to the system that made
 * it, which therefore has to outlive the pane. The client size and the event script are read from
 * that system, while drawn images and the alive flag are written back to it.
 */
#include "platform/fake/FakePreview.h"

namespace {

class FakePreviewPane : public PreviewPane {
public:
    explicit FakePreviewPane(FakePreviewSystem& owner) : owner(owner) { owner.paneAlive = true; }
    ~FakePreviewPane() override {
        owner.paneAlive = false;
        owner.log.Record("DestroyChild");
    }

    void Show() override { owner.log.Record("ShowChild"); }

    bool GetClientSize(std::int32_t* width, std::int32_t* height) override {
        owner.log.Record("GetClientSize");
        // On failure neither output is written, so a caller may use them only after a true result.
        if (FAILED(owner.log.ResultFor("GetClientSize"))) return false;
        *width = owner.clientWidth;
        *height = owner.clientHeight;
        return true;
    }

    bool DrawImage(const PreviewImage& image, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) override {
        owner.log.Record("DrawImage " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
                         " " + std::to_string(height));
        if (FAILED(owner.log.ResultFor("DrawImage"))) return false;
        // The pointer tells which object was passed, but dangles once the caller destroys it; the
        // copy stays readable.
        owner.drawnImages.push_back(&image);
        owner.drawnCopies.push_back(image);
        return true;
    }

    PreviewEvent WaitEvent() override {
        PreviewEvent event = PreviewEvent::Gone;
        if (!owner.events.empty()) {
            event = owner.events.front();
            owner.events.pop_front();
        }
        // Anything other than Paint is logged as Gone.
        owner.log.Record(event == PreviewEvent::Paint ? "WaitEvent Paint" : "WaitEvent Gone");
        return event;
    }

private:
    FakePreviewSystem& owner;
};

}  // namespace

bool FakePreviewSystem::GetWindowRect(WindowHandle window, Rect* rect) {
    log.Record("GetWindowRect " + std::to_string(window));
    auto it = windows.find(window);
    if (it == windows.end()) return false;
    *rect = it->second;
    return true;
}

std::unique_ptr<PreviewPane> FakePreviewSystem::CreateChild(WindowHandle parent, std::int32_t x, std::int32_t y,
                                                            std::int32_t width, std::int32_t height) {
    log.Record("CreateChild " + std::to_string(parent) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(width) + " " + std::to_string(height));
    // The request is logged even when refused. A parent has to be listed in windows, and
    // rootWindow gets no exemption.
    if (FAILED(log.ResultFor("CreateChild")) || windows.count(parent) == 0) return nullptr;
    return std::make_unique<FakePreviewPane>(*this);
}

void FakePreviewSystem::ShowMessage(const std::string& text, const std::string& caption) {
    log.Record("ShowMessage " + caption);
    messages.emplace_back(text, caption);
}
