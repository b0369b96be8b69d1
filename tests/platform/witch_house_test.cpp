// The witch's house as the device sees it: the cauldron that only writes
// depth and the fire around it, the swaying head and the swinging cage, the
// glowing eyes, steam and pumpkin light scrolling, the pumpkin flash, the
// flickering room light, what a quiet frame chooses, the drawing order, and
// hours of the whole scene on the fake platform.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scenes/Random.h"
#include "scenes/witch/WitchHouseScene.h"
#include "scenes/witch/WitchLayout.h"
#include "support/QuadChecks.h"
#include "support/SceneRig.h"
#include "support/StageStates.h"
#include "support/XFileFixtures.h"

namespace {

using namespace quadcheck;

// The tests recognise draws by these exact formats. XYZRHW vertices are already in screen pixels,
// so their corners can be compared with layout coordinates, while the flames' plain XYZ vertices
// still pass through the world transform.
constexpr std::uint32_t kTex1 = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr std::uint32_t kTex2 = D3DFVF_XYZRHW | D3DFVF_TEX2;
constexpr std::uint32_t kFade1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::uint32_t kFlash = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr std::uint32_t kFlame = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

const char* const kKeys[] = {"03_bg",       "03_clouds",     "03_clouds_bg",     "03_witch_head", "03_eye",
                             "03_cell",     "03_fireplace",  "03_steam",         "03_pumpkin_light",
                             "03_pumpkin_a", "03_pumpkin_flash", "03_bg_light",  "03_fire",       "bat",
                             "flash",       "witch",         "skull",            "vampire",       "mask",
                             "bat_full"};

struct WitchHouse : SceneRig {
    explicit WitchHouse(int width = 1024, int height = 768) : SceneRig(width, height) {
        for (const char* key : kKeys) Register({key});
        app->ChooseScene(Scene::WitchHouse);
        app->optClouds = 1;
    }
    HRESULT Frame(double elapsed = 20) { return SceneRig::Frame(app->SceneAs<WitchHouseScene>(), elapsed); }
    // A bowl bottom of two triangles stands in for the cauldron; the fire
    // gets it as its collider and its one emitter below it.
    void LightTheFire() {
        const std::string file = xfixture::TextFile(
            {xfixture::Mesh("boiler", {{-1, 0, -1}, {1, 0, -1}, {1, 0.5f, 1}, {-1, 0, 1}}, {{0, 1, 2, 3}})});
        app->SceneAs<WitchHouseScene>().boilerMesh = std::make_unique<CMeshObject>();
        ASSERT_EQ(app->SceneAs<WitchHouseScene>().boilerMesh->Load(reinterpret_cast<const std::uint8_t*>(file.data()),
                                        static_cast<std::uint32_t>(file.size())),
                  S_OK);
        app->SceneAs<WitchHouseScene>().SetUpFire(app->device.get(), app->textures.GetTexture("03_fire"));
    }
    std::vector<const FakeDraw*> Matching(std::uint32_t fvf) const {
        std::vector<const FakeDraw*> found;
        for (const FakeDraw& d : Draws())
            if (d.fvf == fvf) found.push_back(&d);
        return found;
    }
};

Corner Turned(Corner p, Corner pivot, double angle) {
    // The usual rotation about a pivot, but with y growing downwards, so a positive angle turns
    // clockwise on the screen and a negative one anticlockwise.
    const double dx = p.x - pivot.x, dy = p.y - pivot.y;
    return {static_cast<float>(pivot.x + std::cos(angle) * dx - std::sin(angle) * dy),
            static_cast<float>(pivot.y + std::sin(angle) * dx + std::cos(angle) * dy)};
}

// The rectangle's corners in strip order, each turned about the pivot.
void ExpectSwung(const FakeDraw& d, const Box& b, Corner pivot, double angle) {
    // Strip order is bottom-left, top-left, bottom-right, top-right. The other tests index
    // positions and texCoords the same way: 1 is the top-left corner and 2 the bottom-right.
    const Corner corners[4] = {Turned({b.left, b.bottom}, pivot, angle), Turned({b.left, b.top}, pivot, angle),
                              Turned({b.right, b.bottom}, pivot, angle), Turned({b.right, b.top}, pivot, angle)};
    ExpectCorners(d, corners, 2e-3f);
}

// Scroll offsets are seen through wrapped addressing: only the fraction counts.
void ExpectSameFraction(double actual, double expected) {
    // fmod keeps the sign of its first argument, so a negative gap is moved up into 0 to 1. Taking
    // the shorter way round then makes 0.99999 and 0 only 0.00001 apart, where a plain difference
    // would fail at the wrap.
    double gap = std::fmod(actual - expected, 1.0);
    if (gap < 0) gap += 1;
    EXPECT_LT(std::min(gap, 1 - gap), 1e-4) << actual << " against " << expected;
}

TEST(WitchHouseScene, CauldronWritesOnlyDepthAndTheFireBurnsAroundIt) {
    for (const bool fire : {true, false}) {
        SCOPED_TRACE(fire ? "with the fire" : "without a fire");
        WitchHouse g;
        if (fire) g.LightTheFire();
        else {
            const std::string file = xfixture::TextFile({xfixture::Mesh("boiler", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                                        {{0, 1, 2}})});
            g.app->SceneAs<WitchHouseScene>().boilerMesh = std::make_unique<CMeshObject>();
            ASSERT_EQ(g.app->SceneAs<WitchHouseScene>().boilerMesh->Load(reinterpret_cast<const std::uint8_t*>(file.data()),
                                              static_cast<std::uint32_t>(file.size())),
                      S_OK);
        }
        // Left over from the camera or an earlier frame.
        D3DMATRIX scale{};
        for (int i = 0; i < 3; ++i) scale.m[i][i] = 3;
        scale.m[3][3] = 1;
        g.app->device->SetTransform(D3DTRANSFORMSTATE_WORLD, scale);
        ASSERT_EQ(g.Frame(100), S_OK);

        std::vector<const FakeDraw*> cauldron;
        for (const FakeDraw& d : g.Draws())
            if (d.fvf & D3DFVF_NORMAL) cauldron.push_back(&d);
        ASSERT_FALSE(cauldron.empty());
        for (const FakeDraw* d : cauldron) {
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ZERO);
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_ZENABLE), D3DZB_TRUE);
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
            const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-2.2f, -0.2f, 10, 1}};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(d->world.m[r][c], expected[r][c]);
            EXPECT_LT(g.IndexOf(d), static_cast<int>(cauldron.size())) << "the cauldron comes first";
        }
        const FakeDraw* head = g.Only("03_witch_head");
        ASSERT_NE(head, nullptr);
        const std::vector<const FakeDraw*> flames = g.Matching(kFlame);
        if (fire) {
            ASSERT_FALSE(flames.empty());
            for (const FakeDraw* d : flames) {
                EXPECT_EQ(d->textures[0], g.app->textures.GetTexture("03_fire"));
                EXPECT_GT(g.IndexOf(d), g.IndexOf(cauldron.back()));
                EXPECT_LT(g.IndexOf(d), g.IndexOf(g.Only("03_clouds")));
            }
            // A 100 ms frame is a tenth of a second of fire.
            EXPECT_NEAR(g.app->SceneAs<WitchHouseScene>().particles.emitters.at(0).elapsed, 0.1f, 1e-5f);
            // The layers after the fire blend again.
            EXPECT_EQ(head->RenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
        } else {
            EXPECT_TRUE(flames.empty());
            // Nothing after the cauldron touched the world transform: it was
            // put back to identity.
            const D3DMATRIX& world = g.fake.display.state.transforms[D3DTRANSFORMSTATE_WORLD];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_EQ(world.m[r][c], r == c ? 1.0f : 0.0f);
        }
        EXPECT_EQ(head->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
        EXPECT_EQ(head->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    }
}

TEST(WitchHouseScene, EyesGlowInTheLastTwoSecondsOfTheWitchCycle) {
    struct Case {
        double fraction;
        bool drawn;
        std::uint32_t alpha;
    };
    const Case cases[] = {
        {0.0, false, 0}, {0.5, false, 0}, {0.8, false, 0}, {0.85, true, 63},
        {0.9, true, 127}, {0.95, true, 63}, {1.0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        WitchHouse g;
        g.app->SceneAs<WitchHouseScene>().eyePair = 2;
        g.SetEvent(WitchCycle, 10000, 10000 * c.fraction);
        SeedRandom(1);
        ASSERT_EQ(g.Frame(), S_OK);
        const std::vector<const FakeDraw*> eyes = g.DrawsWith("03_eye");
        ASSERT_EQ(eyes.size(), c.drawn ? 2u : 0u);
        for (const FakeDraw* d : eyes) {
            ExpectColor(*d, c.alpha << 24);
            EXPECT_EQ(d->fvf, kFade1);
            ExpectStages(*d, {
                {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
            });
        }
        // While they glow the pair stays; outside the glow it is drawn again.
        if (c.drawn) EXPECT_EQ(g.app->SceneAs<WitchHouseScene>().eyePair, 2);
        else EXPECT_EQ(g.app->SceneAs<WitchHouseScene>().eyePair, Lcg(1).Next() % 4);
    }
}

TEST(WitchHouseScene, EyePairsSitWhereTheTableSays) {
    struct Case {
        std::int32_t row;
        int width;
    };
    const Case cases[] = {{0, 1024}, {1, 1024}, {2, 1024}, {3, 1024}, {3, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SCOPED_TRACE(c.width);
        WitchHouse g(c.width, c.width * 3 / 4);
        const float u = c.width / 1024.0f;
        g.app->SceneAs<WitchHouseScene>().eyePair = c.row;
        g.SetEvent(WitchCycle, 10000, 9000);
        ASSERT_EQ(g.Frame(), S_OK);
        const std::vector<const FakeDraw*> eyes = g.DrawsWith("03_eye");
        ASSERT_EQ(eyes.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const witchlayout::Point e = witchlayout::kEyePairs[c.row][i];
            ExpectQuad(*eyes[i], {(e.x - 20) * u, (e.y - 15) * u, (e.x + 20) * u, (e.y + 15) * u});
        }
    }
}

TEST(WitchHouseScene, HeadSwaysAndCageSwingsAboutTheirPivots) {
    const double times[] = {0, 523.5987755982989, 1000, 1570.7963267948965, 3141.5926535897932, 77777.7};
    for (const int width : {1024, 800}) {
        WitchHouse g(width, width * 3 / 4);
        const float u = width / 1024.0f;
        for (const double t : times) {
            SCOPED_TRACE(t);
            SCOPED_TRACE(width);
            g.app->timeNow = t;
            ASSERT_EQ(g.Frame(0), S_OK);

            const double sway = -0.0375 * std::sin(0.0005 * t) * std::sin(0.005 * t);
            ASSERT_LE(std::fabs(sway), 0.0375);
            const FakeDraw* head = g.Only("03_witch_head");
            ASSERT_NE(head, nullptr);
            ExpectSwung(*head, {470 * u, 341 * u, 598 * u, 469 * u}, {564 * u, 448 * u}, sway);
            ExpectCoords(*head, 0, 0, 1, 0, 1);
            EXPECT_EQ(head->fvf, kTex1);
            ExpectStages(*head, {
                {0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP},
                {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
            });

            const double swing = -0.15 * std::sin(0.003 * t);
            const FakeDraw* cage = g.Only("03_cell");
            ASSERT_NE(cage, nullptr);
            ExpectSwung(*cage, {281 * u, 246 * u, 345 * u, 342 * u}, {306 * u, 246 * u}, swing);
            ExpectCoords(*cage, 0, 0, -1, 0, 1);  // mirrored
            ExpectStages(*cage, {
                {0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
                {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
            });

            const FakeDraw* fireplace = g.Only("03_fireplace");
            ASSERT_NE(fireplace, nullptr);
            const Box& f = witchlayout::kFireplace;
            ExpectQuad(*fireplace, {f.left * u, f.top * u, f.right * u, f.bottom * u});
        }
    }
    // A quarter of a swing in, the cage hangs 0.15 radians anticlockwise on
    // the screen: its bottom-right corner has swung right and up.
    WitchHouse g;
    g.app->timeNow = 523.5987755982989;
    ASSERT_EQ(g.Frame(0), S_OK);
    const FakeDraw* cage = g.Only("03_cell");
    ASSERT_NE(cage, nullptr);
    EXPECT_NEAR(cage->positions[2][0], 358.908f, 1e-3);
    EXPECT_NEAR(cage->positions[2][1], 335.094f, 1e-3);
}

TEST(WitchHouseScene, SteamAndPumpkinLightScrollWithTheFrameTime) {
    WitchHouse g;
    for (int frame = 1; frame <= 9; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(g.Frame(500), S_OK);
        const double steamV = 0.25 * frame, lightV = 0.125 * frame;

        const FakeDraw* steam = g.Only("03_steam");
        ASSERT_NE(steam, nullptr);
        ExpectQuad(*steam, witchlayout::kSteam);
        ExpectSameFraction(steam->texCoords[1][1], steamV);  // top edge
        EXPECT_NEAR(steam->texCoords[0][1] - steam->texCoords[1][1], 1.0, 1e-5);
        EXPECT_EQ(steam->texCoords[0][0], 0.0f);
        EXPECT_EQ(steam->texCoords[2][0], 1.0f);
        // Fading out upwards.
        EXPECT_EQ(steam->colors, (std::vector<std::uint32_t>{0x80FFFFFFu, 0x00FFFFFFu, 0x80FFFFFFu, 0x00FFFFFFu}));
        ExpectStages(*steam, {
            {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
            {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
            {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        });

        const std::vector<const FakeDraw*> lights = g.DrawsWith("03_pumpkin_light");
        ASSERT_EQ(lights.size(), 3u);
        for (const FakeDraw* d : lights) {
            ExpectSameFraction(d->texCoords[1][1], lightV);
            EXPECT_NEAR(d->texCoords[0][1] - d->texCoords[1][1], 0.25, 1e-5);
            EXPECT_EQ(d->texCoords[0][0], 0.0f);
            EXPECT_EQ(d->texCoords[2][0], 0.25f);
            ExpectCoords(*d, 1, 0, 1, 0, 1);
        }
    }
    // However long the house has run, the offsets stay where a float still
    // resolves a frame's step.
    EXPECT_GE(g.app->SceneAs<WitchHouseScene>().steamScroll, 0.0f);
    EXPECT_LT(g.app->SceneAs<WitchHouseScene>().steamScroll, 1.0f);
    EXPECT_LT(g.app->SceneAs<WitchHouseScene>().pumpkinLightScroll, 1.0f);
}

TEST(WitchHouseScene, PumpkinLightsAreGivenCornerByCorner) {
    // The second and third quads are not rectangles: their right edges lie two units higher than
    // their left ones. A check by box would miss that, so all four corners are given in strip
    // order.
    const Corner quads[3][4] = {
        {{158, 617}, {158, 554}, {221, 617}, {221, 554}},
        {{835, 546}, {835, 499}, {884, 544}, {884, 497}},
        {{758, 347}, {758, 300}, {807, 345}, {807, 298}},
    };
    for (const int width : {1024, 800}) {
        SCOPED_TRACE(width);
        WitchHouse g(width, width * 3 / 4);
        const float u = width / 1024.0f;
        ASSERT_EQ(g.Frame(), S_OK);
        const std::vector<const FakeDraw*> lights = g.DrawsWith("03_pumpkin_light");
        ASSERT_EQ(lights.size(), 3u);
        // The draws are matched to the table by position, so the scene must draw the three
        // pumpkins in this order.
        for (int q = 0; q < 3; ++q) {
            SCOPED_TRACE(q);
            const FakeDraw& d = *lights[q];
            Corner scaled[4];
            for (int i = 0; i < 4; ++i) scaled[i] = {quads[q][i].x * u, quads[q][i].y * u};
            ExpectCorners(d, scaled);
            EXPECT_EQ(d.fvf, kTex2);
            EXPECT_EQ(d.textures[1], g.app->textures.GetTexture("03_pumpkin_a"));
            EXPECT_EQ(d.RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
            // A destination factor of one makes the light add to what is behind it. The stages
            // below pass the first texture's colour through and take the alpha from the second, so
            // the light shows only inside the mask.
            EXPECT_EQ(d.RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
            ExpectStages(d, {
                {0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
                {1, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
                {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                {1, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
                {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
            });
        }
    }
}

TEST(WitchHouseScene, PumpkinFlashLightsTheChosenPumpkinAndFades) {
    struct Case {
        std::int32_t choice;
        double fraction;
        Box box;
        std::uint32_t alpha;
    };
    const Case cases[] = {
        {0, 0.25, witchlayout::kPumpkinFlashes[0], 191},
        {1, 0.5, witchlayout::kPumpkinFlashes[1], 127},
        {2, 0.75, witchlayout::kPumpkinFlashes[2], 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        WitchHouse g;
        g.app->SceneAs<WitchHouseScene>().flashChoice = c.choice;
        g.SetEvent(Apparition, 1000, 1000 * c.fraction);
        ASSERT_EQ(g.Frame(), S_OK);
        const FakeDraw* d = g.Only("03_pumpkin_flash");
        ASSERT_NE(d, nullptr);
        ExpectQuad(*d, c.box);
        ExpectColor(*d, c.alpha << 24);
        EXPECT_EQ(d->fvf, kFade1);
        ExpectStages(*d, {
            {0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
            {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
            {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        });
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
        EXPECT_EQ(g.app->SceneAs<WitchHouseScene>().flashChoice, c.choice);
    }
}

TEST(WitchHouseScene, RoomLightNeverStraysMoreThanThreeUnits) {
    for (const int width : {1024, 640}) {
        SCOPED_TRACE(width);
        WitchHouse g(width, width * 3 / 4);
        const double u = width / 1024.0;
        double farthest = 0;
        for (int frame = 0; frame < 1500; ++frame) {
            // The first frame shows time zero, and the 1499 after it cover about 62 seconds.
            ASSERT_EQ(g.Frame(frame == 0 ? 0 : 41.3), S_OK);
            const FakeDraw* d = g.Only("03_bg_light");
            ASSERT_NE(d, nullptr);
            // Corner 1 is the top-left. Dividing by the scale brings it back to the 1024 layout,
            // so one set of limits serves both widths.
            const double left = d->positions[1][0] / u, top = d->positions[1][1] / u;
            // The limit is a radius about the resting point (205, 222): three units on both axes
            // at once would be 4.24 away and fail.
            const double distance = std::hypot(left - 205, top - 222);
            ASSERT_LE(distance, 3 + 1e-3) << "at " << g.app->timeNow;
            farthest = std::max(farthest, distance);
            // The size stays 567 by 421, so the picture is moved as a whole and not stretched.
            ASSERT_NEAR((d->positions[2][0] - d->positions[1][0]) / u, 567, 1e-3);
            ASSERT_NEAR((d->positions[0][1] - d->positions[1][1]) / u, 421, 1e-3);
            ASSERT_EQ(d->fvf, kTex1);
            ASSERT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
            ASSERT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
            ASSERT_EQ(d->StageState(0, D3DTSS_COLOROP), D3DTOP_SELECTARG1);
            ASSERT_EQ(d->StageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
        }
        // Without this lower bound a light that never moved would pass the test.
        EXPECT_GT(farthest, 2.9) << "the light flickers all the way out";
    }
}

TEST(WitchHouseScene, QuietFrameChoosesEyesFlashAndBolt) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 31337u}) {
        SCOPED_TRACE(seed);
        WitchHouse g(800, 600);
        SeedRandom(seed);
        ASSERT_EQ(g.Frame(), S_OK);
        Lcg lcg(seed);
        std::vector<int> r(4);
        for (int& v : r) v = lcg.Next();
        const WitchHouseScene& s = g.app->SceneAs<WitchHouseScene>();
        EXPECT_EQ(s.eyePair, r[0] % 4);
        EXPECT_EQ(s.flashChoice, r[1] % 3);
        EXPECT_FLOAT_EQ(s.bolt.x, static_cast<float>((r[2] % 600 + 200) * 800 / 1024.0));
        EXPECT_EQ(s.bolt.mirror, r[3] % 2 == 1 ? 1.0f : -1.0f);
        EXPECT_EQ(Rand(), lcg.Next()) << "four draws, no more";
        for (const char* key : {"03_eye", "03_pumpkin_flash", "flash"}) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(g.DrawsWith(key).empty());
        }
    }
}

TEST(WitchHouseScene, EverythingAtOnceIsDrawnInTheFrameOrder) {
    WitchHouse g;
    g.app->exitSound = 0;
    // The last argument is the time already run, and each event is put at a moment when its layer
    // shows: the eyes at the peak of their glow, the pumpkin flash halfway through its fade.
    g.SetEvent(WitchCycle, 10000, 9000);
    g.SetEvent(Apparition, 1000, 500);
    g.SetEvent(ThunderCycle, 16000, 50);
    g.SetEvent(ExitInput, 500, 250);
    g.SetEvent(ExitFade, 2500, 100);
    ASSERT_EQ(g.Frame(), S_OK);
    const char* const order[] = {"03_clouds",        "03_witch_head",    "03_eye",  "03_cell",
                                 "03_fireplace",     "03_steam",         "03_pumpkin_light",
                                 "03_pumpkin_flash", "03_bg_light",      "flash",   "witch"};
    int previous = -1;
    for (const char* key : order) {
        SCOPED_TRACE(key);
        const std::vector<const FakeDraw*> found = g.DrawsWith(key);
        ASSERT_FALSE(found.empty());
        // A layer's first draw must follow the last draw of the layer before it, so layers with
        // several draws, such as the eyes and the pumpkin lights, may not be mixed with their
        // neighbours.
        EXPECT_GT(g.IndexOf(found.front()), previous);
        previous = g.IndexOf(found.back());
        for (const FakeDraw* d : found) EXPECT_TRUE(d->inScene);
    }
    const FakeDraw* clouds = g.Only("03_clouds");
    ASSERT_NE(clouds, nullptr);
    ExpectQuad(*clouds, {0, 0, 1024, 512});
    // One frame of 20 ms has moved the clouds by 0.0004 of the texture, and both edges move
    // together.
    ExpectCoords(*clouds, 0, 0.00040f, 1.00040f, 0.33f, 1.33f);
    EXPECT_EQ(clouds->textures[1], g.app->textures.GetTexture("03_clouds_bg"));
    EXPECT_EQ(clouds->StageState(1, D3DTSS_ALPHAOP), D3DTOP_MODULATE);
    // Then the screen flash and, last of all, the exit fade.
    const std::vector<FakeDraw>& draws = g.Draws();
    // If the witch's last draw has index n, a total of n + 3 leaves room for exactly two more, at
    // n + 1 and n + 2. An extra or missing overlay fails here before the indexing below can go
    // wrong.
    ASSERT_EQ(static_cast<int>(draws.size()), previous + 3);
    EXPECT_EQ(draws[previous + 1].RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_DESTCOLOR);
    // The exit fade has a colour but no texture coordinates, which tells it from the textured
    // layers.
    EXPECT_EQ(draws[previous + 2].fvf, kFlash);
    EXPECT_EQ(draws[previous + 2].RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(g.fake.log.Count("EndScene"), 1);

    // Clouds off: the band goes, the fire and the layers stay.
    g.app->optClouds = 0;
    ASSERT_EQ(g.Frame(), S_OK);
    EXPECT_TRUE(g.DrawsWith("03_clouds").empty());
    EXPECT_EQ(g.DrawsWith("03_witch_head").size(), 1u);
}

TEST(WitchHouseSoak, HoursOfTheWholeSceneKeepFireEventsAndMemoryFlat) {
    // Simulated time in frames of many lengths, from a display's sixtieth to
    // stalls of seconds. The fire burns in every frame but goes to the device,
    // like the rain, only in every sixteenth: each is hundreds of draws a
    // frame, and their drawing has tests of its own.
    constexpr double kHours = 2;
    const double lengths[] = {16, 33, 16, 250, 16, 1000, 16, 3000, 16, 50, 16, 700};
    constexpr int kFireEvery = 16;

    WitchHouse g;
    g.LightTheFire();
    if (HasFatalFailure()) return;
    Device3D* const device = g.app->SceneAs<WitchHouseScene>().particles.device;
    g.app->rain = std::make_unique<CRainBox>(200, 0.02f, 0.0f, 10.0f, 20.0f, 20.0f, 10.0f, -10.0f);
    SeedRandom(4242);
    // The cycles start-up schedules for this scene.
    for (const std::int32_t id : {ThunderCycle, AnimalCall, Wind, WitchCycle}) g.app->Schedule(id, 0);

    std::size_t fewest = SIZE_MAX, most = 0, capacity = 0, eventCapacity = 0, layerDraws = 0;
    int glows = 0, flashes = 0, bolts = 0;
    double simulated = 0, nextCheck = 600000;
    for (int frame = 0; simulated < kHours * 3600000; ++frame) {
        const double elapsed = lengths[frame % 12];
        const bool fireShown = frame % kFireEvery == 0;
        g.app->SceneAs<WitchHouseScene>().particles.device = fireShown ? device : nullptr;
        g.app->optRain = fireShown ? 1 : 0;
        g.app->Update(elapsed);
        ASSERT_EQ(g.Frame(elapsed), S_OK);
        simulated += elapsed;

        const std::size_t flames = g.Matching(kFlame).size();
        ASSERT_EQ(flames, fireShown ? g.app->SceneAs<WitchHouseScene>().particles.particles.size() : 0u);
        // Everything but the flames and the rain: the same handful of layers
        // every frame, give or take the timed ones.
        const std::size_t layers = g.Draws().size() - flames - g.Matching(D3DFVF_XYZ | D3DFVF_DIFFUSE).size();
        if (layerDraws == 0) layerDraws = layers;
        ASSERT_LE(layers, layerDraws + 6) << "frame " << frame;
        glows += g.DrawsWith("03_eye").empty() ? 0 : 1;
        flashes += g.DrawsWith("03_pumpkin_flash").empty() ? 0 : 1;
        bolts += g.DrawsWith("flash").empty() ? 0 : 1;
        if (simulated < nextCheck) continue;

        SCOPED_TRACE(simulated / 60000);
        nextCheck += 600000;
        const CParticleSystem& fire = g.app->SceneAs<WitchHouseScene>().particles;
        fewest = std::min(fewest, fire.particles.size());
        most = std::max(most, fire.particles.size());
        if (capacity == 0) {
            capacity = fire.particles.capacity();
            eventCapacity = g.app->events.capacity();
        }
        ASSERT_LE(fire.particles.capacity(), capacity) << "the flame list grew";
        ASSERT_EQ(fire.emitters.size(), 1u);
        ASSERT_EQ(fire.colliders.size(), 1u);
        ASSERT_LE(g.app->events.size(), 10u);
        ASSERT_LE(g.app->events.capacity(), eventCapacity) << "the event list grew";
        ASSERT_GE(g.app->Remaining(WitchCycle), 0);
        ASSERT_GE(g.app->Remaining(ThunderCycle), 0);
        const WitchHouseScene& s = g.app->SceneAs<WitchHouseScene>();
        ASSERT_TRUE(s.steamScroll >= 0 && s.steamScroll < 1) << s.steamScroll;
        ASSERT_TRUE(s.pumpkinLightScroll >= 0 && s.pumpkinLightScroll < 1) << s.pumpkinLightScroll;
        ASSERT_TRUE(s.eyePair >= 0 && s.eyePair < 4);
        ASSERT_TRUE(s.flashChoice >= 0 && s.flashChoice < 3);
        ASSERT_EQ(g.app->rain->drops.size(), 200u);
    }
    EXPECT_GE(fewest, 300u) << "the fire went out";
    EXPECT_LE(most, 900u);
    // The scene's timed effects kept coming.
    EXPECT_GT(glows, 10);
    EXPECT_GT(flashes, 10);
    EXPECT_GT(bolts, 0);
    RecordProperty("fewest", static_cast<int>(fewest));
    RecordProperty("most", static_cast<int>(most));
    RecordProperty("glows", glows);
    RecordProperty("flashes", flashes);
    RecordProperty("bolts", bolts);
}

}  // namespace

namespace {

// The wide room's pumpkins and dark corners: only where the picture shows
// them, and at their layout places.
TEST(WitchHouseScene, TheWideRoomsPumpkinsAndCornersOnlyWhereThePictureShowsThem) {
    struct Case {
        const char* name;
        int width;
        std::size_t pumpkins;
        std::int32_t eyePairs;
    };
    const Case cases[] = {
        {"4:3", 1024, 3, 4},
        {"16:9: none of the sides' yet", 1366, 3, 4},
        {"the chest's pumpkin shows from 243 columns beside, the barrel's from 248", 1024 + 2 * 245, 4, 4},
        {"the widest: all of them", 1888, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WitchHouse g(c.width, 768);
        ASSERT_EQ(g.Frame(), S_OK);
        const std::vector<const FakeDraw*> lights = g.DrawsWith("03_pumpkin_light");
        ASSERT_EQ(lights.size(), c.pumpkins);
        const CanvasMap m(c.width, 768);
        for (std::size_t i = 0; i < lights.size(); ++i) {
            EXPECT_NEAR(lights[i]->positions[0][0], m.X(witchlayout::kPumpkinLights[i][0].x), 1e-3) << i;
            EXPECT_NEAR(lights[i]->positions[0][1], m.Y(witchlayout::kPumpkinLights[i][0].y), 1e-3) << i;
        }
        // Chosen outside the glow, over many frames every shown pair comes up, no other.
        std::set<std::int32_t> chosen;
        for (int frame = 0; frame < 200; ++frame) {
            ASSERT_EQ(g.Frame(), S_OK);
            chosen.insert(g.app->SceneAs<WitchHouseScene>().eyePair);
        }
        EXPECT_EQ(static_cast<std::int32_t>(chosen.size()), c.eyePairs);
        EXPECT_EQ(*chosen.rbegin(), c.eyePairs - 1);
    }
}

}  // namespace
