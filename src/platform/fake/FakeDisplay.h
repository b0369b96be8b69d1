#pragma once
// Checklist of the fake display:
// - every operation is recorded in the call log, and each can be made to fail
//   with a chosen code ("SetDisplayMode", or "Restore primary" for one surface);
// - surfaces are named by role (primary, backbuffer, zbuffer, plain, texture)
//   and report loss while their name is in the lost set;
// - the depth formats offered are the test's list, in its order;
// - releasing an object is recorded as "Release <role>".
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/fake/CallLog.h"

struct FakeDisplayState {
    explicit FakeDisplayState(CallLog& log) : log(log) {}

    // The failure chosen for "operation qualifier", else for "operation".
    HRESULT ResultFor(const std::string& operation, const std::string& qualifier = "") const;

    CallLog& log;
    std::vector<PixelFormat> zBufferFormats;
    std::set<std::string> lostSurfaces;
    SurfaceDesc lastZBufferDesc;
    ViewportDesc lastViewport;
};

class FakeDisplaySystem : public DisplaySystem {
public:
    explicit FakeDisplaySystem(CallLog& log);
    HRESULT CreateDisplay(std::unique_ptr<Display>* display) override;

    FakeDisplayState state;

    // Depth formats as a card of the era lists them: 16, 24 and 32 bits, some with stencil.
    static std::vector<PixelFormat> TypicalZBufferFormats();
    static PixelFormat DepthFormat(std::uint32_t depthBits, std::uint32_t stencilBits);
};
