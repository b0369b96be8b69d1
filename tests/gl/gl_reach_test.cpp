// Layers drawn only where they can change the picture: the texels found at
// upload, and the same pixels with the scissor as without it, depth included,
// while fewer fragments are shaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "GlRig.h"
#include "platform/sdl/GlReach.h"

namespace {

using glrig::Rig;

// Runs FindTexelBounds over one small picture per pixel format and checks both boxes it returns:
// alpha encloses texels with alpha, any encloses texels with any bit set. The boxes are left, top,
// right, bottom with the far edges exclusive, so alpha at (5, 2) and (6, 3) gives {5, 2, 7, 4},
// and the bare colour at (1, 4) widens any to {1, 2, 7, 5}.
TEST(GlReach, TexelBoundsFollowEachFormatsAlphaBits) {
    struct Case {
        const char* name;
        int bytes;
        std::uint32_t alphaMask;
        std::uint32_t colourOnly, opaque;  // a texel word with colour but no alpha, one with alpha
        bool alphaRead;                    // false: the format reads alpha 1 everywhere
    };
    const Case cases[] = {
        {"A8R8G8B8", 4, 0xFF000000u, 0x00FFFFFFu, 0x01000000u, true},
        {"A1R5G5B5", 2, 0x8000u, 0x7FFFu, 0x8000u, true},
        {"A4R4G4B4", 2, 0xF000u, 0x0FFFu, 0x1000u, true},
        {"R5G6B5 has no alpha", 2, 0, 0x0001u, 0xFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 8 x 6: colour without alpha at (1, 4), alpha at (5, 2) and (6, 3).
        std::vector<std::uint8_t> pixels(8 * 6 * static_cast<std::size_t>(c.bytes), 0);
        auto put = [&](int x, int y, std::uint32_t word) {
            // Copies just the first c.bytes bytes of the word, which on a little-endian machine
            // are its low ones, so the 16-bit formats share this helper with the 32-bit one.
            std::memcpy(&pixels[static_cast<std::size_t>((y * 8 + x) * c.bytes)], &word, static_cast<std::size_t>(c.bytes));
        };
        put(1, 4, c.colourOnly);
        put(5, 2, c.opaque);
        put(6, 3, c.opaque);
        const TexelBounds b = FindTexelBounds(8, 6, c.bytes, c.alphaMask, pixels.data());
        EXPECT_EQ(b.width, 8);
        EXPECT_EQ(b.height, 6);
        const std::vector<int> alpha(b.alpha, b.alpha + 4), any(b.any, b.any + 4);
        if (c.alphaRead) {
            EXPECT_EQ(alpha, (std::vector<int>{5, 2, 7, 4}));
            EXPECT_EQ(any, (std::vector<int>{1, 2, 7, 5}));
        } else {
            // With an alpha mask of 0 every texel counts as opaque, even the zero words, so both
            // boxes must be the whole picture.
            EXPECT_EQ(alpha, (std::vector<int>{0, 0, 8, 6}));
            EXPECT_EQ(any, (std::vector<int>{0, 0, 8, 6}));
        }
    }
    // The temporary vector lives until the end of this declaration, long enough for the call. An
    // empty box is recognised by left not being less than right, so the test does not pin its
    // exact numbers.
    const TexelBounds none = FindTexelBounds(4, 4, 4, 0xFF000000u, std::vector<std::uint32_t>(16, 0).data());
    EXPECT_GE(none.alpha[0], none.alpha[2]) << "a picture of nothing has no texels to reach";
    EXPECT_GE(none.any[0], none.any[2]);
}

constexpr int kW = 64, kH = 48;
const PixelFormat kArgb = RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);

// 16 x 16: alpha only in the block (6..9, 5..8), in shades; one texel of
// colour without alpha at (1, 1), which only an additive blend shows.
std::vector<std::uint32_t> Sprite() {
    std::vector<std::uint32_t> words(256, 0);
    // Alpha grows by 0x28 per diagonal step: 0x40, 0x68, 0x90, 0xB8, 0xE0. The last two sums,
    // 0x108 and 0x130, lose their carry in the shift and leave 0x08 and 0x30. None is zero, so the
    // alpha box is exactly {6, 5, 10, 9}.
    for (int y = 5; y < 9; ++y)
        for (int x = 6; x < 10; ++x) words[static_cast<std::size_t>(y * 16 + x)] = (0x40u + 0x28u * static_cast<std::uint32_t>(x - 6 + y - 5)) << 24 | 0x00C08040u;
    words[1 * 16 + 1] = 0x0030A0F0u;
    return words;
}

// Alpha in the top rows only, from the first row: a sky.
std::vector<std::uint32_t> TopRows(int rows) {
    std::vector<std::uint32_t> words(256, 0);
    // Every texel here has alpha 0xC0, and adding x changes only the low byte, 0x60 to 0x6F, so a
    // sideways shift would show in the pixels. rows may be at most 16, the height of the picture.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 16; ++x) words[static_cast<std::size_t>(y * 16 + x)] = 0xC0204060u + static_cast<std::uint32_t>(x);
    return words;
}

// Alpha in the left half only.
std::vector<std::uint32_t> LeftHalf() {
    std::vector<std::uint32_t> words(256, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) words[static_cast<std::size_t>(y * 16 + x)] = 0xFF204060u;
    return words;
}

// pixels stays empty when the rig or the background fails, and Same refuses empty pictures, so two
// failed runs cannot pass as equal.
struct Drawn {
    std::vector<std::uint32_t> pixels;
    GLuint samples = 0;  // fragments that reached the back buffer while the layer was drawn
};

// A noisy background, then the layer; what the back buffer holds after.
Drawn DrawLayer(bool scissor, const std::function<void(Rig&)>& layer) {
    Drawn drawn;
    Rig rig;
    if (!rig.Open(kW, kH, 32)) {
        ADD_FAILURE() << rig.failure;
        return drawn;
    }
    rig.renderer->scissorToReach = scissor;
    rig.renderer->redrawDamageOnly = false;  // the query counts what each Flush draws
    Surface* plain = rig.NoisePicture(kW, kH, 12345);
    if (plain == nullptr || rig.backBuffer->Blt(nullptr, plain, nullptr, DDBLT_WAIT) != S_OK) {
        ADD_FAILURE() << "background";
        return drawn;
    }
    rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 1},
                {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}});
    rig.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    rig.device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    rig.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    rig.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    rig.device->SetTexture(0, rig.MakeSurface(DDSCAPS_TEXTURE, 16, 16, kArgb, Sprite()));
    rig.renderer->Flush();
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    layer(rig);
    rig.renderer->Flush();
    glEndQuery(GL_SAMPLES_PASSED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &drawn.samples);
    glDeleteQueries(1, &query);
    drawn.pixels = rig.Pixels();
    return drawn;
}

// Counts the pixels that differ, and says where the first one is.
::testing::AssertionResult Same(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Two empty vectors would otherwise compare equal.
    if (a.size() != b.size() || a.empty()) return ::testing::AssertionFailure() << "nothing to compare";
    int differ = 0, first = -1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            if (first < 0) first = static_cast<int>(i);
            ++differ;
        }
    }
    if (differ == 0) return ::testing::AssertionSuccess();
    char text[128];
    // The wording fixes the argument order: a is the run with the scissor, b the one without. An
    // index becomes a position by the width, so 520 is reported as (8, 8).
    std::snprintf(text, sizeof text, "%d pixels differ, the first at (%d, %d): 0x%08X with the scissor, 0x%08X without",
                  differ, first % kW, first / kW, a[static_cast<std::size_t>(first)], b[static_cast<std::size_t>(first)]);
    return ::testing::AssertionFailure() << text;
}

// Draws every case twice, with and without the scissor, and demands identical pixels. Where cut is
// true the scissor must also save fragments; where it is false the counts must match, because the
// layer has to be drawn whole.
TEST(GlReach, LayersDrawTheSamePixelsWithFewerFragments) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> layer;
        bool cut;  // fewer fragments with the scissor
    };
    const Case cases[] = {
        {"alpha over, clamped, magnified", [](Rig& r) { r.FullQuad(0xFFFFFFFF); }, true},
        {"alpha faded by the vertex colour",
         [](Rig& r) {
             // The product is still zero wherever the texture's alpha is zero, so a vertex alpha
             // of 0x80 fades the layer without widening its reach.
             r.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
             r.FullQuad(0x80FFFFFF);
         },
         true},
        {"additive shows colour without alpha",
         [](Rig& r) {
             // With both factors ONE, alpha plays no part and the texel at (1, 1) shows. The box
             // that counts is therefore {1, 1, 10, 9}, not the alpha box {6, 5, 10, 9}.
             r.States({{D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE}, {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}});
             r.Quad(0, 0, 40, 40, 0xFFFFFFFF);
         },
         true},
        {"light added where alpha lets it",
         [](Rig& r) {
             // The source is still scaled by its alpha, so here the colour at (1, 1) adds nothing
             // and the alpha box is enough.
             r.States({{D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}});
             r.FullQuad(0xFFFFFFFF);
         },
         true},
        {"wrapped twice across, once down",
         [](Rig& r) {
             // Two repeats over 64 pixels make a texel 2 pixels wide, so the block appears at x 12
             // to 20 and again at 44 to 52. Both copies must survive the cut.
             r.device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
             r.Quad(0, 0, kW, kH, 0xFFFFFFFF, 0.0f, 0.0f, 2.0f);
         },
         true},
        {"mirrored by u from 0 to -1, point sampled",
         [](Rig& r) {
             r.device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
             r.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
             // The negative u turns the block around: its right edge, texel 10, appears at u
             // -6/16, about x 24.75, and its left edge, texel 6, at u -10/16, about x 39.25.
             // Bounds taken without swapping the ends would come out inverted.
             r.Quad(3, 2, 61, 45, 0xFFFFFFFF, 0.0f, 0.0f, -1.0f);
         },
         true},
        {"minified and off the edge",
         [](Rig& r) { r.Quad(-5, 30, 9, 44, 0xFFFFFFFF); },
         true},
        {"turned",
         [](Rig& r) {
             // 0.8 and 0.6 make a pure rotation, as their squares add up to 1. Now u and v each
             // depend on both x and y, so the reach has to be found from the turned shape; the
             // corner (-24, 24) lands at (-1.6, 28.8), outside the buffer.
             const float c = 0.8f, s = 0.6f;
             glrig::TexVertex v[4];
             const float corners[4][2] = {{-24, 24}, {-24, -24}, {24, 24}, {24, -24}};
             const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
             for (int i = 0; i < 4; ++i)
                 v[i] = {32 + c * corners[i][0] - s * corners[i][1], 24 + s * corners[i][0] + c * corners[i][1], 0, 1,
                         0xFFFFFFFF, uv[i][0], uv[i][1], uv[i][0], uv[i][1]};
             r.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, glrig::kTexFvf, v, 4, D3DDP_WAIT);
         },
         true},
        {"through a mask on the second stage",
         [](Rig& r) {
             // The second stage passes the colour on and multiplies the alphas, so a zero in
             // either texture hides the pixel. The first texture is given alpha 0x80 everywhere,
             // which leaves the mask as the only thing that can narrow the layer.
             r.Stage(1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
             r.device->SetTextureStageState(1, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
             r.device->SetTexture(1, r.MakeSurface(DDSCAPS_TEXTURE, 16, 16, kArgb, LeftHalf()));
             r.device->SetTexture(0, r.MakeSurface(DDSCAPS_TEXTURE, 16, 16, kArgb, std::vector<std::uint32_t>(256, 0x80FF8000u)));
             r.FullQuad(0xFFFFFFFF);
         },
         true},
        {"through a wrapping mask whose alpha starts at its top edge (and so shows again along the bottom)",
         [](Rig& r) {
             r.Stage(1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
             r.device->SetTextureStageState(1, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
             // Past the centre of row 15, a linear sample already mixes in row 0 of the next
             // repeat, so the mask's alpha returns in the last half texel although rows 5 to 15
             // hold none.
             r.device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
             r.device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTFN_LINEAR);
             r.device->SetTexture(1, r.MakeSurface(DDSCAPS_TEXTURE, 16, 16, kArgb, TopRows(5)));
             r.device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
             r.device->SetTexture(0, r.MakeSurface(DDSCAPS_TEXTURE, 16, 16, kArgb, std::vector<std::uint32_t>(256, 0xA0FF8000u)));
             // The first stage scrolls past its edge, as the clouds do: only the mask bounds the layer.
             r.Quad(0, 0, kW, kH, 0xFFFFFFFF, 0.0f, 0.2f, 1.2f);
         },
         true},
        {"through a wrapping mask with alpha at both its edges",
         [](Rig& r) {
             r.Stage(1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
             r.device->SetTextureStageState(1, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
             std::vector<std::uint32_t> edges = TopRows(3);
             // Alpha in rows 0 to 2 and in row 15 stretches the box to the full 16 x 16 despite
             // the empty rows between, so no saving is expected.
             for (int x = 0; x < 16; ++x) edges[static_cast<std::size_t>(15 * 16 + x)] = 0x80FFFFFFu;
             r.device->SetTexture(1, r.MakeSurface(DDSCAPS_TEXTURE, 16, 16, kArgb, edges));
             r.device->SetTexture(0, r.MakeSurface(DDSCAPS_TEXTURE, 16, 16, kArgb, std::vector<std::uint32_t>(256, 0xA0FF8000u)));
             r.FullQuad(0xFFFFFFFF);
         },
         false},
        {"a picture of nothing",
         [](Rig& r) {
             // White without alpha: the any box is the full picture but the alpha box is empty,
             // and under this blend the alpha box decides.
             r.device->SetTexture(0, r.MakeSurface(DDSCAPS_TEXTURE, 4, 4, kArgb, std::vector<std::uint32_t>(16, 0x00FFFFFFu)));
             r.FullQuad(0xFFFFFFFF);
         },
         true},
        {"many sprites in one batch",
         [](Rig& r) {
             // The four quads step 14 across and 9 down, from (4, 3) to (46, 30), so the reach has
             // to cover the sprites of the whole batch and not just the first or last.
             for (int i = 0; i < 4; ++i) r.Quad(4.0f + 14 * i, 3.0f + 9 * i, 14.0f + 14 * i, 13.0f + 9 * i, 0xFFFFFFFF);
         },
         true},
        {"alpha from the vertex colour alone",
         [](Rig& r) {
             // Alpha is now 0x40 over the whole quad, so texels with no alpha of their own still
             // darken or tint the background.
             r.device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
             r.FullQuad(0x40FFFFFF);
         },
         false},
        {"complemented alpha",
         [](Rig& r) {
             // The complement makes the transparent texels opaque, so cutting to the texture's
             // alpha would remove the very part that shows.
             r.device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
             r.FullQuad(0xFFFFFFFF);
         },
         false},
        {"flash multiplies what is there",
         [](Rig& r) {
             // The result is the texel times the destination, plus the destination. This blend is
             // expected to draw in full, with equal counts.
             r.States({{D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR}, {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}});
             r.FullQuad(0xFF606060);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn with = DrawLayer(true, c.layer);
        const Drawn without = DrawLayer(false, c.layer);
        EXPECT_TRUE(Same(with.pixels, without.pixels));
        if (c.cut) EXPECT_LT(with.samples, without.samples);
        else EXPECT_EQ(with.samples, without.samples);
    }
}

// Checks that cutting a layer's colour does not lose its depth. Pixels are compared between the
// runs, then two of them are probed: (1, 1), which keeps the layer's depth, and (8, 8), which lies
// in the part that one case clears.
TEST(GlReach, DepthThatTheScissorCutAwayIsThereForWhatTestsItLater) {
    // A flat layer at z 0 writes depth over all of its quad, transparent or
    // not; later geometry behind it stays hidden there, and a part cleared
    // again shows it.
    struct Case {
        const char* name;
        bool clearPart;
        std::uint32_t laterZFunc;
    };
    const Case cases[] = {
        {"hidden behind all of it", false, D3DCMP_LESSEQUAL},
        {"shown where the depth was cleared again", true, D3DCMP_LESSEQUAL},
        {"drawn where it passes against the layer's depth", false, D3DCMP_GREATER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = [&c](Rig& r) {
            r.FullQuad(0xFFFFFFFF);
            if (c.clearPart) {
                const Rect part{4, 4, 20, 16};
                // Must come after the layer and before the later quad: it puts depth 1 back in x 4
                // to 19, y 4 to 15, where z 0.5 then passes LESSEQUAL.
                r.viewport->Clear2(1, &part, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            }
            // The later quad is opaque red from the vertex colour alone, so a probed pixel is
            // exactly 0xFFFF0000 if it was drawn there.
            r.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 0}, {D3DRENDERSTATE_ZFUNC, c.laterZFunc}});
            r.device->SetTexture(0, nullptr);
            r.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
                    D3DTA_DIFFUSE);
            r.FullQuad(0xFFFF0000, 0.5f);
        };
        const Drawn with = DrawLayer(true, layer);
        const Drawn without = DrawLayer(false, layer);
        EXPECT_TRUE(Same(with.pixels, without.pixels));
        // Fatal, because the probes below index into the picture.
        ASSERT_EQ(with.pixels.size(), static_cast<std::size_t>(kW * kH));
        const std::uint32_t corner = with.pixels[static_cast<std::size_t>(kW + 1)];
        const std::uint32_t cleared = with.pixels[static_cast<std::size_t>(8 * kW + 8)];
        // Each check works both ways: red must appear when expected and be absent otherwise. At z
        // 0.5 against the layer's 0, LESSEQUAL fails and GREATER passes, so the corner is red only
        // in the last case and the cleared pixel in the last two.
        EXPECT_EQ(corner == 0xFFFF0000u, c.laterZFunc == D3DCMP_GREATER) << std::hex << corner;
        EXPECT_EQ(cleared == 0xFFFF0000u, c.clearPart || c.laterZFunc == D3DCMP_GREATER) << std::hex << cleared;
    }
}

}  // namespace
