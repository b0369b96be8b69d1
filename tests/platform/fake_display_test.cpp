// The fake display's record of a frame: what logic tests read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/DisplayFormats.h"
#include "platform/fake/FakePlatform.h"

namespace {

// Drives the fake display through the same interfaces a renderer uses, then reads back what it
// logged and recorded. A FakeFrame sets up an 800 by 600 mode at 16 bits, a flip chain and a
// device on its back buffer, then clears the log so a test sees only its own calls. Texture adds
// surfaces for drawing, locking and blitting. Results are read from the call log, from the list of
// draws with the state each one saw, and from a surface's kept bytes.
struct FakeFrame {
    FakeFrame() {
        fake.display.CreateDisplay(&display);
        display->QueryDisplay4(&display4);
        display->SetDisplayMode(800, 600, 16);
        SurfaceDesc primaryDesc;
        primaryDesc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        display4->CreateSurface(primaryDesc, &primary);
        primary->GetAttachedSurface(DDSCAPS_BACKBUFFER, &backBuffer);
        display4->QueryDirect3D(&direct3D);
        direct3D->CreateDevice(backBuffer.get(), &device);
        fake.log.Clear();
    }
    std::unique_ptr<Surface> Texture(std::uint32_t caps, std::uint32_t w, std::uint32_t h) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.caps = caps;
        desc.width = w;
        desc.height = h;
        desc.pixelFormat = RgbPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        std::unique_ptr<Surface> surface;
        display4->CreateSurface(desc, &surface);
        return surface;
    }

    // Declared first so it is destroyed last: the device, surfaces and displays below are released
    // while the fake they came from still exists.
    FakePlatform fake;
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    std::unique_ptr<Surface> primary, backBuffer;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<Device3D> device;
};

TEST(FakeDisplay, PrimaryReportsTheModesFormat) {
    FakeFrame f;
    SurfaceDesc desc;
    ASSERT_EQ(f.primary->GetSurfaceDesc(&desc), S_OK);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.height, 600u);
    EXPECT_EQ(desc.pixelFormat.bitCount, 16u);
    // The primary was requested without a pixel format, so this mask has to come from the mode.
    // Five red bits at the top, 0xF800, mean 565; a 555 mode would give 0x7C00.
    EXPECT_EQ(desc.pixelFormat.redMask, 0xF800u);
}

TEST(FakeDisplay, DrawsKeepTheirVerticesAndTheStateInForce) {
    FakeFrame f;
    auto texture = f.Texture(DDSCAPS_TEXTURE, 4, 4);
    f.device->BeginScene();
    f.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    f.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    f.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    f.device->SetTexture(0, texture.get());
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t color;
        float u, v;
    };
    // Strip order, left edge then right. The u coordinate runs from 0 to -1, so the record must
    // keep negative values without clamping or wrapping them.
    const Vertex quad[4] = {{0, 10, 0, 1, 0x80FFFFFF, 0, 1},
                            {0, 0, 0, 1, 0x80FFFFFF, 0, 0},
                            {10, 10, 0, 1, 0x80FFFFFF, -1, 1},
                            {10, 0, 0, 1, 0x80FFFFFF, -1, 0}};
    // The flags must describe Vertex field by field: 16 bytes of position with rhw, 4 of colour, 8
    // of texture coordinates.
    const std::uint32_t fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    ASSERT_EQ(f.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, fvf, quad, 4, D3DDP_WAIT), S_OK);
    f.device->EndScene();

    EXPECT_EQ(f.fake.log.calls.back(), "EndScene");
    // The log holds raw numbers: 5 is a triangle strip, 0x144 is 0x004 + 0x040 + 0x100 from the
    // layout flags, then 4 vertices and 1 for D3DDP_WAIT.
    EXPECT_EQ(f.fake.log.Count("DrawPrimitive 5 0x144 4 1"), 1);
    ASSERT_EQ(f.fake.display.state.draws.size(), 1u);
    const FakeDraw& draw = f.fake.display.state.draws[0];
    EXPECT_TRUE(draw.inScene);
    EXPECT_EQ(draw.textures[0], texture.get());
    EXPECT_EQ(draw.RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(draw.RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ZERO);  // untouched default
    EXPECT_EQ(draw.StageState(0, D3DTSS_COLOROP), D3DTOP_SELECTARG1);
    // This and the next value were not set by the test; they are the device's starting stage
    // states.
    EXPECT_EQ(draw.StageState(0, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
    EXPECT_EQ(draw.StageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    ASSERT_EQ(draw.positions.size(), 4u);
    EXPECT_EQ(draw.positions[2][0], 10.0f);
    EXPECT_EQ(draw.colors[3], 0x80FFFFFFu);
    EXPECT_EQ(draw.texCoords[3][0], -1.0f);
}

TEST(FakeDisplay, LockedBytesAreKeptAndReleasedTexturesLeaveTheDevice) {
    FakeFrame f;
    auto texture = f.Texture(DDSCAPS_TEXTURE, 2, 2);
    SurfaceDesc locked;
    ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY), S_OK);
    // Two texels of two bytes each, with no padding at the end of the row.
    EXPECT_EQ(locked.pitch, 4);
    // The refused second lock gets the same descriptor, which must keep the first lock's pointer
    // and pitch because the write below uses them.
    EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    const std::uint16_t word = 0x7135;
    // Writes the first texel of the second row, at byte 4. Stored low byte first, 0x7135 reads
    // back as 0x35 then 0x71.
    std::memcpy(static_cast<std::uint8_t*>(locked.surface) + locked.pitch, &word, 2);
    ASSERT_EQ(texture->Unlock(nullptr), S_OK);
    EXPECT_EQ(texture->Unlock(nullptr), DDERR_NOTLOCKED);
    const std::vector<std::uint8_t>* bytes = FakeDisplaySystem::PixelsOf(texture.get());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ((*bytes)[4], 0x35);
    EXPECT_EQ((*bytes)[5], 0x71);

    f.device->SetTexture(1, texture.get());
    // Destroying a bound texture must also empty its stage, or GetTexture would hand back a
    // dangling pointer.
    texture.reset();
    Surface* now = nullptr;
    ASSERT_EQ(f.device->GetTexture(1, &now), S_OK);
    EXPECT_EQ(now, nullptr);
}

TEST(FakeDisplay, BlitsAreRecordedWithRolesAndRectangles) {
    FakeFrame f;
    auto plain = f.Texture(DDSCAPS_OFFSCREENPLAIN, 1024, 768);
    // Null rectangles stand for the whole surface, so the log must spell out 800 by 600 for the
    // target and 1024 by 768 for the source.
    ASSERT_EQ(f.backBuffer->Blt(nullptr, plain.get(), nullptr, DDBLT_WAIT), S_OK);
    EXPECT_EQ(f.fake.log.calls.back(), "Blt backbuffer plain 0 0 800 600 0 0 1024 768 0x1000000");
    f.fake.log.Fail("Blt backbuffer", DDERR_SURFACELOST);
    EXPECT_EQ(f.backBuffer->Blt(nullptr, plain.get(), nullptr, DDBLT_WAIT), DDERR_SURFACELOST);
}

TEST(FakeDisplay, InjectedFailuresReachTheCaller) {
    struct Case {
        const char* operation;
        std::function<HRESULT(FakeFrame&)> call;
    };
    const Case cases[] = {
        {"BeginScene", [](FakeFrame& f) { return f.device->BeginScene(); }},
        {"EndScene", [](FakeFrame& f) { return f.device->EndScene(); }},
        {"Lock texture",
         [](FakeFrame& f) {
             auto t = f.Texture(DDSCAPS_TEXTURE, 2, 2);
             SurfaceDesc d;
             return t->Lock(nullptr, &d, 0);
         }},
        {"EnumTextureFormats",
         [](FakeFrame& f) { return f.device->EnumTextureFormats([](PixelFormat*, void*) { return 1; }, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        FakeFrame f;
        // Armed after FakeFrame has been built, so set-up is unaffected, and on a fresh fake per
        // case, so no failure carries over to the next.
        f.fake.log.Fail(c.operation, DDERR_SURFACELOST);
        EXPECT_EQ(c.call(f), DDERR_SURFACELOST);
    }
}

TEST(FakeDisplay, OffersTheTypicalTextureFormatsInOrder) {
    FakeFrame f;
    std::vector<std::uint32_t> alphaMasks;
    f.device->EnumTextureFormats(
        [](PixelFormat* format, void* context) {
            // The lambda captures nothing, so the list travels through the context pointer.
            static_cast<std::vector<std::uint32_t>*>(context)->push_back(format->alphaMask);
            return D3DENUMRET_OK;
        },
        &alphaMasks);
    // A zero mask is a format without alpha; the others hold one, four and eight alpha bits. The
    // comparison also fixes the order, which matters to code that takes the first match.
    EXPECT_EQ(alphaMasks, (std::vector<std::uint32_t>{0, 0, 0x8000, 0xF000, 0, 0xFF000000u}));
}

}  // namespace
