// The graveyard's frame as the device sees it, at the moments that matter:
// the first frame, the thunder, a walk, an apparition, the bulb, the layout
// at two display sizes, the draws of a quiet frame and the exit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenes/Random.h"
#include "scenes/graveyard/GraveyardLayout.h"
#include "scenes/graveyard/GraveyardScene.h"
#include "support/LogCapture.h"
#include "support/OggSine.h"
#include "support/QuadChecks.h"
#include "support/SceneRig.h"
#include "support/StageStates.h"

namespace {

// XYZRHW vertices are already in screen pixels, so the quads expected below are pixel positions.
// The number after TEX counts the sets of texture coordinates, two where a draw combines two
// textures.
constexpr std::uint32_t kTex1 = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr std::uint32_t kTex2 = D3DFVF_XYZRHW | D3DFVF_TEX2;
constexpr std::uint32_t kFade1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::uint32_t kFade2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;
constexpr std::uint32_t kFlash = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

using quadcheck::Box;
using quadcheck::ExpectCoords;
using quadcheck::ExpectQuad;

// The tests look up draws by these keys. "flash" is the texture of the bolt; the flash that lights
// the whole screen has no texture and is found by its vertex format instead.
const char* const kKeys[] = {"01_bg",        "01_bg_new",      "01_clouds",      "01_clouds_bg", "01_grave",
                             "01_oldtree",   "01_monster01",   "01_monster02_1", "01_monster02_2",
                             "01_bulb",      "01_spark",       "bat",            "bat_full",     "flash",
                             "witch",        "skull",          "mask",           "vampire"};

struct Graveyard : SceneRig {
    explicit Graveyard(int width = 1024, int height = 768) : SceneRig(width, height) {
        for (const char* key : kKeys) Register({key});
        app->ChooseScene(Scene::Graveyard);
        app->optClouds = 1;
    }
    HRESULT Frame(double elapsed = 20) { return SceneRig::Frame(app->SceneAs<GraveyardScene>(), elapsed); }
    std::vector<const FakeDraw*> Flashes() const {
        std::vector<const FakeDraw*> found;
        for (const FakeDraw& d : Draws())
            if (d.fvf == kFlash && d.RenderState(D3DRENDERSTATE_SRCBLEND) == D3DBLEND_DESTCOLOR) found.push_back(&d);
        return found;
    }
};

TEST(GraveyardScene, FirstFrameShowsNeitherBoltNorFlash) {
    Graveyard g;
    SeedRandom(7);
    ASSERT_EQ(g.Frame(0), S_OK);
    EXPECT_TRUE(g.DrawsWith("flash").empty());
    EXPECT_TRUE(g.Flashes().empty());
    // The layers that always show are there, inside the scene.
    for (const char* key : {"01_clouds", "01_bg_new", "01_grave", "01_bulb", "01_oldtree"}) {
        SCOPED_TRACE(key);
        const FakeDraw* d = g.Only(key);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->inScene);
    }
    EXPECT_EQ(g.fake.log.Count("Blt backbuffer plain"), 1);
    EXPECT_EQ(g.fake.log.Count("EndScene"), 1);
}

TEST(GraveyardScene, BoltStartsAt800CanvasPixelsMirroredAndMovesOnceOver) {
    const struct {
        int width, height;
    } sizes[] = {{1024, 768}, {800, 600}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        Graveyard g(size.width, size.height);
        const float u = size.width / 1024.0f;
        // A thunder cycle 50 ms old on the very first frame.
        g.SetEvent(ThunderCycle, 20000, 50);
        ASSERT_EQ(g.Frame(), S_OK);
        const FakeDraw* bolt = g.Only("flash");
        ASSERT_NE(bolt, nullptr);
        ExpectQuad(*bolt, {800 * u, 0, 1000 * u, 200 * u});
        ExpectCoords(*bolt, 0, 0, -1, 0, 1);
        EXPECT_EQ(bolt->fvf, kTex1);
        EXPECT_EQ(bolt->StageState(0, D3DTSS_ADDRESS), D3DTADDRESS_WRAP);

        // Over: the next place is drawn, x first, then the mirror.
        g.SetEvent(ThunderCycle, 20000, 400);
        SeedRandom(99);
        g.app->SceneAs<GraveyardScene>().sparks.reset();
        ASSERT_EQ(g.Frame(), S_OK);
        Lcg lcg(99);
        for (int i = 0; i < 3 + 2; ++i) lcg.Next();  // walker, apparition; the bulb is growing
        const int x = lcg.Next(), mirror = lcg.Next();
        EXPECT_FLOAT_EQ(g.app->SceneAs<GraveyardScene>().bolt.x, static_cast<float>((x % 600 + 200) * size.width / 1024.0));
        EXPECT_EQ(g.app->SceneAs<GraveyardScene>().bolt.mirror, mirror % 2 == 1 ? 1.0f : -1.0f);
    }
}

// The bolt shows between 0 and 100 ms and the flash between 0 and 300 ms, with both ends excluded.
// The greys fit 255 * (1 - (t / 300)^2) cut to a whole number: 150 ms gives 191.25 and so 191.
TEST(GraveyardScene, ThunderCycleMomentsShowBoltAndFlash) {
    struct Case {
        double elapsed;
        bool bolt;
        bool flash;
        std::uint32_t grey;
    };
    const Case cases[] = {
        {0, false, false, 0},   {1, true, true, 254},      {50, true, true, 247},
        {99, true, true, 227},  {100, false, true, 226},   {150, false, true, 191},
        {299, false, true, 1},  {300, false, false, 0},    {5000, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        Graveyard g;
        g.SetEvent(ThunderCycle, 20000, c.elapsed);
        ASSERT_EQ(g.Frame(), S_OK);
        EXPECT_EQ(g.DrawsWith("flash").size(), c.bolt ? 1u : 0u);
        const std::vector<const FakeDraw*> flashes = g.Flashes();
        ASSERT_EQ(flashes.size(), c.flash ? 1u : 0u);
        if (!c.flash) continue;
        const FakeDraw& f = *flashes[0];
        // Screen pixels, not canvas units: the whole back buffer.
        ExpectQuad(f, {0, 0, 1024, 768});
        for (std::uint32_t color : f.colors) EXPECT_EQ(color, (c.grey << 16) | (c.grey << 8) | c.grey);
        // With DESTCOLOR as the source blend, ONE here adds to each pixel its own colour times the
        // grey. The picture is brightened, not covered: 254 nearly doubles it, and black stays
        // black.
        EXPECT_EQ(f.RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
        ExpectStages(f, {
            {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
            {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
        });
        EXPECT_EQ(f.textures[0], nullptr);
        // After the tree and the bolt.
        EXPECT_GT(g.IndexOf(&f), g.IndexOf(g.Only("01_oldtree")));
        if (c.bolt) EXPECT_GT(g.IndexOf(&f), g.IndexOf(g.Only("flash")));
    }
}

TEST(GraveyardScene, WalkerCrossFadesItsFramesWhileItWalks) {
    struct Case {
        const char* name;
        int width;
        float startX, speed, direction;
        double fraction;
        std::uint32_t tick;
        std::uint32_t factorAlpha;
    };
    const Case cases[] = {
        // Leftwards: 300 - 0.25 * 100 = 275; tick 250 gives trunc(250 * 0.51) = 127.
        {"leftwards a quarter in", 1024, 300, 100, 1, 0.25, 1250, 127},
        // Rightwards, mirrored; tick 750 folds to 249.
        {"rightwards, mirrored, folded tick", 1024, 300, 100, -1, 0.25, 1750, 126},
        {"on an 800 wide display", 800, 400, 200, 1, 0.5, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graveyard g(c.width, c.width * 3 / 4);
        const float u = c.width / 1024.0f;
        g.app->SceneAs<GraveyardScene>().walker.startX = c.startX;
        g.app->SceneAs<GraveyardScene>().walker.travel = c.speed;
        g.app->SceneAs<GraveyardScene>().walker.direction = c.direction;
        g.SetEvent(Walker, 10000, 10000 * c.fraction);
        g.fake.system.tick = c.tick;
        ASSERT_EQ(g.Frame(), S_OK);
        const FakeDraw* d = g.Only("01_monster02_1");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->textures[1], g.app->textures.GetTexture("01_monster02_2"));
        const float left = static_cast<float>(c.startX - c.fraction * (c.width * c.speed / 1024.0 * c.direction));
        using namespace graveyardlayout;
        ExpectQuad(*d, {left, kWalkerTop * u, left + kWalkerWidth * u, kWalkerBottom * u});
        ExpectCoords(*d, 0, 0, c.direction, 0, 1);
        ExpectCoords(*d, 1, 0, c.direction, 0, 1);
        EXPECT_EQ(d->fvf, kFade2);
        const auto alpha = static_cast<std::uint32_t>((1 - c.fraction) * 255);
        for (std::uint32_t color : d->colors) EXPECT_EQ(color, alpha << 24);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_TEXTUREFACTOR), c.factorAlpha << 24);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
        ExpectStages(*d, {
            {1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA},
            {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
            {1, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
        });
        // A running walk keeps its placement.
        EXPECT_EQ(g.app->SceneAs<GraveyardScene>().walker.startX, c.startX);
    }
}

TEST(GraveyardScene, QuietFrameDrawsWalkerApparitionBulbAndBoltInOrder) {
    Graveyard g;
    g.app->SceneAs<GraveyardScene>().sparks.reset();
    SeedRandom(2024);
    ASSERT_EQ(g.Frame(), S_OK);
    Lcg lcg(2024);
    std::vector<int> r(9);
    for (int& v : r) v = lcg.Next();
    const GraveyardScene& s = g.app->SceneAs<GraveyardScene>();
    EXPECT_FLOAT_EQ(s.walker.startX, static_cast<float>(r[0] % 600 + 200));
    EXPECT_EQ(s.walker.direction, r[1] % 2 == 1 ? 1.0f : -1.0f);
    EXPECT_EQ(s.walker.travel, static_cast<float>(r[2] % 150 + 50));
    EXPECT_EQ(s.apparitionX, r[3] % 600 + 200);
    EXPECT_EQ(s.apparitionDirection, r[4] % 2 == 1 ? 1 : -1);
    EXPECT_FLOAT_EQ(s.bulbX, static_cast<float>(r[5] % 500));
    EXPECT_FLOAT_EQ(s.bulbY, static_cast<float>(r[6] % 98 + 670));
    EXPECT_FLOAT_EQ(s.bolt.x, static_cast<float>(r[7] % 600 + 200));
    EXPECT_EQ(s.bolt.mirror, r[8] % 2 == 1 ? 1.0f : -1.0f);
    EXPECT_EQ(Rand(), lcg.Next()) << "nine draws, no more";
    // Neither monster shows outside its event; the bulb is scheduled for five seconds.
    EXPECT_TRUE(g.DrawsWith("01_monster02_1").empty());
    EXPECT_TRUE(g.DrawsWith("01_monster01").empty());
    EXPECT_DOUBLE_EQ(g.app->Remaining(Bulb), 5000);
}

TEST(GraveyardScene, ApparitionFadesOutAndStartsItsSoundOnce) {
    Graveyard g;
    g.LoadSound(g.app->SceneAs<GraveyardScene>().apparitionSound);
    g.app->SceneAs<GraveyardScene>().apparitionX = 300;
    g.app->SceneAs<GraveyardScene>().apparitionDirection = -1;
    int plays = 0;
    for (double elapsed : {250.0, 500.0, 750.0}) {
        SCOPED_TRACE(elapsed);
        g.SetEvent(Apparition, 1000, elapsed);
        ASSERT_EQ(g.Frame(), S_OK);
        plays += g.fake.log.Count("Play");
        const FakeDraw* d = g.Only("01_monster01");
        ASSERT_NE(d, nullptr);
        ExpectQuad(*d, {300, 256, 556, 768});
        ExpectCoords(*d, 0, 0, -1, 0, 1);
        const auto alpha = static_cast<std::uint32_t>((1 - elapsed / 1000) * 255);
        for (std::uint32_t color : d->colors) EXPECT_EQ(color, alpha << 24);
        EXPECT_EQ(d->StageState(0, D3DTSS_ALPHAOP), D3DTOP_MODULATE);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
        // Drawn after the bats, before the bulb.
        EXPECT_LT(g.IndexOf(d), g.IndexOf(g.Only("01_bulb")));
    }
    EXPECT_EQ(plays, 1) << "the sound starts once and plays on";
}

TEST(GraveyardScene, BulbGrowsForFiveSecondsThenMoves) {
    Graveyard g;
    ASSERT_EQ(g.Frame(0), S_OK);
    const float x = g.app->SceneAs<GraveyardScene>().bulbX, y = g.app->SceneAs<GraveyardScene>().bulbY;
    // Placed in this frame: negligibly small.
    const FakeDraw* d = g.Only("01_bulb");
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->positions[0][0], x, 0.01);
    EXPECT_EQ(d->fvf, kTex1);
    for (const double age : {2500.0, 4999.0}) {
        SCOPED_TRACE(age);
        g.SetEvent(Bulb, 5000, age);
        ASSERT_EQ(g.Frame(), S_OK);
        d = g.Only("01_bulb");
        ASSERT_NE(d, nullptr);
        const float h = static_cast<float>(1024 * 0.009765625 * age * 0.0002);
        ExpectQuad(*d, {x - h, y - h, x + h, y + h});
        EXPECT_EQ(d->StageState(0, D3DTSS_ADDRESS), D3DTADDRESS_CLAMP);
    }
    EXPECT_EQ(g.app->SceneAs<GraveyardScene>().bulbX, x) << "a growing bulb stays put";
}

TEST(GraveyardScene, CloudsDriftOnlyWhenSwitchedOn) {
    for (const std::int32_t clouds : {1, 0}) {
        SCOPED_TRACE(clouds);
        Graveyard g;
        g.app->optClouds = clouds;
        // The default frame adds 20 ms, which makes ten seconds. At 0.02 across and 0.002 up per
        // second, that gives the offsets expected below.
        g.app->sceneTime = 9980;
        ASSERT_EQ(g.Frame(), S_OK);  // scene time 10 s
        const std::vector<const FakeDraw*> found = g.DrawsWith("01_clouds");
        if (clouds == 0) {
            EXPECT_TRUE(found.empty());
            // The base states are set all the same.
            EXPECT_EQ(g.fake.log.Count("SetTextureStageState 1 TEXCOORDINDEX 1"), 1);
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        const FakeDraw& d = *found[0];
        ExpectQuad(d, {0, 0, 1024, 512});
        EXPECT_EQ(d.fvf, kTex2);
        EXPECT_EQ(d.textures[1], g.app->textures.GetTexture("01_clouds_bg"));
        // 0.2 across and 0.02 up, which wrapped addressing shows as 0.98 down.
        ExpectCoords(d, 0, 0.2f, 1.2f, 0.98f, 1.98f);
        ExpectCoords(d, 1, 0, 1, 0, 1);
        // Stage 1 passes on the colour of stage 0 and multiplies the alphas. The second texture,
        // whose coordinates stand still, thus affects the transparency of the moving clouds but
        // not their colour.
        ExpectStages(d, {
            {1, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
            {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
            {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
            {1, D3DTSS_TEXCOORDINDEX, 1u},
        });
        EXPECT_EQ(d.RenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    }
}

TEST(GraveyardScene, CloudsAndFogStillDriftAfterDaysOfRunning) {
    Graveyard g;
    g.app->sceneTime = 100 * 3600e3;
    g.app->SceneAs<GraveyardScene>().fogScroll = 7200;
    ASSERT_EQ(g.Frame(16), S_OK);
    const float clouds = g.Only("01_clouds")->texCoords[0][0];
    const float fog = g.Only("01_bg_new")->texCoords[1][1];
    ASSERT_EQ(g.Frame(16), S_OK);
    // A 16 ms frame moves the clouds 0.00032 across and the fog 0.00032 up.
    EXPECT_NEAR(g.Only("01_clouds")->texCoords[0][0] - clouds, 0.00032, 2e-6);
    EXPECT_NEAR(g.Only("01_bg_new")->texCoords[1][1] - fog, 0.00032, 2e-6);
}

TEST(GraveyardScene, FogAlphaDriftsThroughAStillPicture) {
    Graveyard g;
    ASSERT_EQ(g.Frame(25000), S_OK);
    const FakeDraw* d = g.Only("01_bg_new");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textures[1], g.app->textures.GetTexture("01_bg_new"));
    ExpectQuad(*d, {0, graveyardlayout::kFogTop, 1024, graveyardlayout::kFogBottom});
    ExpectCoords(*d, 0, 0.5f, 1.5f, 0.5f, 1.5f);  // half a texture height in 25 s
    ExpectCoords(*d, 1, 0, 1, 0, 1);
    ExpectStages(*d, {
        {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    });
}

TEST(GraveyardScene, LayoutScalesWithTheDisplayWidth) {
    struct Case {
        int width, height;
        Box tree, grave;
    };
    const Case cases[] = {
        {1024, 768, graveyardlayout::kOldTree, graveyardlayout::kGrave},
        {800, 600, {214.0625f, 318.75f, 800, 592.1875f}, {214.84375f, 343.75f, 371.09375f, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Graveyard g(c.width, c.height);
        ASSERT_EQ(g.Frame(), S_OK);
        const FakeDraw* tree = g.Only("01_oldtree");
        const FakeDraw* grave = g.Only("01_grave");
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(grave, nullptr);
        ExpectQuad(*tree, c.tree, 1e-4f);
        ExpectQuad(*grave, c.grave, 1e-4f);
        ExpectStages(*tree, {
            {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
            {0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP},
        });
        EXPECT_EQ(grave->StageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
        // The tree stands in front of everything but the weather.
        EXPECT_GT(g.IndexOf(tree), g.IndexOf(grave));
        EXPECT_GT(g.IndexOf(tree), g.IndexOf(g.Only("01_bulb")));
    }
}

TEST(GraveyardScene, SparksGlowAdditivelyBetweenCloudsAndFog) {
    Graveyard g;
    SeedRandom(3);
    g.app->SceneAs<GraveyardScene>().sparks = std::make_unique<CSparkSwarm>(20, 3.0f, 0, 380, 1024, 500, 1.0f, 0.2f);
    ASSERT_EQ(g.Frame(), S_OK);
    const std::vector<const FakeDraw*> sparks = g.DrawsWith("01_spark");
    ASSERT_EQ(sparks.size(), 20u);
    for (const FakeDraw* d : sparks) {
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
        ExpectStages(*d, {
            {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
            {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        });
        EXPECT_GT(g.IndexOf(d), g.IndexOf(g.Only("01_clouds")));
        EXPECT_LT(g.IndexOf(d), g.IndexOf(g.Only("01_bg_new")));
    }
}

TEST(GraveyardScene, ExitShowsTheVisitorThenTheFadeOverEverything) {
    Graveyard g;
    g.app->exitSound = 1;
    // Three events are put in mid-course together so that a single frame shows the order of the
    // layers: tree, visitor, flash and, on top, the fade.
    g.SetEvent(ExitInput, 500, 250);
    g.SetEvent(ExitFade, 2800, 1500);
    g.SetEvent(ThunderCycle, 20000, 150);
    ASSERT_EQ(g.Frame(), S_OK);
    const FakeDraw* visitor = g.Only("skull");
    ASSERT_NE(visitor, nullptr);
    ASSERT_EQ(g.Flashes().size(), 1u);
    EXPECT_GT(g.IndexOf(visitor), g.IndexOf(g.Only("01_oldtree")));
    EXPECT_LT(g.IndexOf(visitor), g.IndexOf(g.Flashes()[0]));
    // The fade is the last thing drawn, over the whole screen.
    const FakeDraw& last = g.Draws().back();
    EXPECT_EQ(last.fvf, kFlash);
    EXPECT_EQ(last.RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    ExpectQuad(last, {0, 0, 1024, 768});
    EXPECT_NE(last.colors[0] >> 24, 0u);

    // Out of the sequence no visitor comes, and no fade is drawn.
    g.ClearEvent(ExitInput);
    g.ClearEvent(ExitFade);
    ASSERT_EQ(g.Frame(), S_OK);
    EXPECT_TRUE(g.DrawsWith("skull").empty());
    EXPECT_NE(g.Draws().back().RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);

    // The frame in which the fade's event has fired and asked for the close
    // is still shown: it stays black.
    g.app->closeRequested = true;
    ASSERT_EQ(g.Frame(), S_OK);
    ASSERT_EQ(g.Draws().back().fvf, kFlash);
    for (std::uint32_t color : g.Draws().back().colors) EXPECT_EQ(color, 0xFF000000u);
}

TEST(GraveyardScene, FailuresOfTheThreeDeviceCallsAreLoggedAndReturned) {
    struct Case {
        const char* operation;
        const char* message;
        std::size_t drawsBefore;  // 0: nothing drawn; else drawn before the failure
    };
    const Case cases[] = {
        {"Blt", "ERROR: can't blit background", 0},
        {"BeginScene", "ERROR: can't start scene drawing", 0},
        {"EndScene", "ERROR: can't end scene redrawing", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Graveyard g;
        g.fake.log.Fail(c.operation, DDERR_SURFACELOST);
        LogCapture logs;
        // The device's own code must come back unchanged, because the run decides by it: a lost
        // surface leads to a restore, while a general failure is fatal.
        EXPECT_EQ(g.Frame(), DDERR_SURFACELOST);
        const int at = logs.IndexOf(c.message);
        // These two assertions stop the case before the line after the message is read, which
        // would otherwise be out of range when the message came last.
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 1, static_cast<int>(logs.lines.size()));
        EXPECT_FALSE(logs.lines[at + 1].empty()) << "the error's own text follows";
        EXPECT_EQ(g.Draws().empty(), c.drawsBefore == 0);
    }
}

TEST(GraveyardScene, BatsSoundLoopsOnlyForMoreThanTenBats) {
    for (const std::int32_t count : {10, 11}) {
        SCOPED_TRACE(count);
        Graveyard g;
        // The test calls ProcessFrame without Run, so the viewport and the frame time are set by
        // hand.
        g.app->direct3D->CreateViewport(&g.app->viewport);
        g.LoadSound(g.app->sounds.bats);
        // The last voice in the list is the one that loading the bats' sound has just added.
        FakeVoiceState& voice = *g.fake.sound.state.voices.back();
        g.app->optBats = count;
        g.app->frameTime = 20;
        ASSERT_EQ(g.app->ProcessFrame(), S_OK);
        ASSERT_EQ(g.app->ProcessFrame(), S_OK);
        EXPECT_EQ(voice.playCount, count > 10 ? 1 : 0) << "started once while it plays";
        voice.playing = false;  // the sound has ended
        ASSERT_EQ(g.app->ProcessFrame(), S_OK);
        EXPECT_EQ(voice.playCount, count > 10 ? 2 : 0) << "and again on the frame after it ends";
    }
}

}  // namespace
