#pragma once
// Checklist of the fake display:
// - every operation is recorded in the call log, and each can be made to fail
//   with a chosen code ("SetDisplayMode", or "Restore primary" for one surface);
// - surfaces are named by role (primary, backbuffer, zbuffer, plain, texture)
//   and report loss while their name is in the lost set;
// - the depth formats offered are the test's list, in its order;
// - releasing an object is recorded as "Release <role>";
// - the display mode sets the primary's and back buffer's size and format;
// - plain surfaces and textures hold their bytes: Lock hands them out,
//   PixelsOf reads them back; Blt is recorded with both roles and rectangles;
// - the device keeps render states, stage states, textures and transforms
//   (fresh-device defaults) and records every change; each draw is kept in
//   draws with its vertices and the state it was drawn with.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/fake/CallLog.h"

// One draw call as the fake saw it.
struct FakeDraw {
    D3DPRIMITIVETYPE primitive = 0;
    std::uint32_t fvf = 0;
    std::uint32_t vertexCount = 0;
    std::vector<std::uint16_t> indices;
    std::vector<std::array<float, 4>> positions;  // x, y, z and rhw (1 for untransformed vertices)
    std::vector<std::uint32_t> colors;            // per vertex, when the layout has diffuse
    std::vector<std::array<float, 4>> texCoords;  // u0, v0, u1, v1 (0 where absent)
    std::map<D3DRENDERSTATETYPE, std::uint32_t> renderStates;
    std::map<std::pair<std::uint32_t, D3DTEXTURESTAGESTATETYPE>, std::uint32_t> stageStates;  // stages 0 and 1
    std::array<Surface*, 2> textures{};
    D3DMATRIX world{};
    bool inScene = false;

    std::uint32_t RenderState(D3DRENDERSTATETYPE state) const;
    std::uint32_t StageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const;
};

struct FakeDisplayState {
    explicit FakeDisplayState(CallLog& log) : log(log) {}

    // The failure chosen for "operation qualifier", else for "operation".
    HRESULT ResultFor(const std::string& operation, const std::string& qualifier = "") const;

    CallLog& log;
    std::vector<PixelFormat> zBufferFormats;
    std::set<std::string> lostSurfaces;
    SurfaceDesc lastZBufferDesc;
    ViewportDesc lastViewport;
    std::vector<PixelFormat> textureFormats;
    std::uint32_t modeWidth = 0, modeHeight = 0, modeBits = 0;
    // The widest mode the card takes, as a real one has a largest size; 0: any.
    std::uint32_t widestMode = 0;

    // The device's current state; reset to a fresh device's by CreateDevice.
    std::map<D3DRENDERSTATETYPE, std::uint32_t> renderStates;
    std::map<std::pair<std::uint32_t, D3DTEXTURESTAGESTATETYPE>, std::uint32_t> stageStates;
    std::array<Surface*, 8> textures{};
    std::array<D3DMATRIX, 4> transforms{};  // indexed by D3DTRANSFORMSTATE_*
    bool inScene = false;
    std::vector<FakeDraw> draws;
};

class FakeDisplaySystem : public DisplaySystem {
public:
    explicit FakeDisplaySystem(CallLog& log);
    HRESULT CreateDisplay(std::unique_ptr<Display>* display) override;

    FakeDisplayState state;

    // Depth formats as a card of the era lists them: 16, 24 and 32 bits, some with stencil.
    static std::vector<PixelFormat> TypicalZBufferFormats();
    static PixelFormat DepthFormat(std::uint32_t depthBits, std::uint32_t stencilBits);
    // The bytes of a fake surface (rows of width x bytes per pixel), null for
    // anything else or a surface without memory (primary, back buffer, z-buffer).
    static const std::vector<std::uint8_t>* PixelsOf(Surface* surface);
};
