// The rain: where drops start, how they fall and come back, what a frame of
// rain sends to the device, and the block the scenes wrap around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "scenes/shared/RainBox.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "support/Lcg.h"
#include "support/FakeDevice.h"

namespace {

// The expected coordinate for one random draw. The remainder picks one of 1000 equal steps from
// the low edge, so the high edge is never reached: a draw of 1250 with centre 10 and extent 20
// gives 250 * 0.02 + 10 - 10 = 5.
double Across(int r, double center, double extent) { return (r % 1000) * extent * 0.001 + center - extent * 0.5; }

// The fields stand in the order of the box constructor's last six arguments. The shapes below are
// filled in by position, so moving a field would silently change them.
struct BoxShape {
    float centerX, centerZ, width, depth, top, bottom;
};
// Spans x from -10 to 10, z from 0 to 20 and y from -10 to 10.
constexpr BoxShape kSaverBox{0, 10, 20, 20, 10, -10};

// The speed is in units per millisecond: at 0.02 a frame of 100 ms lowers a drop by 2 units.
CRainBox MakeBox(int drops, const BoxShape& s = kSaverBox, float speed = 0.02f) {
    return CRainBox(drops, speed, s.centerX, s.centerZ, s.width, s.depth, s.top, s.bottom);
}

// A second generator with the same seed walks beside the box's own draws. Each expected value
// takes the next number, so a changed order of x, z and y, or one draw too many, puts every later
// value out of step.
TEST(RainBox, ConstructionDrawsXThenZThenYForEachDrop) {
    struct Case {
        const char* name;
        std::uint32_t seed;
        int drops;
        BoxShape shape;
    };
    const Case cases[] = {
        {"the saver's box", 4242, 200, kSaverBox},
        {"seed 0", 0, 200, kSaverBox},
        // Every extent and centre different, so a swapped axis shows.
        {"lopsided box", 0xDEADBEEF, 30, {3, -5, 4, 8, 2, -6}},
        {"no drops", 7, 0, kSaverBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor draws from the shared generator, so the seed has to be set before the
        // box is made.
        SeedRandom(c.seed);
        const CRainBox box = MakeBox(c.drops, c.shape);
        Lcg lcg(c.seed);
        ASSERT_EQ(box.drops.size(), static_cast<std::size_t>(c.drops));
        for (const CRainBox::Drop& d : box.drops) {
            const double x = Across(lcg.Next(), c.shape.centerX, c.shape.width);
            const double z = Across(lcg.Next(), c.shape.centerZ, c.shape.depth);
            // Height is counted up from the bottom: in the saver's box a remainder of 500 gives
            // -10 + 500 * 20 * 0.001 = 0.
            const double y = c.shape.bottom + (lcg.Next() % 1000) * (c.shape.top - c.shape.bottom) * 0.001;
            EXPECT_FLOAT_EQ(d.x, static_cast<float>(x));
            EXPECT_FLOAT_EQ(d.z, static_cast<float>(z));
            EXPECT_FLOAT_EQ(d.y, static_cast<float>(y));
            // Low edges included, high edges never reached.
            EXPECT_GE(d.x, c.shape.centerX - c.shape.width / 2);
            EXPECT_LT(d.x, c.shape.centerX + c.shape.width / 2);
            EXPECT_GE(d.y, c.shape.bottom);
            EXPECT_LT(d.y, c.shape.top);
        }
        EXPECT_EQ(Rand(), lcg.Next()) << "three draws per drop, no more";
    }
}

// A drop that falls below the bottom comes back as far under the top as it had passed the bottom.
// From -9.99, 10 ms of fall lead to -10.19, which is 0.19 too far, so the drop ends at 9.81. Only
// a y truly below the bottom counts; -10 itself stays.
TEST(RainBox, UpdateFallsAndRespawnsAtTheTopWithTheOvershoot) {
    struct Case {
        const char* name;
        std::vector<float> startY;
        double elapsed;
        std::vector<float> endY;
        std::vector<bool> respawns;
    };
    const Case cases[] = {
        {"falls inside the box", {5.0f}, 100, {3.0f}, {false}},
        {"elapsed 0 moves nothing", {-10.0f, 9.99f}, 0, {-10.0f, 9.99f}, {false, false}},
        {"landing exactly on the bottom stays", {-9.0f}, 50, {-10.0f}, {false}},
        {"just past the bottom", {-9.99f}, 10, {9.81f}, {true}},
        // 40 units of fall: one respawn per update, still below the bottom.
        {"long frame", {5.0f}, 2000, {-15.0f}, {true}},
        {"the second of two drops respawns", {0.0f, -9.5f}, 30, {-0.6f, 9.9f}, {false, true}},
        {"both drops respawn, in order", {-9.9f, -9.7f}, 20, {9.7f, 9.9f}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRainBox box = MakeBox(static_cast<int>(c.startY.size()));
        // Far outside the box, so any new placement shows.
        for (std::size_t i = 0; i < c.startY.size(); ++i) box.drops[i] = {100.0f + i, c.startY[i], -100.0f - i};
        // Seeded only now because making the box has already used three draws per drop. The next
        // numbers then belong to Update alone.
        SeedRandom(99);
        Lcg lcg(99);
        box.Update(c.elapsed);
        // Goes through the drops in their stored order and takes numbers only for those that
        // respawn. With both respawning, a swapped order would give each the other's place.
        for (std::size_t i = 0; i < c.startY.size(); ++i) {
            SCOPED_TRACE(i);
            const CRainBox::Drop& d = box.drops[i];
            EXPECT_NEAR(d.y, c.endY[i], 1e-4);
            if (c.respawns[i]) {
                EXPECT_FLOAT_EQ(d.x, static_cast<float>(Across(lcg.Next(), 0, 20)));
                EXPECT_FLOAT_EQ(d.z, static_cast<float>(Across(lcg.Next(), 10, 20)));
            } else {
                EXPECT_EQ(d.x, 100.0f + i);
                EXPECT_EQ(d.z, -100.0f - i);
            }
        }
        EXPECT_EQ(Rand(), lcg.Next()) << "two draws per respawn, none otherwise";
    }
}

// The first update falls 40 units, from 5 to -35, and the single respawn puts the drop at 10 - 25
// = -15. An update with no elapsed time adds no fall but still checks the bottom, so it lifts the
// drop once more.
TEST(RainBox, ADropLeftBelowTheBottomRespawnsAgainOnTheNextUpdate) {
    CRainBox box = MakeBox(1);
    box.drops[0] = {0, 5.0f, 10};
    box.Update(2000);
    ASSERT_NEAR(box.drops[0].y, -15.0f, 1e-4);
    box.Update(0);
    EXPECT_NEAR(box.drops[0].y, 5.0f, 1e-4);  // top - (bottom - (-15))
}

// A rain vertex's corner offsets from its drop, in drawing order.
constexpr float kCorners[6][3] = {{-0.02f, 0, 0}, {0.02f, 0, 0}, {0, 1, 0}, {0, 0, -0.02f}, {0, 0, 0.02f}, {0, 1, 0}};

TEST(RainBox, AWiderViewWidensTheBoxAndKeepsItsDensity) {
    struct Case {
        const char* name;
        double across;
        float width;
        std::size_t drops;
        int draws;  // the generator's draws the widening made
    };
    const Case cases[] = {
        {"4:3: nothing moves, nothing is drawn", 1.0, 20, 200, 0},
        {"narrower is taken as 4:3", 0.8, 20, 200, 0},
        {"twice as wide: twice the drops", 2.0, 40, 400, 600},
        {"16:9", 1333.0 / 1024, 26.035156f, 260, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(11);
        CRainBox box = MakeBox(200);
        const std::vector<CRainBox::Drop> before = box.drops;
        SeedRandom(99);
        box.Widen(c.across);
        Lcg after(99);
        for (int i = 0; i < c.draws; ++i) after.Next();
        EXPECT_EQ(Rand(), static_cast<int>(after.Next())) << "draws made";
        EXPECT_FLOAT_EQ(box.width, c.width);
        ASSERT_EQ(box.drops.size(), c.drops);
        for (std::size_t i = 0; i < box.drops.size(); ++i) {
            const CRainBox::Drop& d = box.drops[i];
            EXPECT_GE(d.x, box.centerX - box.width / 2);
            EXPECT_LT(d.x, box.centerX + box.width / 2);
            if (i >= before.size()) continue;
            // The drops there were spread with the box, at their heights.
            EXPECT_FLOAT_EQ(d.x, box.centerX + (before[i].x - box.centerX) * (c.width / 20));
            EXPECT_EQ(d.y, before[i].y);
            EXPECT_EQ(d.z, before[i].z);
        }
    }
    // Widening twice to the same view is widening once.
    CRainBox box = MakeBox(200);
    box.Widen(2.0);
    const std::vector<CRainBox::Drop> once = box.drops;
    box.Widen(2.0);
    EXPECT_EQ(box.drops.size(), once.size());
    EXPECT_EQ(box.drops.front().x, once.front().x);
}

TEST(RainBox, DrawSendsOneCrossedStreakPerDropWithItsStates) {
    FakeDevice rig;
    // States that the rain must override, unlike a fresh device's.
    rig.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    rig.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    rig.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    rig.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    rig.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rig.device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    rig.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    rig.device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Drops the calls made by the set-up above, so that only what Draw sends is counted.
    rig.fake.log.Clear();

    CRainBox box = MakeBox(3);
    box.drops = {{1.5f, -2.0f, 7.0f}, {-10.0f, 9.0f, 0.0f}, {0.25f, 0.5f, 19.98f}};
    box.Draw(*rig.device);

    const std::vector<FakeDraw>& draws = rig.fake.display.state.draws;
    ASSERT_EQ(draws.size(), box.drops.size());
    EXPECT_EQ(rig.fake.log.Matching("DrawPrimitive"), std::vector<std::string>(3, "DrawPrimitive 4 0x42 6 1"));
    // The space at the end keeps the many SetTextureStageState calls out of this count.
    EXPECT_EQ(rig.fake.log.Count("SetTexture "), 0);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        const FakeDraw& draw = draws[i];
        const CRainBox::Drop& d = box.drops[i];
        EXPECT_EQ(draw.primitive, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draw.fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(draw.positions.size(), 6u);
        for (int v = 0; v < 6; ++v) {
            // The six corners form two upright triangles, one along x and one along z, each 0.04
            // wide and 1 high. They share their tip, so a streak can be seen from every side. The
            // drop's own position is the middle of the base.
            EXPECT_FLOAT_EQ(draw.positions[v][0], d.x + kCorners[v][0]);
            EXPECT_FLOAT_EQ(draw.positions[v][1], d.y + kCorners[v][1]);
            EXPECT_FLOAT_EQ(draw.positions[v][2], d.z + kCorners[v][2]);
        }
        // The alpha of 0x40 is 64 of 255, about a quarter. With the blend states below, a
        // background channel of 200 becomes about 64 * 0.25 + 200 * 0.75 = 166, so the rain is a
        // faint veil and not a solid line.
        EXPECT_EQ(draw.colors, std::vector<std::uint32_t>(6, 0x40404040u));

        struct State {
            D3DRENDERSTATETYPE state;
            std::uint32_t value;
        };
        // These are read from the state recorded with each draw and not from the device
        // afterwards, so a state set too late for the first drop would show.
        for (const State& s : {State{D3DRENDERSTATE_ALPHABLENDENABLE, 1}, State{D3DRENDERSTATE_SRCBLEND,
                                                                               D3DBLEND_SRCALPHA},
                               State{D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
                               State{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}})
            EXPECT_EQ(draw.RenderState(s.state), s.value) << "render state " << s.state;
        struct Stage {
            std::uint32_t stage;
            D3DTEXTURESTAGESTATETYPE type;
            std::uint32_t value;
        };
        for (const Stage& s : {Stage{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, Stage{0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
                               Stage{0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, Stage{0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
                               Stage{1, D3DTSS_COLOROP, D3DTOP_DISABLE}, Stage{1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}})
            EXPECT_EQ(draw.StageState(s.stage, s.type), s.value) << "stage " << s.stage << " state " << s.type;
    }
    // Culling is left off for whatever the scene draws next.
    EXPECT_EQ(rig.fake.display.state.renderStates[D3DRENDERSTATE_CULLMODE], D3DCULL_NONE);
}

// An application with a fake device but without the program's own start-up, so that a test can
// call a single stage. Members are destroyed in reverse order: the application and its device go
// first, then the display objects, and the platform they all came from last.
struct SaverRig : ::testing::Test {
    SaverRig() {
        fake.system.commandLine = "hollowmere /s";
        app = std::make_unique<CSaverApp>(fake.platform, 1);
        app->installFolder = "/nonexistent-hollowmere-rain/";
        fake.display.CreateDisplay(&display);
        display->QueryDisplay4(&display4);
        display4->QueryDirect3D(&direct3D);
        // The device is written straight into the application, which therefore has to exist by
        // now.
        direct3D->CreateDevice(nullptr, &app->device);
    }
    FakePlatform fake;
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<CSaverApp> app;
};

TEST_F(SaverRig, StartUpMakesTheRainFromTheGeneratorBeforeTheVisitorJitter) {
    // The tick at start-up is the generator's seed; the reference stream below begins from the
    // same number.
    fake.system.tick = 31337;
    app->OneTimeSceneInit();
    ASSERT_TRUE(app->rain);
    const CRainBox& rain = *app->rain;
    EXPECT_EQ(rain.drops.size(), 200u);
    EXPECT_FLOAT_EQ(rain.speed, 0.02f);
    EXPECT_EQ((std::vector<float>{rain.centerX, rain.centerZ, rain.width, rain.depth, rain.top, rain.bottom}),
              (std::vector<float>{0, 10, 20, 20, 10, -10}));

    // Whatever start-up draws before the rain, the rain's 600 draws come in
    // one run and the jitter's follow straight after.
    Lcg lcg(31337);
    std::vector<int> stream(2000);
    for (int& r : stream) r = lcg.Next();
    int found = -1;
    // Tries every offset at which the rain's 600 draws could begin, leaving room for 60 more
    // behind them. The test thus does not depend on how many numbers start-up uses before the
    // rain.
    for (int k = 0; k + 600 + 60 <= static_cast<int>(stream.size()) && found < 0; ++k) {
        bool same = true;
        // Each drop takes three numbers. The third, its height, is skipped, as 200 matching pairs
        // of x and z already settle the offset.
        for (int i = 0; i < 200 && same; ++i)
            same = rain.drops[i].x == static_cast<float>(Across(stream[k + 3 * i], 0, 20)) &&
                   rain.drops[i].z == static_cast<float>(Across(stream[k + 3 * i + 1], 10, 20));
        if (same) found = k;
    }
    ASSERT_GE(found, 1) << "the exit sound is drawn first";
    // The first number after the rain gives the first z of the swarm, in steps of 0.005 from 0.5:
    // a remainder of 200 would give 1.5.
    EXPECT_FLOAT_EQ(app->visitor.swarm[0].z, static_cast<float>((stream[found + 600] % 1000) * 0.005 + 0.5));
}

TEST_F(SaverRig, TheScenesRunTheRainBlockOnlyWhenRainIsOn) {
    struct Case {
        const char* name;
        Scene scene;
        std::int32_t optRain;
    };
    const Case cases[] = {
        {"graveyard, rain on", Scene::Graveyard, 1},      {"crypt, rain on", Scene::Crypt, 1},
        {"witch's house, rain on", Scene::WitchHouse, 7}, {"graveyard, rain off", Scene::Graveyard, 0},
        {"witch's house, rain off", Scene::WitchHouse, 0},
    };
    const float c = std::cos(-0.25f), s = std::sin(-0.25f);
    const float tilt[4][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SeedRandom(5);
        app->rain = std::make_unique<CRainBox>(MakeBox(200));
        const std::vector<CRainBox::Drop> before = app->rain->drops;
        app->optRain = k.optRain;
        app->frameTime = 25;
        fake.display.state.draws.clear();
        fake.log.Clear();

        app->ChooseScene(k.scene);
        EXPECT_EQ(app->DrawSceneFrame(*app->ChosenScene()), S_OK);

        std::vector<const FakeDraw*> rainDraws;
        for (const FakeDraw& d : fake.display.state.draws)
            if (d.fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE)) rainDraws.push_back(&d);
        if (k.optRain == 0) {
            EXPECT_TRUE(rainDraws.empty());
            EXPECT_EQ(app->rain->drops[0].y, before[0].y) << "rain off is never advanced";
            continue;
        }
        ASSERT_EQ(rainDraws.size(), 200u);
        for (const FakeDraw* d : rainDraws) {
            EXPECT_TRUE(d->inScene);
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_ZENABLE), D3DZB_FALSE);
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_ZWRITEENABLE), 0u);
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col) EXPECT_NEAR(d->world.m[r][col], tilt[r][col], 1e-6);
        }
        // Advanced by the frame's 25 ms before drawing: 0.5 units down, or
        // round to the top.
        const float expected = before[0].y - 0.5f < -10 ? before[0].y - 0.5f + 20 : before[0].y - 0.5f;
        EXPECT_NEAR(app->rain->drops[0].y, expected, 1e-4);
        EXPECT_NEAR(rainDraws[0]->positions[0][1], app->rain->drops[0].y, 1e-6);
        // Depth is back on afterwards; the tilt stays until the next camera set-up.
        EXPECT_EQ(fake.display.state.renderStates[D3DRENDERSTATE_ZENABLE], D3DZB_TRUE);
        EXPECT_EQ(fake.display.state.renderStates[D3DRENDERSTATE_ZWRITEENABLE], 1u);
        EXPECT_EQ(fake.display.state.transforms[D3DTRANSFORMSTATE_WORLD].m[0][1], s);
        const std::vector<std::string>& calls = fake.log.calls;
        const auto at = [&](const std::string& text) {
            return std::find(calls.begin(), calls.end(), text) - calls.begin();
        };
        EXPECT_LT(at("SetTransform 1"), at("SetRenderState ZWRITEENABLE 0"));
        EXPECT_LT(at("SetRenderState ZENABLE 0"), at("DrawPrimitive 4 0x42 6 1"));
        EXPECT_LT(at("SetRenderState ZWRITEENABLE 1"), at("EndScene"));
        EXPECT_GT(at("SetRenderState ZWRITEENABLE 1"), at("DrawPrimitive 4 0x42 6 1"));
    }
}

}  // namespace
