// The GL display on a real X server: modes, surface formats, blits and
// presenting, proved by pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GlRig.h"
#include "WmRequests.h"

namespace {

using glrig::Near;
using glrig::Rig;

// One live display takes all seven mode requests in turn, so a refused request is made with an
// earlier mode still in force. EXPECT rather than ASSERT lets the rows after a failing one run
// too.
TEST(GlDisplay, RefusesDepthsAndSizesItCannotMakeWithInvalidMode) {
    struct Case {
        const char* name;
        std::uint32_t width, height, bits;
        HRESULT expected;
    };
    // Both accepted depths come first. The 24 and 8 bit rows keep the good 64 x 48 size and the
    // last three keep the good 32 bits, so each refusal has a single cause. A zero height alone is
    // enough to be refused.
    const Case cases[] = {
        {"32 bits", 64, 48, 32, S_OK},
        {"16 bits", 64, 48, 16, S_OK},
        {"24 bits", 64, 48, 24, DDERR_INVALIDMODE},
        {"8 bits", 64, 48, 8, DDERR_INVALIDMODE},
        {"empty", 0, 0, 32, DDERR_INVALIDMODE},
        {"no height", 64, 0, 32, DDERR_INVALIDMODE},
        {"absurd", 100000, 100000, 32, DDERR_INVALIDMODE},
    };
    Rig rig;
    ASSERT_TRUE(rig.Open(64, 48, 32)) << rig.failure;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.display->SetDisplayMode(c.width, c.height, c.bits), c.expected);
    }
}

TEST(GlDisplay, PrimaryAndBackBufferReportTheModesPixelFormat) {
    struct Case {
        std::uint32_t bits;
        std::uint32_t red, green, blue;
    };
    // The 16-bit masks split the word 5-6-5: 0xF800 is the top five bits, 0x07E0 the middle six,
    // 0x001F the low five. Together they fill all sixteen bits, which leaves none for alpha.
    const Case cases[] = {{32, 0xFF0000, 0xFF00, 0xFF}, {16, 0xF800, 0x07E0, 0x001F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Rig rig;
        ASSERT_TRUE(rig.Open(80, 60, static_cast<int>(c.bits))) << rig.failure;
        // Primary and back buffer must describe themselves alike, so the same checks run over
        // both. The raw pointers are borrowed; the rig still owns the surfaces.
        for (Surface* surface : {rig.primary.get(), rig.backBuffer.get()}) {
            SurfaceDesc desc;
            ASSERT_EQ(surface->GetSurfaceDesc(&desc), S_OK);
            EXPECT_EQ(desc.width, 80u);
            EXPECT_EQ(desc.height, 60u);
            EXPECT_EQ(desc.pixelFormat.size, 32u);
            EXPECT_EQ(desc.pixelFormat.flags, DDPF_RGB);
            EXPECT_EQ(desc.pixelFormat.bitCount, c.bits);
            EXPECT_EQ(desc.pixelFormat.redMask, c.red);
            EXPECT_EQ(desc.pixelFormat.greenMask, c.green);
            EXPECT_EQ(desc.pixelFormat.blueMask, c.blue);
            // A 32-bit mode has a spare top byte, yet it must be reported as no alpha at all, in
            // line with the flags holding DDPF_RGB and nothing else.
            EXPECT_EQ(desc.pixelFormat.alphaMask, 0u);
            EXPECT_EQ(surface->IsLost(), S_OK);
        }
    }
}

TEST(GlDisplay, FullScreenCoversTheDesktopFromTheOrigin) {
    // Declared before the rig, so it already exists when Open asks for full screen and is
    // destroyed after the rig.
    FullScreenRequests requests;
    Rig rig;
    ASSERT_TRUE(rig.Open(64, 48, 32, true)) << rig.failure;
    SDL_Window* window = rig.windows.SdlWindowOf(rig.window);
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
    int x = -1, y = -1, w = 0, h = 0;
    // SDL learns of moves and resizes from the X server's events, so they are taken in before
    // position and size are asked for; otherwise the answers could be those from before the
    // switch.
    SDL_PumpEvents();
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    // The mode is 64 x 48, but the window has to take the bounds of the whole desktop: full screen
    // here changes the window and not the resolution of the display.
    EXPECT_EQ(x, desktop.x);
    EXPECT_EQ(y, desktop.y);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    // Full screen is asked of the window manager once, and given back once.
    EXPECT_EQ(requests.Of(window), std::vector<long>{1});
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(rig.display->RestoreDisplayMode(), S_OK);
    // The list is the history of requests for this window, so the exact comparison also catches a
    // repeated one: asking twice would give 1, 1, 0. The cursor hidden by full screen has to come
    // back with the same restore call.
    EXPECT_EQ(requests.Of(window), (std::vector<long>{1, 0}));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(GlDisplay, SurfacesKeepTheExactBitsOfTheirFormat) {
    // Each texture holds one pixel; drawn opaque onto a 32-bit back buffer
    // it shows the channels widened to 8 bits (and its alpha in the alpha byte).
    struct Case {
        const char* name;
        PixelFormat format;
        std::uint32_t word;
        std::uint32_t expected;  // 0xAARRGGBB
    };
    // R5G6B5 0x11AA holds red 2, green 13 and blue 10. Scaled by 255/31, 255/63 and 255/31 they
    // give 16, 52.6 and 82.3, which is 0x10, 0x35, 0x52. A4R4G4B4 0x7135 just doubles each digit
    // to 0x77113355. Formats without alpha must read as opaque, 0xFF, even where their unused bits
    // are set, as with the 0x78 on top of 0x78123456.
    const Case cases[] = {
        {"R5G6B5", RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0), 0x11AA, 0xFF103552},
        {"X1R5G5B5 ignores its top bit", RgbPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0), 0x08CA, 0xFF103152},
        {"A1R5G5B5 alpha clear", RgbPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000), 0x08CA, 0x00103152},
        {"A1R5G5B5 alpha set", RgbPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000), 0x88CA, 0xFF103152},
        {"A4R4G4B4", RgbPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000), 0x7135, 0x77113355},
        {"X8R8G8B8 ignores its top byte", RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0), 0x78123456, 0xFF123456},
        {"A8R8G8B8", RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 0x78123456, 0x78123456},
    };
    Rig rig;
    ASSERT_TRUE(rig.Open(8, 8, 32)) << rig.failure;
    // SELECTARG1 passes the texture through for both colour and alpha, so the vertex colour given
    // to the quad plays no part in the result.
    rig.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* texture = rig.MakeSurface(DDSCAPS_TEXTURE, 1, 1, c.format, {c.word});
        ASSERT_NE(texture, nullptr);
        SurfaceDesc desc;
        ASSERT_EQ(texture->GetSurfaceDesc(&desc), S_OK);
        // A row of one texel must take exactly 2 or 4 bytes, so rows carry no padding. The cast is
        // there because the pitch is a signed number.
        EXPECT_EQ(desc.pitch, static_cast<std::int32_t>(c.format.bitCount / 8));
        EXPECT_EQ(desc.pixelFormat.alphaMask, c.format.alphaMask);
        ASSERT_EQ(rig.device->SetTexture(0, texture), S_OK);
        // Each quad covers the whole back buffer, so nothing of the previous row's texture is left
        // at the probed pixel.
        ASSERT_EQ(rig.FullQuad(0xFFFFFFFF), S_OK);
        EXPECT_TRUE(Near(rig.Pixel(4, 4), c.expected, 1, true));
    }
}

TEST(GlDisplay, OffersTheFormatsOfACardOfItsTime) {
    Rig rig;
    ASSERT_TRUE(rig.Open(8, 8, 32)) << rig.failure;
    std::vector<PixelFormat> offered;
    // The lambda captures nothing so that it can be passed as a plain function pointer; the vector
    // travels through the context argument instead. Each format is copied out of the pointer, and
    // D3DENUMRET_OK asks for the next one.
    auto collect = [](PixelFormat* format, void* context) -> HRESULT {
        static_cast<std::vector<PixelFormat>*>(context)->push_back(*format);
        return D3DENUMRET_OK;
    };
    ASSERT_EQ(rig.device->EnumTextureFormats(collect, &offered), S_OK);
    // An assertion and not an expectation, because offered[0] and offered[5] are read further
    // down.
    ASSERT_EQ(offered.size(), 6u);
    // Every offered format can be made into a texture.
    for (const PixelFormat& format : offered) {
        SCOPED_TRACE(format.alphaMask);
        EXPECT_NE(rig.MakeSurface(DDSCAPS_TEXTURE, 2, 2, format, {0, 0, 0, 0}), nullptr);
    }
    // The order of the list is checked at both ends: 5-6-5 comes first, and the format with a full
    // byte of alpha comes last.
    EXPECT_EQ(offered[0].redMask, 0xF800u);
    EXPECT_EQ(offered[5].alphaMask, 0xFF000000u);

    // And the depth formats: 16, 24, 32 bits, one with stencil.
    std::vector<PixelFormat> depths;
    // Unlike the texture callback, this one gets a reference and answers with a bool; true keeps
    // the listing going.
    auto collectDepth = [](const PixelFormat& format, void* context) {
        static_cast<std::vector<PixelFormat>*>(context)->push_back(format);
        return true;
    };
    ASSERT_EQ(rig.direct3D->EnumZBufferFormats(collectDepth, &depths), S_OK);
    for (const PixelFormat& format : depths) {
        SCOPED_TRACE(format.bitCount);
        SurfaceDesc desc;
        // The flags name the fields that are filled in below: caps, width, height and pixel
        // format.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = 8;
        desc.height = 8;
        desc.caps = DDSCAPS_ZBUFFER;
        desc.pixelFormat = format;
        // The depth surface belongs to this pass of the loop and is destroyed at its end without
        // being detached first. The back buffer must therefore accept the next depth surface after
        // the previous one has gone.
        std::unique_ptr<Surface> z;
        ASSERT_EQ(rig.display4->CreateSurface(desc, &z), S_OK);
        EXPECT_EQ(rig.backBuffer->AddAttachedSurface(z.get()), S_OK);
    }
    EXPECT_EQ(depths.size(), 4u);
}

TEST(GlDisplay, RefusesSurfacesItCannotHold) {
    Rig rig;
    ASSERT_TRUE(rig.Open(8, 8, 32)) << rig.failure;
    struct Case {
        const char* name;
        std::uint32_t caps;
        std::uint32_t width, height;
        PixelFormat format;
        HRESULT expected;
    };
    PixelFormat palette;
    palette.size = 32;
    palette.flags = 0x20;  // palettised
    palette.bitCount = 8;
    // Every row has one thing wrong and the rest in order, so the code returned can be tied to it.
    // An unsupported format, an empty size and a size too large each have their own error: width 0
    // is a bad argument, while width 100000 counts as running out of video memory.
    const Case cases[] = {
        {"palettised texture", DDSCAPS_TEXTURE, 4, 4, palette, DDERR_INVALIDPIXELFORMAT},
        {"24-bit texture", DDSCAPS_TEXTURE, 4, 4, RgbPixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0),
         DDERR_INVALIDPIXELFORMAT},
        {"empty plain", DDSCAPS_OFFSCREENPLAIN, 0, 4, RgbPixelFormat(16, 0xF800, 0x07E0, 0x1F, 0), E_INVALIDARG},
        {"huge plain", DDSCAPS_OFFSCREENPLAIN, 100000, 4, RgbPixelFormat(16, 0xF800, 0x07E0, 0x1F, 0),
         DDERR_OUTOFVIDEOMEMORY},
        {"12-bit depth", DDSCAPS_ZBUFFER, 4, 4, DepthPixelFormat(12, 0), DDERR_INVALIDPIXELFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = c.width;
        desc.height = c.height;
        desc.caps = c.caps;
        desc.pixelFormat = c.format;
        std::unique_ptr<Surface> surface;
        EXPECT_EQ(rig.display4->CreateSurface(desc, &surface), c.expected);
        // A failed creation must leave the output pointer empty, so a caller cannot pick up a
        // half-made surface.
        EXPECT_EQ(surface, nullptr);
    }
}

// A picture keeps no copy of its bytes once written; locking it again must
// still hand out what was written, and a part locked for writing must leave
// the rest of the picture as it was.
TEST(GlDisplay, ALockAfterTheUploadSeesWhatWasWritten) {
    Rig rig;
    ASSERT_TRUE(rig.Open(8, 8, 32)) << rig.failure;
    struct Case {
        const char* name;
        PixelFormat format;
        std::vector<std::uint32_t> words;  // 2 x 2
    };
    // Some words have zero alpha over a colour that is not black, such as 0x00778899 and 0x0456.
    // Their colour would be lost if it were multiplied by alpha anywhere on the way up or back.
    const Case cases[] = {
        {"A8R8G8B8", RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
         {0x80112233u, 0xFF445566u, 0x00778899u, 0x12ABCDEFu}},
        {"R5G6B5", RgbPixelFormat(16, 0xF800, 0x07E0, 0x1F, 0), {0xF800, 0x07E0, 0x001F, 0x1234}},
        {"A4R4G4B4", RgbPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000), {0xF123, 0x0456, 0x8789, 0x7ABC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* texture = rig.MakeSurface(DDSCAPS_TEXTURE, 2, 2, c.format, c.words);
        ASSERT_NE(texture, nullptr);
        const std::uint32_t bytes = c.format.bitCount / 8;
        // Finds a texel by pitch and not by width, since the distance between rows is the
        // surface's to choose. Only 2 or 4 bytes are copied into a zeroed word, so on a
        // little-endian machine a 16-bit texel arrives with its upper half clear and can be
        // compared directly.
        auto word = [&](const SurfaceDesc& d, int x, int y) {
            std::uint32_t w = 0;
            std::memcpy(&w, static_cast<const std::uint8_t*>(d.surface) + y * d.pitch + x * static_cast<int>(bytes),
                        bytes);
            return w;
        };
        SurfaceDesc read;
        ASSERT_EQ(texture->Lock(nullptr, &read, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
        // The index runs along the rows: 0 to 3 stand for (0,0), (1,0), (0,1) and (1,1).
        for (int i = 0; i < 4; ++i) EXPECT_EQ(word(read, i % 2, i / 2), c.words[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(texture->Unlock(nullptr), S_OK);

        // One texel written through a write-only lock of its own rectangle.
        const Rect last{1, 1, 2, 2};
        SurfaceDesc part;
        ASSERT_EQ(texture->Lock(&last, &part, DDLOCK_WAIT | DDLOCK_WRITEONLY), S_OK);
        // Cut to the texel's size, because word() returns 0x5A5A for a 16-bit format and would
        // never equal the full 0x5A5A5A5A.
        const std::uint32_t fresh = 0x5A5A5A5Au & (bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu);
        // The pointer of a partial lock already stands at the rectangle's first texel, so no
        // offset for (1,1) is added here.
        std::memcpy(part.surface, &fresh, bytes);
        ASSERT_EQ(texture->Unlock(nullptr), S_OK);
        ASSERT_EQ(texture->Lock(nullptr, &read, DDLOCK_WAIT), S_OK);
        // Stops at three: the fourth texel is the one just replaced, and it is compared with the
        // new value instead.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(word(read, i % 2, i / 2), c.words[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(word(read, 1, 1), fresh);
        ASSERT_EQ(texture->Unlock(nullptr), S_OK);
    }
}

TEST(GlDisplay, LockChecksItsRectangleAndPairing) {
    Rig rig;
    ASSERT_TRUE(rig.Open(8, 8, 32)) << rig.failure;
    Surface* plain = rig.MakeSurface(DDSCAPS_OFFSCREENPLAIN, 4, 2, RgbPixelFormat(16, 0xF800, 0x07E0, 0x1F, 0),
                                     std::vector<std::uint32_t>(8, 0));
    ASSERT_NE(plain, nullptr);
    SurfaceDesc desc;
    // Nothing has been locked yet, so there is no lock to end.
    EXPECT_EQ(plain->Unlock(nullptr), DDERR_NOTLOCKED);
    // The right edge 5 lies beyond the width of 4. The refusal must not leave the surface locked,
    // or the valid lock that follows would be answered as busy.
    const Rect outside{2, 0, 5, 2};
    EXPECT_EQ(plain->Lock(&outside, &desc, DDLOCK_WAIT), DDERR_INVALIDRECT);
    const Rect inside{1, 1, 3, 2};
    ASSERT_EQ(plain->Lock(&inside, &desc, DDLOCK_WAIT), S_OK);
    // The pitch is that of the whole surface, 4 texels of 2 bytes, although the locked rectangle
    // is only 2 texels wide. A caller stepping down the rectangle needs the full row.
    EXPECT_EQ(desc.pitch, 8);
    // While the lock is held, both a second lock and a blit that reads from the surface are
    // refused as busy, even with the WAIT flags. Neither refusal may end the first lock, which the
    // successful Unlock afterwards shows.
    EXPECT_EQ(plain->Lock(nullptr, &desc, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(rig.backBuffer->Blt(nullptr, plain, nullptr, DDBLT_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(plain->Unlock(nullptr), S_OK);
    // The back buffer cannot be locked at all, so code that wants pixels there has to blit or draw
    // them.
    EXPECT_EQ(rig.backBuffer->Lock(nullptr, &desc, DDLOCK_WAIT), E_NOTIMPL);
}

TEST(GlDisplay, BltStretchesTheSourceRectangleOntoTheDestination) {
    Rig rig;
    ASSERT_TRUE(rig.Open(64, 48, 32)) << rig.failure;
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    Surface* quarters = rig.MakeSurface(DDSCAPS_OFFSCREENPLAIN, 2, 2, RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0),
                                        {red, green, blue, white});
    ASSERT_NE(quarters, nullptr);
    // Null rectangles mean the whole surface on both sides, so each of the four texels is
    // stretched to 32 x 24 pixels.
    ASSERT_EQ(rig.backBuffer->Blt(nullptr, quarters, nullptr, DDBLT_WAIT), S_OK);
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    // The probes lie outside the stretched texel centres at x 16 and 48 and y 12 and 36. Out there
    // no neighbour is mixed in, so the colour is pure whether or not the stretch is filtered.
    for (const Probe& p : {Probe{4, 4, red}, Probe{60, 4, green}, Probe{4, 44, blue}, Probe{60, 44, white}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_TRUE(Near(rig.Pixel(p.x, p.y), p.expected));
    }
    // Only the source's green texel, onto the middle of the screen.
    const Rect source{1, 0, 2, 1};
    const Rect dest{16, 12, 48, 36};
    // This blit goes to the primary, while the one before went to the back buffer. The reads after
    // it find both results in one picture: green in the middle, the earlier red and white still
    // around it.
    ASSERT_EQ(rig.primary->Blt(&dest, quarters, &source, DDBLT_WAIT), S_OK);
    EXPECT_TRUE(Near(rig.Pixel(32, 24), green));
    EXPECT_TRUE(Near(rig.Pixel(4, 4), red));
    EXPECT_TRUE(Near(rig.Pixel(50, 40), white));
    // One pixel too wide for the 64-pixel screen. The destination is refused and not clipped.
    const Rect off{0, 0, 65, 48};
    EXPECT_EQ(rig.backBuffer->Blt(&off, quarters, nullptr, DDBLT_WAIT), DDERR_INVALIDRECT);
}

TEST(GlDisplay, ABltAgainShowsWhatItsPictureHoldsNow) {
    // The same blit every frame is copied from where it was drawn the first
    // time; what comes between two blits must not show through that copy.
    const PixelFormat plain32 = RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0);
    // Each step adds 1 to red, 3 to green and 5 to blue, with carries, so neighbouring texels
    // differ in every channel and a shifted or wrongly cut copy shows up. From base 0x805010 the
    // last words run past 24 bits, the final one being 0x014190CB; the format ignores that top
    // byte.
    auto gradient = [](std::uint32_t base) {
        std::vector<std::uint32_t> words(16 * 12);
        for (std::size_t i = 0; i < words.size(); ++i) words[i] = base + static_cast<std::uint32_t>(i * 0x010305);
        return words;
    };
    struct Case {
        const char* name;
        int bits;
        bool rewrite;  // the picture's bytes change between the blits
        Rect source, dest;  // of the second blit
        bool newSize;       // the display mode is set again in between
    };
    const Rect all{0, 0, 16, 12}, screen{0, 0, 40, 30};
    // The first blit is always the whole picture onto the whole screen. The rows then vary one
    // thing about the second: the bytes, the source, the destination, the depth or the mode set
    // between the two.
    const Case cases[] = {
        {"the same again", 32, false, all, screen, false},
        {"the picture written anew", 32, true, all, screen, false},
        {"another part of it", 32, false, Rect{4, 2, 12, 10}, screen, false},
        {"onto another place", 32, false, all, Rect{8, 6, 32, 24}, false},
        {"sixteen bits, the same again", 16, false, all, screen, false},
        {"after the mode is set again", 32, false, all, screen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelFormat format = c.bits == 16 ? RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0) : plain32;
        // Without a rewrite the second picture equals the first, so the comparison display further
        // down can use the second in every case.
        std::vector<std::uint32_t> first = gradient(0x102030), second = c.rewrite ? gradient(0x805010) : first;
        if (c.bits == 16)
            for (auto* words : {&first, &second})
                for (std::uint32_t& w : *words) w &= 0xFFFF;
        // A new rig for each row, so nothing remembered from one row's blits can help or spoil the
        // next.
        Rig rig;
        ASSERT_TRUE(rig.Open(40, 30, c.bits)) << rig.failure;
        Surface* picture = rig.MakeSurface(DDSCAPS_OFFSCREENPLAIN, 16, 12, format, first);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(rig.backBuffer->Blt(&screen, picture, &all, DDBLT_WAIT), S_OK);
        // Something else over all of it in between.
        rig.device->SetTexture(0, nullptr);
        // With the texture unset and the vertex colour selected, the quad is one flat colour,
        // which the count at the end relies on.
        rig.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
        ASSERT_EQ(rig.FullQuad(0xFF00FF00), S_OK);
        if (c.rewrite) {
            SurfaceDesc locked;
            ASSERT_EQ(picture->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY), S_OK);
            const std::size_t bytes = c.bits / 8;
            // The words are written as one run without regard to the pitch, which relies on rows
            // without padding: 16 texels of 4 bytes make a pitch of 64.
            for (std::size_t i = 0; i < second.size(); ++i)
                std::memcpy(static_cast<std::uint8_t*>(locked.surface) + i * bytes, &second[i], bytes);
            ASSERT_EQ(picture->Unlock(nullptr), S_OK);
        }
        if (c.newSize) {
            // The size and depth are the ones already in use; what is tested is that setting the
            // mode again does not let an old copy through. The blue quad then gives the second
            // blit a known ground, different from the green one before.
            ASSERT_EQ(rig.display->SetDisplayMode(40, 30, 32), S_OK);
            ASSERT_EQ(rig.FullQuad(0xFF0000FF), S_OK);
        }
        ASSERT_EQ(rig.backBuffer->Blt(&c.dest, picture, &c.source, DDBLT_WAIT), S_OK);
        std::vector<std::uint32_t> got = rig.Pixels();

        // What a fresh display shows for that blit over the same in-between quad.
        Rig fresh;
        ASSERT_TRUE(fresh.Open(40, 30, c.bits)) << fresh.failure;
        fresh.device->SetTexture(0, nullptr);
        fresh.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
                    D3DTA_DIFFUSE);
        ASSERT_EQ(fresh.FullQuad(c.newSize ? 0xFF0000FF : 0xFF00FF00), S_OK);
        Surface* now = fresh.MakeSurface(DDSCAPS_OFFSCREENPLAIN, 16, 12, format, second);
        ASSERT_EQ(fresh.backBuffer->Blt(&c.dest, now, &c.source, DDBLT_WAIT), S_OK);
        const std::vector<std::uint32_t> want = fresh.Pixels();
        ASSERT_EQ(got.size(), want.size());
        // Two counts, because the first alone would pass if both displays went wrong in the same
        // way, for instance if neither blit drew anything.
        int differ = 0, between = 0;
        const std::uint32_t under = c.newSize ? 0xFF0000FFu : 0xFF00FF00u;
        for (std::size_t i = 0; i < got.size(); ++i) {
            differ += got[i] != want[i];
            const int x = static_cast<int>(i % 40), y = static_cast<int>(i / 40);
            const bool inside = x >= c.dest.left && x < c.dest.right && y >= c.dest.top && y < c.dest.bottom;
            // Counts a pixel when being inside the destination and showing the quad's colour go
            // together, or when neither holds. For the destination 8,6 to 32,24 that demands 432
            // pixels that are not green and 768 that are.
            between += inside == (got[i] == under);
        }
        EXPECT_EQ(differ, 0) << "pixels unlike a fresh blit";
        EXPECT_EQ(between, 0) << "pixels of the quad drawn in between inside the blit, or none outside it";
    }
}

TEST(GlDisplay, AOneToOneBltShowsThePicturesTexelsEveryTime) {
    // One to one the blit is its texels, the first time and each time it is
    // copied again, wherever it lands; alpha is 1 as the draw writes it,
    // whatever the picture's own.
    struct Case {
        const char* name;
        std::uint32_t alphaMask, alpha;  // the picture's format and the alpha of its texels
        Rect source, dest;
    };
    const Case cases[] = {
        {"the whole picture where it lies", 0, 0, Rect{0, 0, 16, 12}, Rect{0, 0, 16, 12}},
        {"the whole picture moved", 0, 0, Rect{0, 0, 16, 12}, Rect{9, 5, 25, 17}},
        {"a part of it moved", 0, 0, Rect{3, 2, 11, 9}, Rect{20, 14, 28, 21}},
        {"a picture with alpha", 0xFF000000, 0x40000000, Rect{0, 0, 16, 12}, Rect{9, 5, 25, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> words(16 * 12);
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = c.alpha | ((static_cast<std::uint32_t>(i) * 0x0B0705u) & 0xFFFFFF);
        Rig rig;
        ASSERT_TRUE(rig.Open(40, 30, 32)) << rig.failure;
        Surface* picture = rig.MakeSurface(DDSCAPS_OFFSCREENPLAIN, 16, 12,
                                           RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, c.alphaMask), words);
        ASSERT_NE(picture, nullptr);
        rig.device->SetTexture(0, nullptr);
        rig.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time == 0 ? "drawn" : "copied");
            // Something else over all of it first, which the blit must cover.
            ASSERT_EQ(rig.FullQuad(0xFF00FF00), S_OK);
            ASSERT_EQ(rig.backBuffer->Blt(&c.dest, picture, &c.source, DDBLT_WAIT), S_OK);
            const std::vector<std::uint32_t> got = rig.Pixels();
            int wrong = 0;
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    const bool inside = x >= c.dest.left && x < c.dest.right && y >= c.dest.top && y < c.dest.bottom;
                    const std::size_t texel = static_cast<std::size_t>((y - c.dest.top + c.source.top) * 16 + x -
                                                                       c.dest.left + c.source.left);
                    const std::uint32_t want = inside ? 0xFF000000u | (words[texel] & 0xFFFFFF) : 0xFF00FF00u;
                    wrong += got[static_cast<std::size_t>(y * 40 + x)] != want;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(GlDisplay, SixteenBitBackBufferHoldsR5G6B5Values) {
    Rig rig;
    ASSERT_TRUE(rig.Open(4, 1, 16)) << rig.failure;
    // Full red, full green, full blue and a mixed word: 0x1234 is red 2, green 17, blue 20.
    const std::vector<std::uint32_t> words = {0xF800, 0x07E0, 0x001F, 0x1234};
    Surface* plain =
        rig.MakeSurface(DDSCAPS_OFFSCREENPLAIN, 4, 1, RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0), words);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(rig.backBuffer->Blt(nullptr, plain, nullptr, DDBLT_WAIT), S_OK);
    std::vector<std::uint16_t> pixels;
    ASSERT_TRUE(rig.renderer->ReadBackBuffer16(&pixels));
    ASSERT_EQ(pixels.size(), 4u);
    // The blit is one texel to one pixel and the reader returns 16-bit words, so the bits must
    // match exactly, with no tolerance for widening and narrowing.
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(pixels[i], words[i]) << i;

    // Drawn colours land in the 5-6-5 bits too.
    ASSERT_EQ(rig.Quad(0, 0, 4, 1, 0xFFFFFFFF), S_OK);  // stage 0 without a texture: white x diffuse
    ASSERT_TRUE(rig.renderer->ReadBackBuffer16(&pixels));
    // This pixel held pure blue, 0x001F, after the blit, so 0xFFFF can only come from the quad.
    EXPECT_EQ(pixels[2], 0xFFFF);
}

TEST(GlDisplay, LetterboxKeepsTheAspect) {
    struct Case {
        const char* name;
        int srcW, srcH, dstW, dstH;
        Rect expected;
    };
    const Case cases[] = {
        {"4:3 on 16:9", 800, 600, 1920, 1080, {240, 0, 1680, 1080}},
        {"same shape", 800, 600, 1024, 768, {0, 0, 1024, 768}},
        {"16:9 on 4:3", 1280, 720, 1024, 768, {0, 96, 1024, 672}},
        // Made for the window, its width rounded: no bar for the rounding.
        {"1365 x 768 on 16:9", 1365, 768, 1920, 1080, {0, 0, 1920, 1080}},
        {"1067 x 600 on 1366 x 768", 1067, 600, 1366, 768, {0, 0, 1366, 768}},
        {"768 x 1365 on 9:16", 768, 1365, 1080, 1920, {0, 0, 1080, 1920}},
        // A pixel narrower than that rounding is a picture of another shape.
        {"1364 x 768 on 16:9", 1364, 768, 1920, 1080, {1, 0, 1919, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = LetterboxRect(c.srcW, c.srcH, c.dstW, c.dstH);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(GlDisplay, RasterThreadsFollowTheScreen) {
    struct Case {
        const char* name;
        int processors;
        long long pixels;
        int expected;
    };
    const Case cases[] = {
        {"800 x 600: drawn in the saver's own thread", 15, 800 * 600, 0},
        {"a preview pane", 15, 320 * 240, 0},
        {"1024 x 768", 15, 1024 * 768, 0},
        {"a pixel more than 1024 x 768", 15, 1024 * 768 + 1, 2},
        {"1366 x 768, two shares", 15, 1366 * 768, 2},
        {"a pixel more than two shares", 15, 1366 * 768 + 1, 3},
        {"1280 x 1024", 15, 1280 * 1024, 3},
        {"1920 x 1080", 15, 1920 * 1080, 4},
        {"3840 x 2160, four at most", 15, 3840 * 2160, 4},
        {"1920 x 1080 on two processors", 2, 1920 * 1080, 2},
        {"one processor", 1, 3840 * 2160, 0},
        {"a screen not known", 15, 0, 4},
        {"a screen not known, two processors", 2, 0, 2},
        {"no processors reported", 0, 1920 * 1080, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RasterThreads(c.processors, c.pixels), c.expected);
    }
}

TEST(GlDisplay, FlipShowsTheBackBufferWithBarsOnAWideWindow) {
    Rig rig;
    // A 4:3 back buffer in a 16:9 window: 120 x 90 picture, 20-pixel bars.
    ASSERT_TRUE(rig.Open(64, 48, 32, false, 160, 90)) << rig.failure;
    // The picture is filled with white so that black in the window can only be a bar.
    ASSERT_TRUE(rig.Background(0xFFFFFF));
    ASSERT_EQ(rig.primary->Flip(DDFLIP_WAIT), S_OK);
    std::vector<std::uint32_t> window;
    int w = 0, h = 0;
    ASSERT_TRUE(rig.renderer->ReadWindow(&window, &w, &h));
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 90);
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    // The picture spans x 20 to 140. The pairs 18 and 22, 137 and 142 straddle its two edges
    // closely, so a bar a few pixels too wide or too narrow is noticed. The probe at y 2 shows
    // that there is no bar along the top.
    for (const Probe& p : {Probe{5, 45, 0x000000}, Probe{18, 45, 0x000000}, Probe{22, 45, 0xFFFFFF},
                           Probe{80, 2, 0xFFFFFF}, Probe{137, 45, 0xFFFFFF}, Probe{142, 45, 0x000000},
                           Probe{155, 88, 0x000000}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_TRUE(Near(window[static_cast<std::size_t>(p.y * w + p.x)], p.expected));
    }
}

TEST(GlDisplay, ThePresentShowsTheBackBufferAsMesasBlitWould) {
    // The present draws the back buffer over the window with its own program;
    // Mesa's blit is the reference: the same pixels 1:1 at 32 bits, within one
    // step of each channel where it widens 16-bit channels (by arithmetic
    // rather than by repeating their top bits) and within three where it
    // scales 32 bits: the present then takes the rasteriser's fast path for a
    // rectangle, which weighs neighbouring texels in eight-bit fixed point
    // where the blit uses floats, and the noise here puts neighbours up to a
    // whole channel apart.
    struct Case {
        const char* name;
        int w, h, bits, windowW, windowH;
    };
    const Case cases[] = {
        {"1:1", 64, 48, 32, 64, 48},         {"1:1, 16 bits", 64, 48, 16, 64, 48},
        {"up by 1.5", 64, 48, 32, 96, 72},   {"up by 1.28, odd sizes", 80, 60, 32, 102, 77},
        {"bars left and right", 64, 48, 32, 160, 90}, {"down", 96, 72, 32, 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open(c.w, c.h, c.bits, false, c.windowW, c.windowH)) << rig.failure;
        Surface* plain = rig.NoisePicture(c.w, c.h, 777);
        ASSERT_NE(plain, nullptr);
        ASSERT_EQ(rig.backBuffer->Blt(nullptr, plain, nullptr, DDBLT_WAIT), S_OK);
        std::vector<std::uint32_t> drawn, blitted;
        int w = 0, h = 0;
        rig.renderer->presentByProgram = true;
        ASSERT_TRUE(rig.renderer->ReadWindow(&drawn, &w, &h));
        rig.renderer->presentByProgram = false;
        ASSERT_TRUE(rig.renderer->ReadWindow(&blitted, &w, &h));
        ASSERT_EQ(w, c.windowW);
        ASSERT_EQ(h, c.windowH);
        ASSERT_EQ(drawn.size(), blitted.size());
        const bool exact = c.w == c.windowW && c.h == c.windowH && c.bits == 32;
        int worst = 0, differ = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = static_cast<int>((drawn[i] >> shift) & 0xFF), b = static_cast<int>((blitted[i] >> shift) & 0xFF);
                worst = std::max(worst, std::abs(a - b));
            }
            if ((drawn[i] & 0xFFFFFF) != (blitted[i] & 0xFFFFFF)) ++differ;
        }
        if (exact) EXPECT_EQ(differ, 0);
        EXPECT_LE(worst, c.bits == 32 ? 3 : 1) << differ << " pixels differ";
    }
}

TEST(GlDisplay, ReleasingATextureUnsetsItFromTheDevice) {
    Rig rig;
    ASSERT_TRUE(rig.Open(8, 8, 32)) << rig.failure;
    Surface* texture = rig.SolidTexture(0xFF00FF00);
    // Stage 1 is used, so the release has to look beyond the first stage.
    ASSERT_EQ(rig.device->SetTexture(1, texture), S_OK);
    // The rig's list owns the texture, so clearing it destroys the surface while the device still
    // has it set. From here on the pointer may not be followed.
    rig.textures.clear();
    // Starts out as something other than null, so a null afterwards proves that GetTexture wrote
    // its answer.
    Surface* now = texture;
    ASSERT_EQ(rig.device->GetTexture(1, &now), S_OK);
    EXPECT_EQ(now, nullptr);
    // A plain surface is no texture.
    Surface* plain =
        rig.MakeSurface(DDSCAPS_OFFSCREENPLAIN, 1, 1, RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0), {0});
    // The surface was made without DDSCAPS_TEXTURE. Its pixel format would do for a texture, so
    // the refusal rests on the caps alone.
    EXPECT_EQ(rig.device->SetTexture(0, plain), E_INVALIDARG);
}

}  // namespace

namespace {

// The window is taken away while the display is full screen on it. Drawing, presenting and
// restoring the mode must each still report success, though there is nothing left to show the
// picture in.
TEST(GlDisplay, AWindowDestroyedUnderTheDisplayIsLeftAloneAndDrawingGoesOn) {
    Rig rig;
    ASSERT_TRUE(rig.Open(16, 16, 32, true)) << rig.failure;
    rig.windows.DestroyWindow(rig.window);
    // The handle no longer names a window, so the rig must not go on holding it.
    rig.window = 0;
    ASSERT_TRUE(rig.Background(0x00FF00));
    EXPECT_EQ(rig.primary->Flip(DDFLIP_WAIT), S_OK);
    // Asked after the flip: by then the renderer must have let go of the destroyed window and not
    // keep a stale pointer to it.
    EXPECT_EQ(rig.renderer->AttachedWindow(), nullptr);
    // The back buffer does not depend on the window, so the green drawn after the destruction can
    // still be read back.
    EXPECT_TRUE(Near(rig.Pixel(8, 8), 0x00FF00));
    // Restoring would normally give full screen back through the window; without one it must still
    // succeed.
    EXPECT_EQ(rig.display->RestoreDisplayMode(), S_OK);
}

}  // namespace

