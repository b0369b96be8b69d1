#pragma once
// The GL display set up the way the device start-up does it, on a small back
// buffer, with helpers to draw quads and read pixels back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/DisplayFormats.h"
#include "platform/sdl/GlDisplay.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindowSystem.h"

namespace glrig {

inline LRESULT PlainProcedure(WindowSystem& windows, WindowHandle window, std::uint32_t id, WPARAM wParam,
                              LPARAM lParam) {
    return windows.DefWindowProc(window, id, wParam, lParam);
}

// The draw reads an array of these as raw memory laid out as kColorFvf says, so a field moved or
// added here needs the same change in the format bits.
struct ColorVertex {  // XYZRHW | DIFFUSE
    float x, y, z, rhw;
    std::uint32_t color;
};
// The first coordinate pair is set 0 and the second set 1; a stage picks its set through
// D3DTSS_TEXCOORDINDEX.
struct TexVertex {  // XYZRHW | DIFFUSE | TEX2
    float x, y, z, rhw;
    std::uint32_t color;
    float u0, v0, u1, v1;
};
// Without rhw the position goes through the world, view and projection transforms; the two types
// above are already in pixels.
struct WorldVertex {  // XYZ | DIFFUSE
    float x, y, z;
    std::uint32_t color;
};

constexpr std::uint32_t kColorFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr std::uint32_t kTexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// The mask drops the byte above, so 0xRRGGBB and 0xAARRGGBB both work: 0x80FF0000 gives 255.
inline int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
inline int Green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
inline int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }
inline int Alpha(std::uint32_t argb) { return static_cast<int>(argb >> 24); }

// True when every channel of a is within tolerance of b; says which otherwise.
inline ::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2,
                                       bool withAlpha = false) {
    // The channels are signed ints, so both differences can be tested: with tolerance 2, 0x7E
    // passes against 0x80 and 0x7D does not.
    auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    // Alpha counts only on request, so an expected colour can be written as 0xRRGGBB with a zero
    // top byte.
    if (off(Red(actual), Red(expected)) || off(Green(actual), Green(expected)) ||
        off(Blue(actual), Blue(expected)) || (withAlpha && off(Alpha(actual), Alpha(expected)))) {
        char text[96];
        std::snprintf(text, sizeof text, "got 0x%08X, want 0x%08X", actual, expected);
        return ::testing::AssertionFailure() << text;
    }
    return ::testing::AssertionSuccess();
}

class Rig {
public:
    // A window of windowW x windowH (full screen when asked) and a back
    // buffer of w x h x bits with a 16-bit z-buffer, device and viewport.
    bool Open(int w, int h, int bits, bool fullScreen = false, int windowW = 96, int windowH = 72) {
        WindowClass windowClass;
        windowClass.name = "HMGLTEST";
        windowClass.procedure = &PlainProcedure;
        windows.RegisterClass(windowClass);
        if (displays.CreateDisplay(&display) != S_OK) return Fail("CreateDisplay");
        // SDL names no driver until its video is initialised, so null is ruled out before a
        // std::string is built from the name.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || std::string(driver) != "x11") return Fail("driver is not x11");
        if (display->QueryDisplay4(&display4) != S_OK) return Fail("QueryDisplay4");
        WindowCreate create;
        create.className = "HMGLTEST";
        create.title = "Hollowmere GL test";
        create.topMost = true;
        create.popup = true;
        create.width = windowW;
        create.height = windowH;
        window = windows.CreateWindow(create);
        if (window == 0) return Fail("CreateWindow");
        if (display->SetCooperativeLevel(window, fullScreen ? DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN : 0) != S_OK)
            return Fail("SetCooperativeLevel");
        // The primary's description below has no width or height; its size comes from this mode,
        // which therefore has to be set first. The window keeps its own size.
        if (display->SetDisplayMode(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                    static_cast<std::uint32_t>(bits)) != S_OK)
            return Fail("SetDisplayMode");
        SurfaceDesc primaryDesc;
        primaryDesc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        primaryDesc.backBufferCount = 1;
        primaryDesc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        if (display4->CreateSurface(primaryDesc, &primary) != S_OK) return Fail("primary");
        // The back buffer was made together with the primary as one flip chain, so it is fetched
        // here and not created.
        if (primary->GetAttachedSurface(DDSCAPS_BACKBUFFER, &backBuffer) != S_OK) return Fail("back buffer");
        if (display4->QueryDirect3D(&direct3D) != S_OK) return Fail("QueryDirect3D");
        SurfaceDesc zDesc;
        zDesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        zDesc.width = static_cast<std::uint32_t>(w);
        zDesc.height = static_cast<std::uint32_t>(h);
        zDesc.caps = DDSCAPS_ZBUFFER;
        zDesc.pixelFormat = DepthPixelFormat(16, 0);
        if (display4->CreateSurface(zDesc, &zBuffer) != S_OK) return Fail("z-buffer");
        // Direct3D of this generation takes its depth buffer from the surface attached to the
        // render target, so this precedes CreateDevice.
        if (backBuffer->AddAttachedSurface(zBuffer.get()) != S_OK) return Fail("attach z-buffer");
        if (direct3D->CreateDevice(backBuffer.get(), &device) != S_OK) return Fail("CreateDevice");
        if (direct3D->CreateViewport(&viewport) != S_OK) return Fail("CreateViewport");
        renderer = GlRendererOf(display.get());
        renderer->pacingEnabled = false;
        // ClearDepth builds its rectangle from these two, so they are set before it runs.
        width = w;
        height = h;
        return ClearDepth();
    }

    // Goes back through Open's steps: viewport and device before the surfaces they use, then the
    // mode, the window and the display. The resets are written out because the mode and the window
    // have to be dealt with in between. After an Open that stopped halfway the remaining pointers
    // are null and window may be 0, which these steps allow for.
    ~Rig() {
        viewport.reset();
        device.reset();
        textures.clear();
        zBuffer.reset();
        backBuffer.reset();
        primary.reset();
        direct3D.reset();
        if (display) display->RestoreDisplayMode();
        if (window != 0) windows.DestroyWindow(window);
        display4.reset();
        display.reset();
    }

    // Resets depth to 1.0, the far end, and leaves colour alone, as only D3DCLEAR_ZBUFFER is
    // passed.
    bool ClearDepth() {
        Rect all{0, 0, width, height};
        return viewport->Clear2(1, &all, D3DCLEAR_ZBUFFER, 0, 1.0f, 0) == S_OK;
    }

    // A surface of the given format whose pixels are the given words
    // (2 or 4 bytes each, rows top-down); kept alive by the rig.
    Surface* MakeSurface(std::uint32_t caps, int w, int h, const PixelFormat& format,
                         const std::vector<std::uint32_t>& words) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = static_cast<std::uint32_t>(w);
        desc.height = static_cast<std::uint32_t>(h);
        desc.caps = caps;
        desc.caps2 = (caps & DDSCAPS_TEXTURE) ? DDSCAPS2_TEXTUREMANAGE : 0;
        desc.pixelFormat = format;
        std::unique_ptr<Surface> surface;
        if (display4->CreateSurface(desc, &surface) != S_OK) return nullptr;
        SurfaceDesc locked;
        if (surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY) != S_OK) return nullptr;
        const std::uint32_t bytes = format.bitCount / 8;
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<std::uint8_t*>(locked.surface) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
            for (int x = 0; x < w; ++x)
                std::memcpy(row + static_cast<std::size_t>(x) * bytes, &words[static_cast<std::size_t>(y * w + x)],
                            bytes);
        }
        if (surface->Unlock(nullptr) != S_OK) return nullptr;
        textures.push_back(std::move(surface));
        return textures.back().get();
    }
    Surface* SolidTexture(std::uint32_t argb) {
        return MakeSurface(DDSCAPS_TEXTURE, 1, 1, RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), {argb});
    }
    // An offscreen picture of w x h noise (the same for the same seed), a
    // background that shows any pixel drawn wrong.
    Surface* NoisePicture(int w, int h, std::uint32_t seed) {
        std::vector<std::uint32_t> noise(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (std::uint32_t& n : noise) {
            seed = seed * 1103515245u + 12345u;
            n = seed >> 8;
        }
        return MakeSurface(DDSCAPS_OFFSCREENPLAIN, w, h, RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0), noise);
    }
    // Fills the back buffer with one colour through a stretched blit.
    bool Background(std::uint32_t rgb) {
        Surface* plain =
            MakeSurface(DDSCAPS_OFFSCREENPLAIN, 1, 1, RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0), {rgb});
        return plain != nullptr && backBuffer->Blt(nullptr, plain, nullptr, DDBLT_WAIT) == S_OK;
    }

    // A screen-space quad as the scenes draw it: bottom-left, top-left,
    // bottom-right, top-right, texture set 0 from (u0..u1) x (0..1) and set 1 over 0..1.
    HRESULT Quad(float left, float top, float right, float bottom, std::uint32_t color, float z = 0.0f,
                 float u0 = 0.0f, float u1 = 1.0f) {
        // This strip order makes both triangles clockwise on screen, which the default culling
        // keeps. An rhw of 1 means no perspective, so texture coordinates run evenly across the
        // quad.
        TexVertex v[4] = {
            {left, bottom, z, 1, color, u0, 1, 0, 1},
            {left, top, z, 1, color, u0, 0, 0, 0},
            {right, bottom, z, 1, color, u1, 1, 1, 1},
            {right, top, z, 1, color, u1, 0, 1, 0},
        };
        return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTexFvf, v, 4, D3DDP_WAIT);
    }
    HRESULT FullQuad(std::uint32_t color, float z = 0.0f) {
        return Quad(0, 0, static_cast<float>(width), static_cast<float>(height), color, z);
    }

    void States(std::initializer_list<std::pair<D3DRENDERSTATETYPE, std::uint32_t>> states) {
        for (const auto& s : states) device->SetRenderState(s.first, s.second);
    }
    // Sets only operations and arguments; addressing, filters and coordinate index keep their
    // earlier values.
    void Stage(std::uint32_t stage, std::uint32_t colorOp, std::uint32_t colorArg1, std::uint32_t colorArg2,
               std::uint32_t alphaOp, std::uint32_t alphaArg1, std::uint32_t alphaArg2) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
    }

    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> pixels;
        renderer->ReadBackBuffer(&pixels);
        return pixels;
    }
    // Reads the whole buffer for one value, so a test that looks at many points calls Pixels once
    // and indexes y * width + x itself.
    std::uint32_t Pixel(int x, int y) {
        std::vector<std::uint32_t> pixels = Pixels();
        return pixels.at(static_cast<std::size_t>(y * width + x));
    }

    // Declared before displays, which is built from it, so it is also destroyed later.
    SdlWindowSystem windows;
    GlDisplaySystem displays{windows};
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    WindowHandle window = 0;
    std::unique_ptr<Surface> primary, backBuffer, zBuffer;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<Device3D> device;
    std::unique_ptr<Viewport> viewport;
    std::vector<std::unique_ptr<Surface>> textures;
    GlRenderer* renderer = nullptr;
    int width = 0, height = 0;
    std::string failure;

private:
    // Returns false so that a failing step can record its name and leave Open in one statement.
    bool Fail(const char* step) {
        failure = step;
        return false;
    }
};

}  // namespace glrig
