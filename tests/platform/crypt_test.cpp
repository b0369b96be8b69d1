// The crypt's frame as the device sees it: the two windows on their long
// cycles, the blood window's sound, the pumpkin's glow, the walker, the two
// phantoms, what a quiet frame chooses, the layout and the drawing order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scenes/Random.h"
#include "scenes/crypt/CryptLayout.h"
#include "scenes/crypt/CryptScene.h"
#include "support/OggSine.h"
#include "support/QuadChecks.h"
#include "support/SceneRig.h"
#include "support/StageStates.h"

namespace {

using namespace quadcheck;

// Renders single frames of the crypt scene on a fake device and checks the recorded draws. A test
// builds a Crypt rig, puts timed events at a chosen point with SetEvent or sets scene fields
// directly, calls Frame, then finds draws by texture key and compares box, vertex format, colour
// and stage states. Frame does not move the event timers; app->Update does, so a case sees exactly
// the progress it set. Positions are given on a canvas 1024 wide and scale with the display width
// alone.
constexpr std::uint32_t kTex1 = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr std::uint32_t kTex2 = D3DFVF_XYZRHW | D3DFVF_TEX2;
// The fade formats add a vertex colour, whose alpha carries the fade. Layers in kTex1 or kTex2
// have none and cannot fade this way.
constexpr std::uint32_t kFade1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::uint32_t kFade2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;
// No texture coordinates: the full-screen flash and the exit fade are plain coloured quads, so
// they are found by position or format, not by key.
constexpr std::uint32_t kFlash = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Draws are looked up by these keys, so a texture the scene uses has to be registered here before
// a test can find it. 02_clouds_bg and 02_monster02_2 are bound as second textures and are
// compared through GetTexture instead.
const char* const kKeys[] = {"02_bg",        "02_clouds",    "02_clouds_bg",   "02_spark",       "02_monster02_1",
                             "02_monster02_2", "02_grave03", "02_crypt",       "02_grave01",     "02_grave02",
                             "02_window01",  "02_window02",  "02_pumpkin",     "02_phantom01",   "02_phantom02",
                             "bat",          "flash",        "witch",          "skull",          "vampire",
                             "mask",         "bat_full"};

struct Crypt : SceneRig {
    explicit Crypt(int width = 1024, int height = 768) : SceneRig(width, height) {
        for (const char* key : kKeys) Register({key});
        app->ChooseScene(Scene::Crypt);
        app->optClouds = 1;
    }
    HRESULT Frame(double elapsed = 20) { return SceneRig::Frame(app->SceneAs<CryptScene>(), elapsed); }
};

// Has to differ from 0, since a total of 0 is a real case: an event scheduled without delay.
constexpr double kAbsent = -1;

TEST(CryptScene, WindowsLightUpInTheirHalvesOfTheCycle) {
    struct Countdown {
        double total, elapsed;  // total kAbsent: not pending
    };
    struct Case {
        const char* name;
        Countdown window1, window2;
        bool lit1;
        bool lit2;
        std::uint32_t color2;
    };
    const Case cases[] = {
        // Scheduled with delay 0 and not yet fired: 0 / 0 is no progress.
        {"first frame, totals 0", {0, 0}, {0, 0}, false, false, 0},
        {"both early", {40000, 1000}, {40000, 1000}, true, false, 0},
        {"window 1 just before half", {50000, 24999}, {50000, 24999}, true, false, 0},
        {"both at half", {50000, 25000}, {50000, 25000}, false, false, 0},
        {"window 2 just past half, white", {50000, 40000}, {50000, 25001}, false, true, 0xFFFFFFFFu},
        {"one second left, still white", {50000, 40000}, {50000, 49000}, false, true, 0xFFFFFFFFu},
        {"turning red", {50000, 40000}, {50000, 49001}, false, true, 0xFFFFFEFEu},
        {"half red", {50000, 40000}, {50000, 49250}, false, true, 0xFFFF7F7Fu},
        {"all red", {50000, 40000}, {50000, 49500}, false, true, 0xFFFF0000u},
        {"red fading", {50000, 40000}, {50000, 49750}, false, true, 0x7FFF0000u},
        {"faded out", {50000, 40000}, {50000, 50000}, false, true, 0x00FF0000u},
        {"window 1 not pending", {kAbsent, 0}, {50000, 1000}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crypt g;
        if (c.window1.total != kAbsent) g.SetEvent(Window1, c.window1.total, c.window1.elapsed);
        g.SetEvent(Window2, c.window2.total, c.window2.elapsed);
        ASSERT_EQ(g.Frame(), S_OK);

        const std::vector<const FakeDraw*> first = g.DrawsWith("02_window01");
        ASSERT_EQ(first.size(), c.lit1 ? 1u : 0u);
        if (c.lit1) {
            ExpectQuad(*first[0], cryptlayout::kWindow01);
            EXPECT_EQ(first[0]->fvf, kTex1);
            ExpectStages(*first[0], {
                {0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP},
                {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
            });
        }
        const std::vector<const FakeDraw*> second = g.DrawsWith("02_window02");
        ASSERT_EQ(second.size(), c.lit2 ? 1u : 0u);
        if (c.lit2) {
            const FakeDraw& d = *second[0];
            ExpectQuad(d, cryptlayout::kWindow02);
            EXPECT_EQ(d.fvf, kFade1);
            ExpectColor(d, c.color2);
            ExpectStages(d, {
                {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
            });
            EXPECT_EQ(d.RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
        }
    }
}

// An event scheduled with delay 0 must not fire on an update without time, and until it fires its
// window stays dark.
TEST(CryptScene, WindowsWaitForTheFirstFrameWithTime) {
    Crypt g;
    SeedRandom(11);
    // As start-up leaves them for the crypt.
    g.app->Schedule(Window1, 0);
    g.app->Schedule(Window2, 0);
    g.app->Update(0);
    ASSERT_EQ(g.Frame(0), S_OK);
    EXPECT_TRUE(g.DrawsWith("02_window01").empty());
    EXPECT_TRUE(g.DrawsWith("02_window02").empty());

    // The first frame with time fires both; their new cycles begin lit and dark.
    g.app->Update(16);
    // Guards the next checks: both windows need to be at the start of a long new cycle, where
    // window 1 is lit and window 2 dark.
    ASSERT_GE(g.app->RemainingFraction(Window1), 0.99);
    ASSERT_EQ(g.Frame(16), S_OK);
    EXPECT_EQ(g.DrawsWith("02_window01").size(), 1u);
    EXPECT_TRUE(g.DrawsWith("02_window02").empty());
}

TEST(CryptScene, BloodWindowSoundStartsOnceAsTheWindowTurnsRed) {
    Crypt g;
    g.LoadSound(g.app->SceneAs<CryptScene>().bloodWindowSounds[0]);
    FakeVoiceState& voice = *g.fake.sound.state.voices.at(0);
    struct Step {
        double remaining;
        bool idleBefore;  // the last play has run to its end
        int plays;        // total so far
    };
    const Step steps[] = {
        {1500, false, 0}, {1000, false, 0},
        {999, false, 1},  // white turns red: the sound starts
        {700, false, 1},  {500, false, 1},   // still playing: not restarted
        {499, true, 1},   {100, true, 1},    // the red fades in silence
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.remaining);
        if (s.idleBefore) voice.playing = false;
        g.SetEvent(Window2, 50000, 50000 - s.remaining);
        ASSERT_EQ(g.Frame(), S_OK);
        EXPECT_EQ(voice.playCount, s.plays);
        EXPECT_EQ(g.DrawsWith("02_window02").size(), 1u);
    }
}

TEST(CryptScene, PumpkinGlowIsAnEightSecondTriangleWave) {
    struct Case {
        double timeNow;
        std::uint32_t alpha;
    };
    const Case cases[] = {
        {0, 0},      {16, 1},     {2048, 128}, {4095, 255},      {4096, 255},     {4112, 254},
        {6143, 128}, {8191, 0},   {8192, 0},   {12287.9, 255},  {8192.0 * 1000 + 4096, 255},
    };
    Crypt g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeNow);
        g.app->timeNow = c.timeNow;
        ASSERT_EQ(g.Frame(0), S_OK);
        const FakeDraw* d = g.Only("02_pumpkin");
        ASSERT_NE(d, nullptr);
        ExpectColor(*d, c.alpha << 24);
        ExpectQuad(*d, cryptlayout::kPumpkin);
        EXPECT_EQ(d->fvf, kFade1);
        ExpectStages(*d, {
            {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
            {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
            {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        });
    }
}

TEST(CryptScene, WalkerIs75CanvasPixelsWideAndCrossFadesItsFrames) {
    struct Case {
        const char* name;
        int width;
        bool fresh;  // the walk starts with the values the scene began with
        float startX, travel, direction;
        double fraction;
        std::uint32_t tick;
        float left;
        std::uint32_t factorAlpha;
    };
    const Case cases[] = {
        {"leftwards a quarter in", 1024, false, 500, 100, 1, 0.25, 1250, 475, 127},
        {"rightwards, mirrored, folded tick", 1024, false, 500, 100, -1, 0.25, 1750, 525, 126},
        // 400 - 200 x 0.78125 x 0.5
        {"on an 800 wide display", 800, false, 400, 200, 1, 0.5, 2000, 321.875f, 0},
        {"first walk of the run", 1024, true, 0, 0, 0, 0.5, 500, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crypt g(c.width, c.width * 3 / 4);
        const float u = c.width / 1024.0f;
        if (!c.fresh) {
            g.app->SceneAs<CryptScene>().walker.startX = c.startX;
            g.app->SceneAs<CryptScene>().walker.travel = c.travel;
            g.app->SceneAs<CryptScene>().walker.direction = c.direction;
        }
        g.SetEvent(Walker, 16000, 16000 * c.fraction);
        g.fake.system.tick = c.tick;
        ASSERT_EQ(g.Frame(), S_OK);
        const FakeDraw* d = g.Only("02_monster02_1");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->textures[1], g.app->textures.GetTexture("02_monster02_2"));
        ExpectQuad(*d, {c.left, 300 * u, c.left + 75 * u, 456 * u});
        const float mirror = c.fresh ? 1.0f : c.direction;
        ExpectCoords(*d, 0, 0, mirror, 0, 1);
        ExpectCoords(*d, 1, 0, mirror, 0, 1);
        EXPECT_EQ(d->fvf, kFade2);
        ExpectColor(*d, static_cast<std::uint32_t>((1 - c.fraction) * 255) << 24);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_TEXTUREFACTOR), c.factorAlpha << 24);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ONE);
        ExpectStages(*d, {
            {1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA},
            {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
            {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
            {0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
            {1, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
        });
    }
}

TEST(CryptScene, PhantomIsFixedOrGrowsTowardsTheViewer) {
    struct Case {
        const char* name;
        int width;
        std::int32_t choice;
        float mirror;
        double fraction;
        const char* key;
        Box box;
        std::uint32_t alpha;
        const char* voice;
    };
    const Case cases[] = {
        {"fixed, a quarter in", 1024, 0, 1, 0.25, "02_phantom01", {311, 333, 489, 691}, 191, "voice0"},
        {"fixed, near the end", 1024, 0, -1, 0.75, "02_phantom01", {311, 333, 489, 691}, 63, "voice0"},
        {"growing, a quarter in", 1024, 1, 1, 0.25, "02_phantom02", {310.5f, 422.5f, 489.5f, 601.5f}, 191, "voice1"},
        {"growing, near the end", 1024, 1, -1, 0.75, "02_phantom02", {131.5f, 243.5f, 668.5f, 780.5f}, 63, "voice1"},
        // 358 x 0.5 x 0.78125 = 139.84375 around (400, 400)
        {"growing on an 800 wide display", 800, 1, 1, 0.5, "02_phantom02",
         {260.15625f, 260.15625f, 539.84375f, 539.84375f}, 127, "voice1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crypt g(c.width, c.width * 3 / 4);
        g.LoadSound(g.app->SceneAs<CryptScene>().phantomSounds[0]);  // voice0
        g.LoadSound(g.app->SceneAs<CryptScene>().phantomSounds[1]);  // voice1
        g.app->SceneAs<CryptScene>().apparitionX = 400;
        g.app->SceneAs<CryptScene>().apparitionMirror = c.mirror;
        g.app->SceneAs<CryptScene>().apparitionChoice = c.choice;
        g.SetEvent(Apparition, 1000, 1000 * c.fraction);
        ASSERT_EQ(g.Frame(), S_OK);
        const FakeDraw* d = g.Only(c.key);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(g.DrawsWith(c.choice == 0 ? "02_phantom02" : "02_phantom01").empty());
        ExpectQuad(*d, c.box);
        ExpectCoords(*d, 0, 0, c.mirror, 0, 1);
        EXPECT_EQ(d->fvf, kFade1);
        ExpectColor(*d, c.alpha << 24);
        ExpectStages(*d, {
            {0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP},
            {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        });
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
        EXPECT_EQ(g.fake.log.Matching("Play "), std::vector<std::string>{std::string("Play ") + c.voice});
        // The phantom in flight keeps its placement.
        EXPECT_EQ(g.app->SceneAs<CryptScene>().apparitionX, 400);
        EXPECT_EQ(g.app->SceneAs<CryptScene>().apparitionChoice, c.choice);
    }
}

TEST(CryptScene, QuietFrameChoosesTheNextWalkPhantomAndBolt) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 2024u, 77777u}) {
        SCOPED_TRACE(seed);
        Crypt g(800, 600);
        SeedRandom(seed);
        ASSERT_EQ(g.Frame(), S_OK);
        Lcg lcg(seed);
        std::vector<int> r(8);
        for (int& v : r) v = lcg.Next();
        const double u = 800 / 1024.0;
        const CryptScene& s = g.app->SceneAs<CryptScene>();
        EXPECT_FLOAT_EQ(s.walker.startX, static_cast<float>((r[0] % 600 + 200) * u));
        EXPECT_EQ(s.walker.direction, r[1] % 2 == 1 ? 1.0f : -1.0f);
        EXPECT_EQ(s.walker.travel, static_cast<float>(r[2] % 150 + 50));
        EXPECT_FLOAT_EQ(s.apparitionX, static_cast<float>((r[3] % 600 + 200) * u));
        EXPECT_EQ(s.apparitionMirror, r[4] % 2 == 1 ? 1.0f : -1.0f);
        EXPECT_EQ(s.apparitionChoice, r[5] % 2);
        EXPECT_FLOAT_EQ(s.bolt.x, static_cast<float>((r[6] % 600 + 200) * u));
        EXPECT_EQ(s.bolt.mirror, r[7] % 2 == 1 ? 1.0f : -1.0f);
        EXPECT_EQ(Rand(), lcg.Next()) << "eight draws, no more";
        for (const char* key : {"02_monster02_1", "02_phantom01", "02_phantom02", "flash"}) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(g.DrawsWith(key).empty());
        }
    }
}

TEST(CryptScene, LayersScaleWithTheDisplayWidth) {
    struct Case {
        int width, height;
    };
    struct Layer {
        const char* key;
        const cryptlayout::Place& box;  // canvas pixels
    };
    const Layer graves[] = {
        {"02_grave03", cryptlayout::kGrave03},
        {"02_crypt", cryptlayout::kCrypt},
        {"02_grave01", cryptlayout::kGrave01},
        {"02_grave02", cryptlayout::kGrave02},
    };
    for (const Case& c : {Case{1024, 768}, Case{1280, 1024}}) {
        SCOPED_TRACE(c.width);
        Crypt g(c.width, c.height);
        const float u = c.width / 1024.0f;
        g.SetEvent(ThunderCycle, 20000, 150);
        ASSERT_EQ(g.Frame(), S_OK);
        int previous = -1;
        for (const Layer& layer : graves) {
            SCOPED_TRACE(layer.key);
            const FakeDraw* d = g.Only(layer.key);
            ASSERT_NE(d, nullptr);
            ExpectQuad(*d, {layer.box.left * u, layer.box.top * u, layer.box.right * u, layer.box.bottom * u});
            EXPECT_EQ(d->fvf, kTex1);
            ExpectStages(*d, {
                {0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP},
                {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
            });
            EXPECT_EQ(d->RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
            EXPECT_GT(g.IndexOf(d), previous) << "in the table's order";
            previous = g.IndexOf(d);
        }
        // The lowest layers end 768 canvas pixels down; the flash covers every row.
        ASSERT_FALSE(g.Draws().empty());
        const FakeDraw& flash = g.Draws().back();
        ASSERT_EQ(flash.fvf, kFlash);
        ExpectQuad(flash, {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
    }
}

TEST(CryptScene, CloudBandDriftsOnlyWhenSwitchedOn) {
    for (const std::int32_t clouds : {1, 0}) {
        SCOPED_TRACE(clouds);
        Crypt g(800, 600);
        g.app->optClouds = clouds;
        // Half a width in 25 s means a full one in 50 s. The default frame adds the missing 20 ms.
        g.app->sceneTime = 24980;
        ASSERT_EQ(g.Frame(), S_OK);  // scene time 25 s: half a texture width
        // The preamble is set either way.
        EXPECT_EQ(g.fake.log.Count("SetTextureStageState 1 TEXCOORDINDEX 1"), 1);
        EXPECT_EQ(g.fake.log.Count("SetRenderState ALPHABLENDENABLE 1"), 1);
        const std::vector<const FakeDraw*> found = g.DrawsWith("02_clouds");
        if (clouds == 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        const FakeDraw& d = *found[0];
        ExpectQuad(d, {0, 0, 800, 400});
        EXPECT_EQ(d.fvf, kTex2);
        EXPECT_EQ(d.textures[1], g.app->textures.GetTexture("02_clouds_bg"));
        // Only the cloud texture shifts; the coordinates of 02_clouds_bg stay put. Its alpha
        // multiplies that of the clouds, so it acts as a fixed mask over the drifting band.
        ExpectCoords(d, 0, 0.5f, 1.5f, 0.33f, 1.33f);
        ExpectCoords(d, 1, 0, 1, 0, 1);
        ExpectStages(d, {
            {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
            {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
            {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
            {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
            {1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
            {0, D3DTSS_MINFILTER, D3DTFN_LINEAR},
            {0, D3DTSS_MIPFILTER, D3DTFP_NONE},
        });
    }
}

TEST(CryptScene, EverythingAtOnceIsDrawnInTheFrameOrder) {
    Crypt g;
    SeedRandom(5);
    g.app->SceneAs<CryptScene>().sparks = std::make_unique<CSparkSwarm>(4, 3.0f, 0, 357, 1024, 550, 1.0f, 0.2f);
    g.app->exitSound = 2;
    g.SetEvent(Walker, 16000, 4000);
    g.SetEvent(Window1, 40000, 1000);
    g.SetEvent(Window2, 40000, 39500);
    g.SetEvent(Apparition, 1000, 500);
    g.SetEvent(ThunderCycle, 16000, 50);
    g.SetEvent(ExitInput, 500, 250);
    g.SetEvent(ExitFade, 2500, 100);
    ASSERT_EQ(g.Frame(), S_OK);

    const std::vector<const FakeDraw*> sparks = g.DrawsWith("02_spark");
    ASSERT_EQ(sparks.size(), 4u);
    for (const FakeDraw* d : sparks) {
        EXPECT_EQ(d->RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
        ExpectStages(*d, {
            {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
            {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
            {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
            {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        });
    }
    const char* const order[] = {"02_clouds",   "02_spark",    "02_monster02_1", "02_grave03", "02_crypt",
                                 "02_grave01",  "02_grave02",  "02_window01",    "02_window02", "02_pumpkin",
                                 "02_phantom01", "flash",      "vampire"};
    int previous = -1;
    for (const char* key : order) {
        SCOPED_TRACE(key);
        const std::vector<const FakeDraw*> found = g.DrawsWith(key);
        ASSERT_FALSE(found.empty());
        EXPECT_GT(g.IndexOf(found.front()), previous);
        previous = g.IndexOf(found.back());
        for (const FakeDraw* d : found) EXPECT_TRUE(d->inScene);
    }
    // Then the screen flash and, last of all, the exit fade.
    const std::vector<FakeDraw>& draws = g.Draws();
    ASSERT_EQ(static_cast<int>(draws.size()), previous + 3);
    EXPECT_EQ(draws[previous + 1].RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_DESTCOLOR);
    EXPECT_EQ(draws[previous + 2].RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(draws[previous + 2].fvf, kFlash);
    EXPECT_EQ(g.fake.log.Count("EndScene"), 1);
}

}  // namespace
