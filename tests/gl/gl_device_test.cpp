// The GL 3-D device on a real X server: blending, texture stages, addressing,
// depth, transforms and culling, proved by pixels read back.
#include <gtest/gtest.h>

#include "GlRig.h"

namespace {

using glrig::Near;
using glrig::Rig;

// Other tests here lean on these defaults: they set only the states they are about and leave, for
// example, the depth test and culling as they come.
TEST(GlDevice, StartsWithTheStatesOfAFreshDevice) {
    Rig rig;
    ASSERT_TRUE(rig.Open(8, 8, 32)) << rig.failure;
    struct Case {
        D3DRENDERSTATETYPE state;
        std::uint32_t value;
    };
    for (const Case& c : {Case{D3DRENDERSTATE_ZENABLE, D3DZB_TRUE}, Case{D3DRENDERSTATE_ZWRITEENABLE, 1},
                          Case{D3DRENDERSTATE_ALPHABLENDENABLE, 0}, Case{D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
                          Case{D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO}, Case{D3DRENDERSTATE_CULLMODE, D3DCULL_CCW},
                          Case{D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL}}) {
        SCOPED_TRACE(c.state);
        // None of the expected values is 12345, so a getter that returns S_OK without writing the
        // value fails the comparison.
        std::uint32_t value = 12345;
        ASSERT_EQ(rig.device->GetRenderState(c.state, &value), S_OK);
        EXPECT_EQ(value, c.value);
    }
    struct StageCase {
        std::uint32_t stage;
        D3DTEXTURESTAGESTATETYPE type;
        std::uint32_t value;
    };
    // Stage 1 starts disabled, so a test that sets up stage 0 alone sees only that stage. Its
    // coordinate index of 1 makes it read the second pair of a TexVertex once it is switched on.
    for (const StageCase& c :
         {StageCase{0, D3DTSS_COLOROP, D3DTOP_MODULATE}, StageCase{0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
          StageCase{0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, StageCase{1, D3DTSS_COLOROP, D3DTOP_DISABLE},
          StageCase{1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}, StageCase{1, D3DTSS_TEXCOORDINDEX, 1},
          StageCase{0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP}, StageCase{0, D3DTSS_MAGFILTER, D3DTFG_POINT}}) {
        SCOPED_TRACE(std::to_string(c.stage) + " " + std::to_string(c.type));
        std::uint32_t value = 12345;
        ASSERT_EQ(rig.device->GetTextureStageState(c.stage, c.type, &value), S_OK);
        EXPECT_EQ(value, c.value);
    }
    // One diagonal and one translation element are enough to tell the identity from an all-zero
    // matrix.
    D3DMATRIX world;
    ASSERT_EQ(rig.device->GetTransform(D3DTRANSFORMSTATE_WORLD, &world), S_OK);
    EXPECT_EQ(world.m[0][0], 1.0f);
    EXPECT_EQ(world.m[3][0], 0.0f);
}

TEST(GlDevice, BlendModesMixWithWhatIsThere) {
    struct Case {
        const char* name;
        std::uint32_t background;
        std::uint32_t src, dest;
        std::uint32_t color;  // vertex colour drawn over it
        std::uint32_t expected;
    };
    // Expected is colour times src factor plus background times dest factor, per channel and
    // capped at 255. Alpha 0x80 is 128 / 255, about 0.502: red 255 x 0.502 is 0x80 and blue 255 x
    // 0.498 is 0x7F. Additive red is 0x64 + 0x32 = 0x96, while 0x80 + 0xC0 passes 255 and stays at
    // 0xFF. Brighten scales the background by the source and adds it again: red 100 x 0.502 + 100
    // = 150, which is 0x96.
    const Case cases[] = {
        {"alpha", 0x0000FF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80FF0000, 0x80007F},
        {"additive", 0x323232, D3DBLEND_ONE, D3DBLEND_ONE, 0x00643200, 0x966432},
        {"additive saturates", 0xC0C0C0, D3DBLEND_ONE, D3DBLEND_ONE, 0x00808080, 0xFFFFFF},
        {"brighten", 0x643214, D3DBLEND_DESTCOLOR, D3DBLEND_ONE, 0x00808080, 0x964B1E},
        {"depth only", 0x102030, D3DBLEND_ZERO, D3DBLEND_ONE, 0xFFFFFFFF, 0x102030},
        {"opaque", 0x102030, D3DBLEND_ONE, D3DBLEND_ZERO, 0x00405060, 0x405060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so no blend state or depth carries over from the one before.
        Rig rig;
        ASSERT_TRUE(rig.Open(16, 16, 32)) << rig.failure;
        ASSERT_TRUE(rig.Background(c.background));
        rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 1}, {D3DRENDERSTATE_SRCBLEND, c.src},
                    {D3DRENDERSTATE_DESTBLEND, c.dest}});
        // Colour and alpha both come straight from the vertex, which leaves the blend as the only
        // arithmetic in the result.
        rig.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
                  D3DTA_CURRENT);
        ASSERT_EQ(rig.device->BeginScene(), S_OK);
        ASSERT_EQ(rig.FullQuad(c.color, 0.0f), S_OK);
        ASSERT_EQ(rig.device->EndScene(), S_OK);
        EXPECT_TRUE(Near(rig.Pixel(8, 8), c.expected));
    }
}

TEST(GlDevice, DepthOnlyDrawHidesWhatComesLaterBehindIt) {
    Rig rig;
    ASSERT_TRUE(rig.Open(16, 16, 32)) << rig.failure;
    ASSERT_TRUE(rig.Background(0x102030));
    rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 1}, {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO},
                {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}});
    // Zero times the source plus one times the background keeps the picture, but depth is written
    // whatever the blend factors are.
    ASSERT_EQ(rig.Quad(0, 0, 8, 16, 0xFFFFFFFF, 0.0f), S_OK);  // left half: depth 0, colour kept
    rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 0}});
    // At 0.5 this fails against the 0.0 stored on the left and passes against the cleared 1.0 on
    // the right. No texture is set, so the default modulate multiplies the vertex colour by white
    // and leaves it red.
    ASSERT_EQ(rig.FullQuad(0xFFFF0000, 0.5f), S_OK);
    EXPECT_TRUE(Near(rig.Pixel(4, 8), 0x102030));
    EXPECT_TRUE(Near(rig.Pixel(12, 8), 0xFF0000));
}

TEST(GlDevice, DepthTestFollowsZOfPretransformedQuads) {
    struct Case {
        const char* name;
        float first, second;
        bool clearBetween;
        std::uint32_t zEnable, zWrite;
        bool secondShows;
    };
    // The default comparison is less-or-equal: 0.5 fails over 0.0 but passes over 0.5 and 0.7.
    // With depth writes off the first quad leaves the cleared 1.0 behind, so the second passes;
    // with the test off the stored depth is not looked at.
    const Case cases[] = {
        {"nearer first hides the later one", 0.0f, 0.5f, false, D3DZB_TRUE, 1, false},
        {"equal depth still draws", 0.5f, 0.5f, false, D3DZB_TRUE, 1, true},
        {"farther first is covered", 0.7f, 0.5f, false, D3DZB_TRUE, 1, true},
        {"a depth clear forgets the first", 0.0f, 0.5f, true, D3DZB_TRUE, 1, true},
        {"without depth writes nothing is hidden", 0.0f, 0.5f, false, D3DZB_TRUE, 0, true},
        {"without depth test nothing is hidden", 0.0f, 0.5f, false, D3DZB_FALSE, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open(16, 16, 32)) << rig.failure;
        rig.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
                  D3DTA_CURRENT);
        rig.States({{D3DRENDERSTATE_ZENABLE, c.zEnable}, {D3DRENDERSTATE_ZWRITEENABLE, c.zWrite}});
        ASSERT_EQ(rig.FullQuad(0xFF00FF00, c.first), S_OK);
        // Puts 1.0 back over the first quad's depth but leaves its green, so red can show only if
        // the second quad is really drawn.
        if (c.clearBetween) ASSERT_TRUE(rig.ClearDepth());
        ASSERT_EQ(rig.FullQuad(0xFFFF0000, c.second), S_OK);
        EXPECT_TRUE(Near(rig.Pixel(8, 8), c.secondShows ? 0xFF0000 : 0x00FF00));
    }
}

TEST(GlDevice, StageSetUpsCombineTexturesDiffuseAndFactor) {
    // Background blue; texture A orange, opaque; texture B (stage 1) green
    // with alpha 0x80; vertex colour grey 0x80 with alpha 0x40.
    const std::uint32_t background = 0x0000FF;
    // The expected colours come from two fractions: 0x80 is about 0.502 and 0x40 about 0.251 of
    // full scale.
    const std::uint32_t textureA = 0xFFFF8000, textureB = 0x8000FF00, diffuse = 0x40808080;
    struct Case {
        const char* name;
        // In the order Rig::Stage takes them: colour operation and its two arguments, then the
        // same for alpha.
        std::uint32_t stage0[6];
        std::uint32_t stage1[6];
        // Whether textureA goes on stage 0 and textureB on stage 1; a stage that samples without a
        // texture gets white.
        bool textures[2];
        bool blend;  // source alpha over inverse source alpha
        std::uint32_t factor;
        std::uint32_t expected;
    };
    // A disabled stage ends the chain, so the result is what the stages before it made. When stage
    // 0 itself is off that is the diffuse colour, even if stage 1 is set up and has a texture.
    const std::uint32_t off[6] = {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE,
                                  D3DTA_CURRENT};
    // Masked: stage 1 passes on the orange and multiplies B's alpha 0.502 by A's 1.0; over blue
    // this gives 255 x 0.502 = 0x80, 128 x 0.502 = 0x40 and 255 x 0.498 = 0x7F. Factor blend:
    // alpha 0x40 takes 0.251 of green B and 0.749 of orange A, so red is 191 or 0xBF and green
    // about 64 + 96 = 160, within tolerance of 0x9F. Alpha from texture times diffuse is 1.0 x
    // 0.251, so red is 0x40, green 0x20 and blue 255 x 0.749 = 0xBF.
    const Case cases[] = {
        {"texture only",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         {off[0], off[1], off[2], off[3], off[4], off[5]}, {true, false}, false, 0, 0xFF8000},
        {"texture masked by stage 1's alpha",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT},
         {true, true}, true, 0, 0x80407F},
        {"blend of two textures by the factor's alpha",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         {D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT},
         {true, true}, false, 0x40000000, 0xBF9F00},
        {"texture times diffuse",
         {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         {off[0], off[1], off[2], off[3], off[4], off[5]}, {true, false}, false, 0, 0x804000},
        {"alpha is texture times diffuse",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         {off[0], off[1], off[2], off[3], off[4], off[5]}, {true, false}, true, 0, 0x4020BF},
        {"diffuse only",
         {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE},
         {off[0], off[1], off[2], off[3], off[4], off[5]}, {true, false}, false, 0, 0x808080},
        {"a stage without its texture reads white",
         {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         {off[0], off[1], off[2], off[3], off[4], off[5]}, {false, false}, false, 0, 0x808080},
        {"factor as an argument",
         {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE},
         {off[0], off[1], off[2], off[3], off[4], off[5]}, {false, false}, false, 0xFF123456, 0x123456},
        {"stage 0 disabled shows the diffuse colour", {off[0], off[1], off[2], off[3], off[4], off[5]},
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT},
         {true, true}, false, 0, 0x808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open(16, 16, 32)) << rig.failure;
        ASSERT_TRUE(rig.Background(background));
        rig.Stage(0, c.stage0[0], c.stage0[1], c.stage0[2], c.stage0[3], c.stage0[4], c.stage0[5]);
        rig.Stage(1, c.stage1[0], c.stage1[1], c.stage1[2], c.stage1[3], c.stage1[4], c.stage1[5]);
        if (c.textures[0]) rig.device->SetTexture(0, rig.SolidTexture(textureA));
        if (c.textures[1]) rig.device->SetTexture(1, rig.SolidTexture(textureB));
        rig.States({{D3DRENDERSTATE_TEXTUREFACTOR, c.factor}});
        // Left out elsewhere, so those cases show the stages' colour itself and their alpha has no
        // effect.
        if (c.blend)
            rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 1}, {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}});
        ASSERT_EQ(rig.FullQuad(diffuse), S_OK);
        EXPECT_TRUE(Near(rig.Pixel(8, 8), c.expected));
    }
}

TEST(GlDevice, AddressingWrapsClampsAndMirrorsWithNegativeU) {
    // A 2 x 1 texture, red on the left, blue on the right, on a 16-pixel-wide quad.
    struct Case {
        const char* name;
        std::uint32_t address;
        float u0, u1;
        std::uint32_t quarters[4];  // colour at x = 2, 6, 10, 14
    };
    const std::uint32_t r = 0xFF0000, b = 0x0000FF;
    // With u from 0 to 2, x = 10 reads u at about 1.3: wrapping takes the fraction 0.3 and finds
    // red, clamping stops at the right edge and finds blue. With u from 0 to -1, x = 2 reads about
    // -0.15, which wraps to 0.85 and blue but clamps to the left edge and red.
    const Case cases[] = {
        {"plain", D3DTADDRESS_WRAP, 0.0f, 1.0f, {r, r, b, b}},
        {"mirrored by u from 0 to -1", D3DTADDRESS_WRAP, 0.0f, -1.0f, {b, b, r, r}},
        {"wrapped twice", D3DTADDRESS_WRAP, 0.0f, 2.0f, {r, b, r, b}},
        {"clamped beyond the edge", D3DTADDRESS_CLAMP, 0.0f, 2.0f, {r, b, b, b}},
        {"clamped before the start", D3DTADDRESS_CLAMP, 0.0f, -1.0f, {r, r, r, r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open(16, 4, 32)) << rig.failure;
        Surface* texture = rig.MakeSurface(DDSCAPS_TEXTURE, 2, 1, RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0),
                                           {0xFFFF0000, 0xFF0000FF});
        ASSERT_NE(texture, nullptr);
        rig.device->SetTexture(0, texture);
        // D3DTSS_ADDRESS sets the mode for u and v together.
        rig.device->SetTextureStageState(0, D3DTSS_ADDRESS, c.address);
        ASSERT_EQ(rig.Quad(0, 0, 16, 4, 0xFFFFFFFF, 0.0f, c.u0, c.u1), S_OK);
        const std::vector<std::uint32_t> pixels = rig.Pixels();
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE(q);
            // Row 2 of a 16-pixel-wide buffer, at x = 2, 6, 10 and 14: inside each quarter and
            // away from the colour borders, which fall on multiples of 4.
            EXPECT_TRUE(Near(pixels[static_cast<std::size_t>(2 * 16 + 2 + 4 * q)], c.quarters[q]));
        }
    }
}

// Row-vector matrices written out by hand.
D3DMATRIX Translation(float x, float y, float z) {
    D3DMATRIX m = IdentityMatrix();
    // With row vectors the point is multiplied from the left, so the offset sits in the last row.
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Left-handed perspective with a 90-degree field of view both ways and
// depth 1..101: a point (x, y, z) lands at NDC (x / z, y / z).
D3DMATRIX Perspective() {
    const float zn = 1.0f, zf = 101.0f;
    D3DMATRIX m{};
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f;
    // After the division by w, depth is zf / (zf - zn) x (1 - zn / z): 0 at z = 1, 1 at z = 101,
    // and about 0.76 at z = 4.
    m.m[2][2] = zf / (zf - zn);
    // Copies z into w, and the division by w then makes far things small.
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

// Lies in the plane z = 0, so the caller has to move it in front of the eye with the world or view
// transform first. A failed ASSERT in here records the failure but returns only from this
// function, not from the test.
void Square(Rig& rig, float left, float bottom, float size, std::uint32_t color) {
    glrig::WorldVertex v[6] = {
        {left, bottom, 0, color},        {left, bottom + size, 0, color}, {left + size, bottom, 0, color},
        {left + size, bottom, 0, color}, {left, bottom + size, 0, color}, {left + size, bottom + size, 0, color},
    };
    ASSERT_EQ(rig.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_DIFFUSE, v, 6, D3DDP_WAIT), S_OK);
}

TEST(GlDevice, WorldViewProjectionPlaceGeometryWhereTheMathSays) {
    Rig rig;
    ASSERT_TRUE(rig.Open(64, 48, 32)) << rig.failure;
    rig.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, Perspective());
    // View and world each move by 2, so depth 4 comes out only if both are applied.
    rig.device->SetTransform(D3DTRANSFORMSTATE_VIEW, Translation(0, 0, 2));
    rig.device->SetTransform(D3DTRANSFORMSTATE_WORLD, Translation(0, 0, 2));
    // Takes the winding out of the question, so an empty picture would point to the matrices.
    rig.States({{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}});
    // The square x -2..0, y 0..2 at depth 4: NDC x -0.5..0, y 0..0.5, so
    // pixels x 16..32, y 12..24 of 64 x 48.
    Square(rig, -2, 0, 2, 0xFFFF0000);
    const std::vector<std::uint32_t> pixels = rig.Pixels();
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 64 + x)]; };
    // Two points just inside opposite corners fix where the square is; the four that follow lie 2
    // pixels beyond its left, right, top and bottom edges and must stay black.
    EXPECT_TRUE(Near(at(17, 13), 0xFF0000));
    EXPECT_TRUE(Near(at(31, 23), 0xFF0000));
    EXPECT_TRUE(Near(at(14, 18), 0x000000));
    EXPECT_TRUE(Near(at(34, 18), 0x000000));
    EXPECT_TRUE(Near(at(24, 10), 0x000000));
    EXPECT_TRUE(Near(at(24, 26), 0x000000));
}

TEST(GlDevice, NearerGeometryHidesFartherInEitherOrder) {
    // Far first, the green would win by drawing order alone; near first, it wins only if the depth
    // test rejects the later red.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        Rig rig;
        ASSERT_TRUE(rig.Open(64, 48, 32)) << rig.failure;
        rig.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, Perspective());
        rig.States({{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}});
        // Both cover the screen's centre: near at depth 2 (green), far at 8 (red).
        auto nearSquare = [&] {
            // At depth 2 the square reaches NDC -0.5 to 0.5, pixels 16..48 by 12..36, so it covers
            // the centre but not the corner at (2, 2).
            rig.device->SetTransform(D3DTRANSFORMSTATE_WORLD, Translation(0, 0, 2));
            Square(rig, -1, -1, 2, 0xFF00FF00);
        };
        auto farSquare = [&] {
            // At depth 8 a square from -8 to 8 fills the whole view, so red has to show wherever
            // green is absent.
            rig.device->SetTransform(D3DTRANSFORMSTATE_WORLD, Translation(0, 0, 8));
            Square(rig, -8, -8, 16, 0xFFFF0000);
        };
        if (nearFirst) {
            nearSquare();
            farSquare();
        } else {
            farSquare();
            nearSquare();
        }
        EXPECT_TRUE(Near(rig.Pixel(32, 24), 0x00FF00));
        EXPECT_TRUE(Near(rig.Pixel(2, 2), 0xFF0000));
    }
}

TEST(GlDevice, CullingDropsCounterClockwiseFacesByDefault) {
    struct Case {
        const char* name;
        // 0 can mean "leave it" because the D3DCULL values start at 1.
        std::uint32_t cull;  // 0: leave the default
        bool reversed;       // strip order turned round: counter-clockwise on screen
        bool shows;
    };
    const Case cases[] = {
        {"the scenes' order under the default", 0, false, true},
        {"reversed under the default", 0, true, false},
        {"reversed without culling", D3DCULL_NONE, true, true},
        {"the scenes' order culling clockwise", D3DCULL_CW, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open(16, 16, 32)) << rig.failure;
        if (c.cull != 0) rig.States({{D3DRENDERSTATE_CULLMODE, c.cull}});
        glrig::ColorVertex v[4] = {
            {0, 16, 0, 1, 0xFFFFFFFF}, {0, 0, 0, 1, 0xFFFFFFFF}, {16, 16, 0, 1, 0xFFFFFFFF}, {16, 0, 0, 1, 0xFFFFFFFF}};
        // Swapping within each pair starts the strip at the top left and goes down before it goes
        // right, which turns both triangles round without moving the quad.
        if (c.reversed) std::swap(v[0], v[1]), std::swap(v[2], v[3]);
        ASSERT_EQ(rig.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, glrig::kColorFvf, v, 4, D3DDP_WAIT), S_OK);
        // Nothing fills the background here, so a culled quad is recognised by the back buffer's
        // initial black.
        EXPECT_TRUE(Near(rig.Pixel(8, 8), c.shows ? 0xFFFFFF : 0x000000));
    }
}

TEST(GlDevice, DrawsWithTheSameStateBecomeOneBatch) {
    Rig rig;
    ASSERT_TRUE(rig.Open(64, 48, 32)) << rig.failure;
    rig.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, Perspective());
    rig.States({{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}});
    ASSERT_EQ(rig.device->BeginScene(), S_OK);
    rig.renderer->Flush();
    const std::uint64_t before = rig.renderer->drawCalls;
    // Eight small squares in a row, each with its own world transform.
    for (int i = 0; i < 8; ++i) {
        rig.device->SetTransform(D3DTRANSFORMSTATE_WORLD, Translation(-4.0f + static_cast<float>(i), 0, 4));
        Square(rig, 0, 0, 0.5f, 0xFFFFFF00);
    }
    // A state change starts a second batch.
    rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 1}, {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
                {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}});
    rig.device->SetTransform(D3DTRANSFORMSTATE_WORLD, Translation(0, -2, 4));
    Square(rig, 0, 0, 0.5f, 0xFF0000FF);
    ASSERT_EQ(rig.device->EndScene(), S_OK);
    // Every square is where its own transform put it: square i covers NDC
    // x (i - 4) / 4 .. (i - 3.5) / 4, i.e. pixels 8i + 0..4, rows 20..24.
    const std::vector<std::uint32_t> pixels = rig.Pixels();  // runs what the frame kept
    EXPECT_EQ(rig.renderer->drawCalls - before, 2u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(pixels[static_cast<std::size_t>(22 * 64 + 8 * i + 2)], 0xFFFF00));
        EXPECT_TRUE(Near(pixels[static_cast<std::size_t>(22 * 64 + 8 * i + 6)], 0x000000));
    }
    // The blended square: x 0..0.5 at depth 4, y -2..-1.5: pixels 32..36, rows 33..36.
    EXPECT_TRUE(Near(pixels[static_cast<std::size_t>(34 * 64 + 34)], 0x0000FF));
}

TEST(GlDevice, IndexedMeshVerticesAreWhiteWithTheirTextureCoordinates) {
    Rig rig;
    ASSERT_TRUE(rig.Open(16, 16, 32)) << rig.failure;
    // Position, normal and one coordinate pair, the layout D3DFVF_VERTEX names. It has no colour
    // field, so the white in the test's name has to come from the device.
    struct MeshVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    // A square over the whole view in clip space (identity transforms, z 0.5).
    const MeshVertex v[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1},
                             {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                             {1, -1, 0.5f, 0, 0, -1, 1, 1},
                             {1, 1, 0.5f, 0, 0, -1, 1, 0}};
    // The second triangle runs 2, 1, 3 so that it is clockwise like the first; culling is at its
    // default here and would drop it the other way round.
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    Surface* texture = rig.MakeSurface(DDSCAPS_TEXTURE, 2, 1, RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0),
                                       {0xFFFF0000, 0xFF00FF00});
    rig.device->SetTexture(0, texture);
    // Stage 0 still multiplies texture by diffuse, so the pure red and green expected below come
    // out only if the missing diffuse counts as white.
    ASSERT_EQ(rig.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 4, indices, 6, D3DDP_WAIT),
              S_OK);
    // x = 3 reads u at about 0.2, the red texel, and x = 12 about 0.8, the green one, so u has to
    // run from left to right.
    EXPECT_TRUE(Near(rig.Pixel(3, 8), 0xFF0000));
    EXPECT_TRUE(Near(rig.Pixel(12, 8), 0x00FF00));
}

}  // namespace
