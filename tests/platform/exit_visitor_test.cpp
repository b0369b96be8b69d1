// What the scenes draw of bats and creatures on the fake device: the flock
// the start-up makes, the block that draws it, and the exit visitor with its
// picture and, for the last creature, its swarm of bats.
#include <gtest/gtest.h>

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DisplayFormats.h"
#include "platform/fake/FakePlatform.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "support/ImageFixtures.h"
#include "support/XFileFixtures.h"

namespace {

// The index is the application's exitSound, and the names are also the texture keys. Index 4 is
// the creature that turns, drifts, fades out again and brings the swarm.
const char* const kCreatures[5] = {"witch", "skull", "vampire", "mask", "bat_full"};

// The bat block as every scene runs it: stepped, then drawn.
void RunBatBlock(CSaverApp& app) {
    SceneContext c = app.Context();
    app.bats.Step(c);
    app.bats.Draw(c);
}

// The visitor as the frame's closing runs it; answers the picture's draw.
HRESULT RunVisitor(CSaverApp& app) {
    SceneContext c = app.Context();
    app.visitor.Step(c, app.exitSound);
    // The visitor borrows the flock's working mesh, so its swarm shows whatever wing pose that
    // mesh holds at the time.
    return app.visitor.Draw(c, app.exitSound, app.bats.mesh.get());
}

// Three key frames of one triangle; the working mesh is a second load of the first.
const std::vector<xfixture::Vec3> kKeys[3] = {
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    {{0, 2, 1}, {1, 3, -1}, {4, 1, 0}},
    {{-2, 0, 5}, {1, -3, 2}, {0.5f, 6, -4}},
};

// Goes through the real loader by writing the triangle as an X file first. The checks are EXPECT
// rather than ASSERT because an ASSERT cannot be used in a function that returns a value.
std::unique_ptr<CMeshObject> KeyFrame(int k) {
    const std::string bytes = xfixture::TextFile({xfixture::Mesh("bat", kKeys[k], {{0, 1, 2}})});
    auto mesh = std::make_unique<CMeshObject>();
    EXPECT_EQ(mesh->Load(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())),
              S_OK);
    return mesh;
}

// The pointer leads into the mesh itself, so writing through it changes what is drawn later. It
// belongs to the mesh and must not be freed.
D3DVERTEX* Vertices(CMeshObject& mesh) {
    D3DVERTEX* v = nullptr;
    std::uint32_t count = 0, indexCount = 0;
    std::uint16_t* indices = nullptr;
    mesh.GetMeshGeometry("", &v, &count, &indices, &indexCount);
    return v;
}

struct SaverRig {
    explicit SaverRig(std::int32_t width = 1024, std::int32_t height = 768) {
        // The initialiser of a function's static variable runs once, so the image library is
        // started by the first rig and not again by later ones.
        static const bool decoder = [] {
            ilInit();
            return true;
        }();
        (void)decoder;
        fake.system.commandLine = "hollowmere /s";
        fake.display.state.textureFormats = {RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u)};
        app = std::make_unique<CSaverApp>(fake.platform, 1);
        app->width = width;
        app->height = height;
        // Each object is obtained from the one before it, so these calls cannot change places.
        fake.display.CreateDisplay(&display);
        display->QueryDisplay4(&display4);
        display4->QueryDirect3D(&direct3D);
        direct3D->CreateDevice(nullptr, &app->device);
        app->textures.Init(display4.get(), app->device.get());
        // One grey pixel is enough, since the tests check which texture is bound and not what it
        // shows.
        const std::vector<std::uint8_t> pixel = fixtures::ArgbDds(1, 1, {0xFF808080});
        for (const char* key : {"witch", "skull", "vampire", "mask", "bat_full", "bat"})
            EXPECT_NE(app->textures.LoadTextureFromResource(key, pixel.data(), static_cast<std::uint32_t>(pixel.size()),
                                                           200, 0),
                      nullptr);
        for (int k = 0; k < 3; ++k) app->bats.frames[k] = KeyFrame(k);
        // The working mesh is loaded separately because the morph writes its result into it.
        // Sharing it with frames[0] would spoil that key frame.
        app->bats.mesh = KeyFrame(0);
        // Clears what loading left behind, so a test starts with no draws and no logged calls.
        fake.display.state.draws.clear();
        fake.log.Clear();
    }
    Device3D& Device() { return *app->device; }
    const std::vector<FakeDraw>& Draws() const { return fake.display.state.draws; }
    // The pointers lead into the fake's own list of draws, so they are good only until that list
    // is cleared or grows.
    std::vector<const FakeDraw*> DrawsOf(std::uint32_t fvf) const {
        std::vector<const FakeDraw*> out;
        for (const FakeDraw& d : Draws())
            if (d.fvf == fvf) out.push_back(&d);
        return out;
    }
    // Gives the index of the first logged call that starts with the prefix, or the number of calls
    // when there is none.
    std::ptrdiff_t FirstCall(const std::string& prefix) const {
        const auto& calls = fake.log.calls;
        return std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
               calls.begin();
    }
    std::ptrdiff_t LastCall(const std::string& prefix) const {
        const auto& calls = fake.log.calls;
        // The index is signed so that the loop can run past 0 and stop. When no call matches, the
        // answer is -1.
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(calls.size()) - 1; i >= 0; --i)
            if (calls[i].rfind(prefix, 0) == 0) return i;
        return -1;
    }

    // The order matters at the end: app is destroyed first, with the device and the textures it
    // holds, then the display objects, and the platform last.
    FakePlatform fake;
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<CSaverApp> app;
};

// Vertices with XYZRHW are already in screen coordinates, so view and projection do not touch
// them. The flags add up to 0x4 + 0x40 + 0x100 = 0x144, the number in the logged draw call.
constexpr std::uint32_t kScreenQuad = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// What a stage hands on for colour or alpha when it selects one argument.
std::uint32_t Selected(const FakeDraw& d, std::uint32_t stage, D3DTEXTURESTAGESTATETYPE op) {
    const std::uint32_t value = d.StageState(stage, op);
    // In the stage state numbering the two arguments follow directly after their operation, for
    // colour and for alpha alike, so op + 1 and op + 2 reach them.
    if (value == D3DTOP_SELECTARG1) return d.StageState(stage, op + 1);
    if (value == D3DTOP_SELECTARG2) return d.StageState(stage, op + 2);
    // Any other operation gives a value that is none of the argument constants, so a comparison
    // with one fails.
    return 0xFFFFFFFFu;
}

// Asks for ordinary alpha blending, with the source weighted by its alpha and the scene by the
// rest. The colour comes from the texture alone and the second stage is off. Where the alpha comes
// from is left to the caller, as picture and swarm differ there.
void ExpectBlendedOverTheScene(const FakeDraw& d) {
    EXPECT_EQ(d.RenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(d.RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(d.RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Selected(d, 0, D3DTSS_COLOROP), D3DTA_TEXTURE);
    EXPECT_EQ(d.StageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    EXPECT_EQ(d.StageState(1, D3DTSS_ALPHAOP), D3DTOP_DISABLE);
}

// States the visitor must set for itself rather than find.
void Unsettle(Device3D& device) {
    // Each value here differs from what the visitor's draws are expected to carry, so a state it
    // forgets to set shows up in the recorded draw.
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    device.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    device.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// Sixteen different values, so a changed or misplaced element is noticed. Marker(100) and
// Marker(200) have no value in common, so view and projection cannot be mistaken for each other.
D3DMATRIX Marker(float v) {
    D3DMATRIX m{};
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = v + i;
    return m;
}

void ExpectMatrixNear(const D3DMATRIX& a, const D3DMATRIX& b, double tolerance, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i / 4][i % 4], b.m[i / 4][i % 4], tolerance) << what << " " << i;
}

// With row vectors the left matrix acts first. The sums rely on r starting out as zeros.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// ---- the flock ----

TEST(BatFlockStartUp, TheWitchHouseGetsAThirdOfTheFlockFurtherBack) {
    struct Case {
        const char* name;
        // The file counts scenes from 1: the crypt is 1, the graveyard 2 and the witch's house 3.
        int fileScene;         // the settings file's numbering
        const char* fileBats;  // the file's bats value
        std::int32_t optBats;  // the count the run takes
        Scene sceneIndex;
        std::size_t bats;
        glm::vec3 centre;
    };
    // The file's count is first limited to the range 0 to 100 and kept as optBats. The witch's
    // house then takes a third of it, rounded down: 5 gives 1, 11 gives 3 and the limited 100
    // gives 33. A number too large for 32 bits ends at the same limit.
    const Case cases[] = {
        {"witch's house, 2: none", 3, "2", 2, Scene::WitchHouse, 0, {0, 0, -10}},
        {"witch's house, 5: one", 3, "5", 5, Scene::WitchHouse, 1, {0, 0, -10}},
        {"witch's house, 11: three", 3, "11", 11, Scene::WitchHouse, 3, {0, 0, -10}},
        {"graveyard, 4", 2, "4", 4, Scene::Graveyard, 4, {0, 0, 0}},
        {"crypt, 2", 1, "2", 2, Scene::Crypt, 2, {0, 0, 0}},
        {"graveyard, 0", 2, "0", 0, Scene::Graveyard, 0, {0, 0, 0}},
        {"graveyard, negative: none", 2, "-3", 0, Scene::Graveyard, 0, {0, 0, 0}},
        {"graveyard, 100: the most there are", 2, "100", 100, Scene::Graveyard, 100, {0, 0, 0}},
        // Once two billion bats: no window, memory past 8 GB and rising.
        {"graveyard, 2147483647: the most", 2, "2147483647", 100, Scene::Graveyard, 100, {0, 0, 0}},
        {"witch's house, 99999999999: a third of the most", 3, "99999999999", 100, Scene::WitchHouse, 33, {0, 0, -10}},
    };
    const auto folder = std::filesystem::temp_directory_path() / "hm-bat-flock-test";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement. Opening it again in the next row replaces the old contents.
        std::ofstream(folder / "settings.xml") << "<duskmoore><scene><index value=\"" << c.fileScene
                                               << "\"/><bats value=\"" << c.fileBats << "\"/></scene></duskmoore>";
        SaverRig rig;
        rig.app->installFolder = folder.string() + "/";
        rig.app->OneTimeSceneInit();
        ASSERT_EQ(rig.app->sceneIndex, c.sceneIndex);
        EXPECT_EQ(rig.app->optBats, c.optBats);
        ASSERT_TRUE(rig.app->bats.flock);
        const CBatFlock& flock = *rig.app->bats.flock;
        EXPECT_EQ(flock.bats.size(), c.bats);
        EXPECT_EQ(flock.centre, c.centre);
        // Comparing addresses shows that each bat refers to the flock's centre rather than holding
        // a copy. A bat, or a copy of one, must therefore not be used after its flock is gone.
        for (const auto& bat : flock.bats) EXPECT_EQ(&bat->centre, &flock.centre);
    }
    std::filesystem::remove_all(folder);
}

TEST(BatFlockDraw, EveryBatIsDrawnWithTheSharedMorphedMeshUnderItsOwnMatrix) {
    SaverRig rig;
    CSaverApp& app = *rig.app;
    // Fixes how the three bats start out. The second seed further down fixes what their updates
    // draw.
    SeedRandom(3);
    app.bats.flock = std::make_unique<CBatFlock>(3, glm::vec3(0, 0, 0));
    // The same bats again, to replay the updates the block must make.
    std::vector<CBat> replay;
    for (const auto& bat : app.bats.flock->bats) replay.push_back(*bat);
    app.timeNow = 1125.75;  // a phase of 0.5: halfway between key frames 1 and 2, s = 0.51
    app.frameTime = 20;
    Unsettle(rig.Device());
    // Unsettle has just turned blending off. It goes on again here because the checks on the bat
    // draws ask for the blend factors only.
    rig.Device().SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    rig.Device().SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    rig.fake.log.Clear();

    // The block and the replay start from the same seed, so their matrices agree only if the block
    // updates each bat once, in flock order and with the frame's 20 ms, and draws no other random
    // numbers in between.
    SeedRandom(808);
    RunBatBlock(app);
    SeedRandom(808);
    std::vector<D3DMATRIX> expected;
    for (CBat& bat : replay) expected.push_back(bat.Update(20));

    const std::vector<const FakeDraw*> draws = rig.DrawsOf(D3DFVF_VERTEX);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(rig.Draws().size(), 3u);
    // With s = 0.51 the second vertex has y = 3 + 0.51 * (-3 - 3) = -0.06. The key frames differ
    // enough that using the wrong pair would show.
    const float s = 3 * (0.5f - 0.33f);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("bat " + std::to_string(i));
        const FakeDraw& d = *draws[i];
        ExpectMatrixNear(d.world, expected[i], 1e-5, "world");
        EXPECT_EQ(d.RenderState(D3DRENDERSTATE_ZENABLE), D3DZB_FALSE);
        EXPECT_EQ(d.RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
        EXPECT_EQ(d.RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
        EXPECT_EQ(d.textures[0], app.textures.GetTexture("bat"));
        ASSERT_EQ(d.positions.size(), 3u);
        for (int v = 0; v < 3; ++v)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(d.positions[v][axis], kKeys[1][v][axis] + s * (kKeys[2][v][axis] - kKeys[1][v][axis]),
                            1e-5)
                    << "vertex " << v << " axis " << axis;
    }
    // The bats' own state moved on as the replay's did.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(app.bats.flock->bats[i]->t, replay[i].t);
    // The depth test is on again once the block is done, as whatever the scene draws next expects.
    EXPECT_EQ(rig.fake.display.state.renderStates[D3DRENDERSTATE_ZENABLE], D3DZB_TRUE);
    // Read with the check after it, this says that the depth test goes off before the first bat
    // and comes back after the last.
    EXPECT_LT(rig.LastCall("SetRenderState ZENABLE 0"), rig.FirstCall("DrawIndexedPrimitive"));
    EXPECT_GT(rig.LastCall("SetRenderState ZENABLE 1"), rig.LastCall("DrawIndexedPrimitive"));
}

TEST(BatFlockDraw, AnEmptyFlockDrawsNothingAndDrawsNoNumbers) {
    for (int count : {0, -2}) {
        SCOPED_TRACE(count);
        SaverRig rig;
        rig.app->bats.flock = std::make_unique<CBatFlock>(count, glm::vec3(0, 0, 0));
        rig.app->frameTime = 20;
        // Learns the first number of this seed and seeds again. If the block draws no random
        // number, that same number is still the next one at the end.
        SeedRandom(55);
        const int first = Rand();
        SeedRandom(55);
        RunBatBlock(*rig.app);
        EXPECT_TRUE(rig.Draws().empty());
        EXPECT_EQ(rig.fake.log.Count("DrawIndexedPrimitive"), 0);
        EXPECT_EQ(Rand(), first);
    }
}

// ---- the visitor ----

struct Timing {
    // A timing is a list of pending events with the progress h that should follow from it. The
    // records hold the event, the time left and the full time, so 375 of 500 ms left gives h = 1 -
    // 375 / 500 = 0.25. Once ExitInput is no longer pending, h is 1.
    const char* name;
    std::vector<EventRecord> events;
    double h;
};

const Timing kAtTheInput{"at the exit input", {{ExitInput, 500, 500, 0}}, 0};
const Timing kQuarter{"a quarter in", {{ExitInput, 375, 500, 0}}, 0.25};
const Timing kHalf{"halfway", {{ExitInput, 250, 500, 0}}, 0.5};
const Timing kBeforePeak{"just before the peak", {{ExitInput, 101, 500, 0}}, 0.798};
const Timing kRising{"rising", {{ExitInput, 105, 500, 0}}, 0.79};
const Timing kFalling{"falling", {{ExitInput, 50, 500, 0}}, 0.9};
const Timing kNearlyGone{"nearly gone", {{ExitInput, 5, 500, 0}}, 0.99};
const Timing kFadeOnly{"event 10 over, fade pending", {{ExitFade, 1000, 2300, 0}}, 1};
const Timing kOver{"nothing pending", {}, 1};

TEST(ExitVisitor, ThePictureGrowsOutOfTheCentreAndFades) {
    struct Case {
        std::int32_t exitSound;
        Timing timing;
        std::int32_t width, height;
        std::uint32_t alpha;
    };
    // For creatures 0 to 3 alpha is 255 * h without the fraction: 127 at 0.5 and 63 at 0.25.
    // Creature 4 rises until h = 0.8 and then falls: 255 * 0.5 / 0.8 gives 159, and 255 * (1 -
    // 0.9) / 0.2 gives 127. At h = 1 it is gone, while the others stay at 255.
    const Case cases[] = {
        {0, kAtTheInput, 1024, 768, 0},  {1, kHalf, 1024, 768, 127},   {2, kHalf, 800, 600, 127},
        {3, kQuarter, 800, 600, 63},     {3, kOver, 1024, 768, 255},   {0, kFadeOnly, 1280, 1024, 255},
        {4, kAtTheInput, 1024, 768, 0},  {4, kHalf, 1024, 768, 159},   {4, kRising, 800, 600, 251},
        {4, kBeforePeak, 1024, 768, 254}, {4, kFalling, 1024, 768, 127}, {4, kNearlyGone, 800, 600, 12},
        {4, kOver, 1024, 768, 0},        {4, kFadeOnly, 800, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kCreatures[c.exitSound]) + ", " + c.timing.name + ", " + std::to_string(c.width));
        SaverRig rig(c.width, c.height);
        CSaverApp& app = *rig.app;
        app.exitSound = c.exitSound;
        app.events = c.timing.events;
        Unsettle(rig.Device());
        rig.fake.log.Clear();

        EXPECT_EQ(RunVisitor(app), 0);

        EXPECT_EQ(rig.fake.log.Count("DrawPrimitive 5 0x144 4 1"), 1);
        const std::vector<const FakeDraw*> quads = rig.DrawsOf(kScreenQuad);
        ASSERT_EQ(quads.size(), 1u);
        const FakeDraw& d = *quads[0];
        EXPECT_EQ(&d, &rig.Draws().back()) << "the picture comes last";
        EXPECT_EQ(d.primitive, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(d.textures[0], app.textures.GetTexture(kCreatures[c.exitSound]));
        ExpectBlendedOverTheScene(d);
        EXPECT_EQ(d.StageState(0, D3DTSS_ALPHAOP), D3DTOP_MODULATE);
        // The two alphas are multiplied, so it makes no difference which argument is which.
        const std::vector<std::uint32_t> alphaArgs = {d.StageState(0, D3DTSS_ALPHAARG1),
                                                      d.StageState(0, D3DTSS_ALPHAARG2)};
        EXPECT_TRUE(alphaArgs == (std::vector<std::uint32_t>{D3DTA_TEXTURE, D3DTA_DIFFUSE}) ||
                    alphaArgs == (std::vector<std::uint32_t>{D3DTA_DIFFUSE, D3DTA_TEXTURE}));
        EXPECT_EQ(d.colors, std::vector<std::uint32_t>(4, c.alpha << 24)) << "black with the alpha";

        // Positions are laid out on a canvas 1024 wide and scaled by the width alone. For 800
        // pixels u is 0.78125.
        const double h = c.timing.h, w = c.width, u = w / 1024;
        // Half the side of the square. It grows quickly at first and slows down: h = 0.5 already
        // gives 0.75 * 384 = 288, and h = 1 gives 384.
        const double m = (1 - (1 - h) * (1 - h)) * 384;
        // Strip order: lower left, upper left, lower right, upper right, with y pointing down the
        // screen.
        const double corners[4][2] = {{512 - m, 384 + m}, {512 - m, 384 - m}, {512 + m, 384 + m}, {512 + m, 384 - m}};
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        const double theta = c.exitSound == 4 ? -0.785375 * h : 0;
        const double drift = c.exitSound == 4 ? 0.146484375 * w * h : 0;
        // The centre's height also follows the width. On 1280 by 1024 it lies at 480, not at 512,
        // half the screen's height.
        const double px = 0.5 * w, py = 0.375 * w;
        ASSERT_EQ(d.positions.size(), 4u);
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE("corner " + std::to_string(v));
            const double dx = corners[v][0] * u - px, dy = corners[v][1] * u - py;
            // The corner is turned about the centre first and pushed right afterwards, so the push
            // stays level however far the picture has turned.
            EXPECT_NEAR(d.positions[v][0], px + std::cos(theta) * dx - std::sin(theta) * dy + drift, 1e-3);
            EXPECT_NEAR(d.positions[v][1], py + std::sin(theta) * dx + std::cos(theta) * dy, 1e-3);
            EXPECT_EQ(d.positions[v][2], 0.0f);
            EXPECT_EQ(d.positions[v][3], 1.0f);
            EXPECT_EQ(d.texCoords[v][0], uv[v][0]);
            EXPECT_EQ(d.texCoords[v][1], uv[v][1]);
        }
    }
}

TEST(ExitVisitor, AHalfwayBigBatIsTurnedAboutTheCentreAndPushedRight) {
    // Independent of the formula above: at h = 0.5 the square spans 576
    // canvas pixels, turned by -0.3926875 radians, pushed 75 canvas pixels right.
    SaverRig rig(1024, 768);
    rig.app->exitSound = 4;
    rig.app->events = kHalf.events;
    RunVisitor(*rig.app);
    const std::vector<const FakeDraw*> quads = rig.DrawsOf(kScreenQuad);
    ASSERT_EQ(quads.size(), 1u);
    // The top-left corner sits 288 left and 288 up of (512, 384); the turn
    // brings it to about (-376.29, -155.87) from there, before the push.
    EXPECT_NEAR(quads[0]->positions[1][0], 512 - 376.29 + 75, 0.01);
    // From the centre, y is 110.21 - 266.08 = -155.87. The push does not enter here because it
    // acts on x only.
    EXPECT_NEAR(quads[0]->positions[1][1], 384 - 155.87, 0.01);
}

TEST(ExitVisitor, OnlyTheBatVisitorBringsASwarmThatFliesIntoTheCamera) {
    for (std::int32_t creature = 0; creature < 5; ++creature) {
        SCOPED_TRACE(kCreatures[creature]);
        SaverRig rig(800, 600);
        CSaverApp& app = *rig.app;
        app.exitSound = creature;
        app.events = kHalf.events;
        app.frameTime = 30;
        // Each bat has a place of its own, so a mix-up between them is noticed. The depths run
        // from 0.5 to 5.25. Bat 0 goes from 0.5 to 0.2 and then to -0.1, so in the second frame it
        // is behind the camera and must still be drawn.
        for (int i = 0; i < 20; ++i) app.visitor.swarm[i] = {-0.25f + 0.025f * i, 0.2f - 0.02f * i, 0.5f + 0.25f * i};
        Point3 start[20];
        std::copy(std::begin(app.visitor.swarm), std::end(app.visitor.swarm), start);
        // The markers go into the camera members and onto the device, so the test can tell for
        // both whether the visitor replaced them.
        app.camera.view = Marker(100);
        app.camera.projection = Marker(200);
        rig.Device().SetTransform(D3DTRANSFORMSTATE_VIEW, app.camera.view);
        rig.Device().SetTransform(D3DTRANSFORMSTATE_PROJECTION, app.camera.projection);
        // A wing pose the swarm must draw as it finds it.
        Vertices(*app.bats.mesh)[0].x = 42;
        Unsettle(rig.Device());
        // Depth test and depth writes start switched on, so the test sees the swarm turn them off
        // and the picture find them on again.
        rig.Device().SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
        rig.Device().SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        rig.fake.log.Clear();

        // The second frame begins with the states the first one left behind and shows that the
        // swarm's movement adds up.
        for (int frame = 1; frame <= 2; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            rig.fake.display.state.draws.clear();
            EXPECT_EQ(RunVisitor(app), 0);
            const std::vector<const FakeDraw*> bats = rig.DrawsOf(D3DFVF_VERTEX);
            const auto& transforms = rig.fake.display.state.transforms;
            // The other creatures must leave the swarm, the camera members and the device's
            // matrices exactly as they were, hence the tolerance of 0.
            if (creature != 4) {
                EXPECT_TRUE(bats.empty());
                EXPECT_EQ(rig.Draws().size(), 1u);
                for (int i = 0; i < 20; ++i) EXPECT_EQ(app.visitor.swarm[i].z, start[i].z);
                ExpectMatrixNear(app.camera.view, Marker(100), 0, "view member");
                ExpectMatrixNear(app.camera.projection, Marker(200), 0, "projection member");
                ExpectMatrixNear(transforms[D3DTRANSFORMSTATE_VIEW], Marker(100), 0, "view");
                ExpectMatrixNear(transforms[D3DTRANSFORMSTATE_PROJECTION], Marker(200), 0, "projection");
                continue;
            }
            ASSERT_EQ(bats.size(), 20u);
            ASSERT_EQ(rig.Draws().size(), 21u);
            // Ry then Rx, as the row-vector convention composes them.
            const float a = 1.57075f, b = 1.0471667f;
            D3DMATRIX ry = IdentityMatrix(), rx = IdentityMatrix();
            ry.m[0][0] = ry.m[2][2] = std::cos(a);
            ry.m[0][2] = -std::sin(a);
            ry.m[2][0] = std::sin(a);
            rx.m[1][1] = rx.m[2][2] = std::cos(b);
            rx.m[1][2] = std::sin(b);
            rx.m[2][1] = -std::sin(b);
            for (int i = 0; i < 20; ++i) {
                SCOPED_TRACE("bat " + std::to_string(i));
                const FakeDraw& d = *bats[i];
                // With a frame time of 30 ms each bat comes 0.3 nearer per frame, while x and y
                // stay as they were.
                const float z = start[i].z - 0.3f * frame;
                EXPECT_NEAR(app.visitor.swarm[i].z, z, 1e-5);
                EXPECT_EQ(app.visitor.swarm[i].x, start[i].x);
                EXPECT_EQ(app.visitor.swarm[i].y, start[i].y);
                // The turn about y comes first, then the one about x, and the position goes into
                // the last row. Element [0][2] is -sin(a) * cos(b), about -1 * 0.5 = -0.5, which
                // is the value checked below.
                D3DMATRIX world = Multiply(ry, rx);
                world.m[3][0] = start[i].x;
                world.m[3][1] = start[i].y;
                world.m[3][2] = z;
                ExpectMatrixNear(d.world, world, 1e-5, "world");
                // The nose (+x) tips up and back towards the camera.
                EXPECT_NEAR(d.world.m[0][2], -0.5, 1e-3);
                ExpectBlendedOverTheScene(d);
                // The swarm takes its alpha from the texture alone, so it does not fade along with
                // the picture.
                EXPECT_EQ(Selected(d, 0, D3DTSS_ALPHAOP), D3DTA_TEXTURE);
                EXPECT_EQ(d.RenderState(D3DRENDERSTATE_ZENABLE), D3DZB_FALSE);
                EXPECT_EQ(d.RenderState(D3DRENDERSTATE_ZWRITEENABLE), 0u);
                EXPECT_EQ(d.textures[0], app.textures.GetTexture("bat"));
                // The 42 written into the mesh arrives unchanged, so the swarm does not morph the
                // wings itself.
                EXPECT_EQ(d.positions[0][0], 42.0f);
            }
            const FakeDraw& picture = rig.Draws().back();
            EXPECT_EQ(picture.fvf, kScreenQuad);
            EXPECT_EQ(picture.RenderState(D3DRENDERSTATE_ZENABLE), D3DZB_TRUE);
            EXPECT_EQ(picture.RenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);

            // Looking from the origin down +z with y up is no view change at all.
            ExpectMatrixNear(app.camera.view, IdentityMatrix(), 1e-6, "view member");
            ExpectMatrixNear(transforms[D3DTRANSFORMSTATE_VIEW], IdentityMatrix(), 1e-6, "view");
            // The field of view shrinks as the screen gets wider. For 800 by 600 the aspect is 4/3
            // and fov is about 0.7854, so yScale is about 2.414 and the x scale about 1.811.
            const double aspect = 800.0 / 600.0, fov = 3.141592 / (3 * aspect);
            const double yScale = 1 / std::tan(fov / 2), zn = 0.01, zf = 1000;
            D3DMATRIX projection{};
            projection.m[0][0] = static_cast<float>(yScale / aspect);
            projection.m[1][1] = static_cast<float>(yScale);
            // Together with the element in the last row this maps a depth of zn to 0 and one of zf
            // to 1, after the division by z that [2][3] = 1 brings about.
            projection.m[2][2] = static_cast<float>(zf / (zf - zn));
            projection.m[2][3] = 1;
            projection.m[3][2] = static_cast<float>(-zn * zf / (zf - zn));
            // The swarm's view and projection stay in place after the visitor is done, in the
            // camera members as well as on the device.
            ExpectMatrixNear(app.camera.projection, projection, 1e-5, "projection member");
            ExpectMatrixNear(transforms[D3DTRANSFORMSTATE_PROJECTION], projection, 1e-5, "projection");
        }
    }
}

TEST(ExitVisitor, AMissingPictureIsDrawnUntextured) {
    SaverRig rig;
    // Removes the pictures the rig loaded, so the lookup finds none. The quad must still be drawn,
    // with no texture bound, and the result must still be 0.
    rig.app->textures.ReleaseAll();
    rig.app->exitSound = 2;
    rig.app->events = kHalf.events;
    EXPECT_EQ(RunVisitor(*rig.app), 0);
    const std::vector<const FakeDraw*> quads = rig.DrawsOf(kScreenQuad);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0]->textures[0], nullptr);
}

}  // namespace
