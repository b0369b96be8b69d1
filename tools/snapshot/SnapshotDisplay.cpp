#include "snapshot/SnapshotDisplay.h"

#include "platform/sdl/GlDisplay.h"

namespace {

class WindowedDisplay : public Display {
public:
    explicit WindowedDisplay(std::unique_ptr<Display> real) : real(std::move(real)) {}

    HRESULT QueryDisplay4(std::unique_ptr<Display4>* display4) override { return real->QueryDisplay4(display4); }
    HRESULT SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override {
        return real->SetCooperativeLevel(window, flags & ~DDSCL_FULLSCREEN);
    }
    HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits) override {
        return real->SetDisplayMode(width, height, bits);
    }
    HRESULT RestoreDisplayMode() override { return real->RestoreDisplayMode(); }
    HRESULT SetFrameRateCap(std::uint32_t framesPerSecond) override { return real->SetFrameRateCap(framesPerSecond); }

    std::unique_ptr<Display> real;
};

}  // namespace

HRESULT WindowedDisplaySystem::CreateDisplay(std::unique_ptr<Display>* display) {
    std::unique_ptr<Display> made;
    const HRESULT hr = real.CreateDisplay(&made);
    if (FAILED(hr) || !made) {
        display->reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    display->reset(new WindowedDisplay(std::move(made)));
    return S_OK;
}

GlRenderer* SnapshotRendererOf(Display* display) {
    auto* windowed = dynamic_cast<WindowedDisplay*>(display);
    return windowed != nullptr ? GlRendererOf(windowed->real.get()) : nullptr;
}
