// The fire on the fake device: what a frame of flames sends, how the witch's
// house sets the fire up, and hours of burning that must leave nothing
// growing.
#include <gtest/gtest.h>

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/ResourceArchive.h"
#include "platform/DisplayFormats.h"
#include "platform/fake/FakePlatform.h"
#include "platform/sdl/PosixFile.h"
#include "scenes/witch/ParticleSystem.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/witch/WitchHouseScene.h"
#include "support/ImageFixtures.h"
#include "support/XFileFixtures.h"
#include "support/SaverRun.h"

namespace {

// Tests the fire from a single draw up to two simulated hours. The draw tests place flames by hand
// and compare each recorded draw with the values worked out for it. The set-up tests build the
// collider and emitter from a small mesh, then from a full run of the witch's house, with the
// graveyard as the scene without fire. The soak test steps the fire and samples it once a
// simulated minute, clearing the fake's record after each sample. Random flights are seeded so
// that runs repeat.
constexpr float kStep = 0.0166666675f;
// No rotation, so a collider built with it is only moved to its position.
constexpr float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr std::uint32_t kFlameLayout = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A device without a back buffer is enough here, since the tests read recorded calls and not
// pixels. As in any struct, members are destroyed in reverse order, so the fake outlives
// everything created from it.
struct FireRig {
    FireRig() {
        fake.display.CreateDisplay(&display);
        display->QueryDisplay4(&display4);
        display4->QueryDirect3D(&direct3D);
        direct3D->CreateDevice(nullptr, &device);
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_TEXTURE;
        desc.width = desc.height = 8;
        display4->CreateSurface(desc, &texture);
        fake.log.Clear();
    }
    // Drops the calls and draws but leaves the device's render and stage states in force. That
    // lets a test prepare awkward states first and then record only the fire.
    void Forget() {
        fake.log.Clear();
        fake.display.state.draws.clear();
    }
    FakePlatform fake;
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<Device3D> device;
    std::unique_ptr<Surface> texture;
};

// The cauldron's stand-in: a flat square at y = -1 over the emitter.
ParticleCollider* AddLid(CParticleSystem& fire) {
    const glm::vec3 points[] = {{-0.6f, 0, -0.6f}, {0.6f, 0, -0.6f}, {0.6f, 0, 0.6f}, {-0.6f, 0, 0.6f}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    ParticleCollider* lid = fire.AddCollider();
    // The lid ends up spanning x from -2.8 to -1.6 and z from 9.4 to 10.6, half a unit above an
    // emitter at y = -1.5, so rising flames run into it.
    fire.BuildCollider(lid, kIdentity, glm::vec3(-2.2f, -1.0f, 10.0f), points, 4, indices, 2);
    return lid;
}

// With a lifetime of 1, age reads directly as the fraction of life used. SetSize derives the
// corner positions, while the texture coordinates are filled in here; the two not assigned are
// expected to be zero.
Particle Placed(const glm::vec3& position, float age, float fadeStart, float size) {
    Particle p;
    p.position = position;
    p.age = age;
    p.lifetime = 1.0f;
    p.fadeStart = fadeStart;
    p.maxSize = 0.8f;
    CParticleSystem::SetSize(p, size);
    p.vertices[0].u = 1;
    p.vertices[0].v = 1;
    p.vertices[1].u = 0.5f;
    p.vertices[2].v = 1;
    return p;
}

TEST(FireDraw, EachFlameIsOneAdditiveTriangleUnderItsOwnMatrix) {
    FireRig rig;
    // States a scene leaves behind that the fire must override.
    rig.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    rig.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    rig.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rig.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rig.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    rig.device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Only the record is cleared: the unsuitable states set above stay on the device, so the
    // checks below fail if Draw forgets to set one of them.
    rig.Forget();

    CParticleSystem fire;
    fire.SetDevice(rig.device.get(), rig.texture.get());
    fire.particles.push_back(Placed({-2.2f, -1.5f, 10}, 0.1f, 0.5f, 0.8f));
    fire.particles.push_back(Placed({1, 2, 3}, 0.75f, 0.5f, 0.5f));  // half way through its fade
    fire.particles.push_back(Placed({0, 0, 0}, 0.99f, 0.5f, 0.01f));
    // A tumbled flame: its axes as rows.
    fire.particles[1].orientation = {glm::vec3(0, 0, 1), glm::vec3(0.6f, 0.8f, 0), glm::vec3(-0.8f, 0.6f, 0)};
    // Brightness starts at 0x20 per channel and falls to zero between fadeStart and lifetime. At
    // age 0.75 the factor is (1 - 0.75) / (1 - 0.5) = 0.5, giving 0x10. At 0.99 it is 0.02, and 32
    // * 0.02 = 0.64 is expected to drop to 0; that black flame is still drawn.
    const std::uint32_t colours[] = {0x202020, 0x101010, 0};

    fire.Draw();

    const std::vector<FakeDraw>& draws = rig.fake.display.state.draws;
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(rig.fake.log.Matching("DrawPrimitive"), std::vector<std::string>(3, "DrawPrimitive 4 0x142 3 0"));
    // Transform 1 is the world matrix, set once for each flame.
    EXPECT_EQ(rig.fake.log.Count("SetTransform 1"), 3);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        const FakeDraw& d = draws[i];
        const Particle& p = fire.particles[i];
        EXPECT_EQ(d.primitive, D3DPT_TRIANGLELIST);
        EXPECT_EQ(d.fvf, kFlameLayout);
        ASSERT_EQ(d.positions.size(), 3u);
        const float s = p.size;
        // The flame lies flat in its own xz plane with every corner at distance s from the origin,
        // at 30, 90 and 150 degrees. For s = 0.8 the first corner is about (0.693, 0, 0.4). The
        // origin is the point it turns about, not the triangle's centre.
        const float corners[3][3] = {{s * 0.8660254f, 0, s * 0.5f}, {0, 0, s}, {-s * 0.8660254f, 0, s * 0.5f}};
        const float uv[3][2] = {{1, 1}, {0.5f, 0}, {0, 1}};
        for (int v = 0; v < 3; ++v) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(d.positions[v][k], corners[v][k], 1e-6);
            EXPECT_EQ(d.texCoords[v][0], uv[v][0]);
            EXPECT_EQ(d.texCoords[v][1], uv[v][1]);
        }
        EXPECT_EQ(d.colors, std::vector<std::uint32_t>(3, colours[i]));
        for (int r = 0; r < 3; ++r) {
            // Direct3D multiplies row vectors, so the flame's axes fill the first three rows and
            // its position the fourth, with 0, 0, 0, 1 in the last column.
            for (int c = 0; c < 3; ++c) EXPECT_EQ(d.world.m[r][c], p.orientation[r][c]);
            EXPECT_EQ(d.world.m[r][3], 0.0f);
        }
        EXPECT_EQ((std::vector<float>{d.world.m[3][0], d.world.m[3][1], d.world.m[3][2], d.world.m[3][3]}),
                  (std::vector<float>{p.position.x, p.position.y, p.position.z, 1}));

        struct State {
            D3DRENDERSTATETYPE state;
            std::uint32_t value;
        };
        // One plus one blending adds each flame to what is already there, so the order of flames
        // does not change the sum. Depth is tested but not written: solid things in front hide
        // flames, while flames never hide one another.
        for (const State& st : {State{D3DRENDERSTATE_ALPHABLENDENABLE, 1}, State{D3DRENDERSTATE_ZWRITEENABLE, 0},
                                State{D3DRENDERSTATE_ZENABLE, D3DZB_TRUE}, State{D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
                                State{D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}})
            EXPECT_EQ(d.RenderState(st.state), st.value) << "render state " << st.state;
        struct Stage {
            D3DTEXTURESTAGESTATETYPE type;
            std::uint32_t value;
        };
        // Texture colour is multiplied by the vertex colour, which is how the fade reaches the
        // screen.
        for (const Stage& st : {Stage{D3DTSS_COLOROP, D3DTOP_MODULATE}, Stage{D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                Stage{D3DTSS_COLORARG2, D3DTA_DIFFUSE}, Stage{D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                                Stage{D3DTSS_ALPHAARG1, D3DTA_DIFFUSE}})
            EXPECT_EQ(d.StageState(0, st.type), st.value) << "stage state " << st.type;
        EXPECT_EQ(d.textures[0], rig.texture.get());
    }

    // Left for what comes next: no texture, blending off, depth writes on.
    const std::vector<std::string>& calls = rig.fake.log.calls;
    // Must stop the test on failure, because calls.end() - 3 below is only valid with at least
    // three entries.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"SetTexture 0 none", "SetRenderState ALPHABLENDENABLE 0", "SetRenderState ZWRITEENABLE 1"}));
    // The log shows which calls were made; these lines confirm that the device state really ended
    // up that way.
    EXPECT_EQ(rig.fake.display.state.textures[0], nullptr);
    EXPECT_EQ(rig.fake.display.state.renderStates[D3DRENDERSTATE_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(rig.fake.display.state.renderStates[D3DRENDERSTATE_ZWRITEENABLE], 1u);
}

TEST(FireDraw, WithoutFlamesOnlyTheStatesAndWithoutDeviceNothing) {
    FireRig rig;
    CParticleSystem fire;
    fire.SetDevice(rig.device.get(), rig.texture.get());
    fire.Draw();
    EXPECT_TRUE(rig.fake.display.state.draws.empty());
    // Even with no flames to draw, the closing states have to be applied, so whatever is drawn
    // next can rely on them.
    EXPECT_EQ(rig.fake.display.state.renderStates[D3DRENDERSTATE_ZWRITEENABLE], 1u);
    EXPECT_EQ(rig.fake.display.state.textures[0], nullptr);
    EXPECT_EQ(rig.fake.log.Count("SetTransform"), 0);

    CParticleSystem unset;
    unset.particles.push_back(Placed({0, 0, 0}, 0, 0.4f, 0.8f));
    // There is nothing to compare afterwards: the check is that Draw returns without touching the
    // missing device, although a flame is waiting.
    unset.Draw();
}

// An app with a device and a texture store but no running scene, so SetUpFire can be called by
// itself. The app is declared last and therefore destroyed first, while the display and the fake
// still exist.
struct SaverRig {
    SaverRig() {
        fake.system.commandLine = "hollowmere /s";
        // Offers a single 32-bit format with alpha, which leaves texture loading no other choice.
        fake.display.state.textureFormats = {RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u)};
        app = std::make_unique<CSaverApp>(fake.platform, 1);
        fake.display.CreateDisplay(&display);
        display->QueryDisplay4(&display4);
        display4->QueryDirect3D(&direct3D);
        direct3D->CreateDevice(nullptr, &app->device);
        app->textures.Init(display4.get(), app->device.get());
    }
    FakePlatform fake;
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<CSaverApp> app;
};

TEST(FireSetUp, TheCauldronMeshBecomesTheColliderAndOneEmitterBurnsBelowIt) {
    static const bool decoder = [] {
        ilInit();
        return true;
    }();
    ASSERT_TRUE(decoder);
    SaverRig rig;
    CSaverApp& app = *rig.app;
    app.ChooseScene(Scene::WitchHouse);
    WitchHouseScene& house = app.SceneAs<WitchHouseScene>();
    const std::vector<std::uint8_t> fire = fixtures::ArgbDds(2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
    ASSERT_NE(app.textures.LoadTextureFromResource("03_fire", fire.data(), static_cast<std::uint32_t>(fire.size()),
                                                   200, 0),
              nullptr);
    // A square bowl bottom: one quad, split into two triangles by the loader.
    const std::string file = xfixture::TextFile(
        {xfixture::Mesh("boiler", {{-1, 0, -1}, {1, 0, -1}, {1, 0.5f, 1}, {-1, 0, 1}}, {{0, 1, 2, 3}})});
    house.boilerMesh = std::make_unique<CMeshObject>();
    ASSERT_EQ(house.boilerMesh->Load(reinterpret_cast<const std::uint8_t*>(file.data()),
                                   static_cast<std::uint32_t>(file.size())),
              S_OK);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first set-up" : "set up again");
        house.SetUpFire(app.device.get(), app.textures.GetTexture("03_fire"));
        CParticleSystem& particles = house.particles;
        EXPECT_EQ(particles.device, app.device.get());
        EXPECT_NE(particles.texture, nullptr);
        EXPECT_EQ(particles.texture, app.textures.GetTexture("03_fire"));

        ASSERT_EQ(particles.colliders.size(), 1u);
        ASSERT_EQ(house.houseSystem, &particles.colliders.front());
        const ParticleCollider& cauldron = *house.houseSystem;
        // Where the scene draws the cauldron.
        const glm::vec3 expected[] = {{-3.2f, -0.2f, 9}, {-1.2f, -0.2f, 9}, {-1.2f, 0.3f, 11}, {-3.2f, -0.2f, 11}};
        ASSERT_EQ(cauldron.vertices.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(cauldron.vertices[k].x, expected[k].x, 1e-6);
            EXPECT_NEAR(cauldron.vertices[k].y, expected[k].y, 1e-6);
            EXPECT_NEAR(cauldron.vertices[k].z, expected[k].z, 1e-6);
        }
        ASSERT_EQ(cauldron.triangleCount, 2u);
        EXPECT_EQ(cauldron.triangles[1].i0, 0);
        EXPECT_EQ(cauldron.triangles[1].i1, 2);
        EXPECT_EQ(cauldron.triangles[1].i2, 3);

        ASSERT_EQ(particles.emitters.size(), 1u);
        for (const ParticleEmitter* e : {&particles.emitters[0], &house.houseEmitter}) {
            EXPECT_EQ(e->position, glm::vec3(-2.2f, -1.5f, 10.0f));
            EXPECT_EQ(e->rate, 1000.0f);
            EXPECT_EQ(e->elapsed, 0.0f);
            EXPECT_EQ(e->carry, 0.0f);
        }
    }
}

TEST(FireSetUp, TheWitchHouseStartsItsFireWithTheGeneratedCauldron) {
    struct Case {
        const char* name;
        int fileScene;
        bool fire;
    };
    for (const Case& c : {Case{"witch's house", 3, true}, Case{"graveyard", 2, false}}) {
        SCOPED_TRACE(c.name);
        // Each run lets the archive go once its assets are loaded.
        ASSERT_TRUE(CResourceArchive::Instance().OpenView(MapFileReadOnly(HM_RESOURCE_DAT)));
        SaverRun run("hm-fire-test", c.fileScene);
        CSaverApp& app = *run.app;
        FakePlatform& fake = run.fake;
        app.Run(1);
        ASSERT_FALSE(app.fatalError);
        auto* house = dynamic_cast<WitchHouseScene*>(app.ChosenScene());
        if (!c.fire) {
            // The fire and its cauldron belong to the witch's house alone.
            EXPECT_EQ(house, nullptr);
            continue;
        }
        ASSERT_NE(house, nullptr);
        ASSERT_NE(house->houseSystem, nullptr);
        ASSERT_EQ(house->particles.emitters.size(), 1u);
        const ParticleCollider& cauldron = *house->houseSystem;
        ASSERT_GT(cauldron.triangleCount, 0u);
        // The cauldron hangs over the emitter.
        const glm::vec3& emitter = house->particles.emitters[0].position;
        EXPECT_LE(cauldron.bounds.min.x, emitter.x);
        EXPECT_GE(cauldron.bounds.max.x, emitter.x);
        EXPECT_LE(cauldron.bounds.min.z, emitter.z);
        EXPECT_GE(cauldron.bounds.max.z, emitter.z);
        EXPECT_GT(cauldron.bounds.max.y, emitter.y);

        // A few seconds of fire against the real mesh: the flames meet it
        // and the count settles where the rate and lifetimes put it.
        house->particles.device = nullptr;  // released with the run
        SeedRandom(2024);
        std::size_t touched = 0;
        for (int frame = 0; frame < 600; ++frame) {
            house->particles.Update(kStep);
            if (frame < 60) continue;
            ASSERT_GE(house->particles.particles.size(), 500u);
            ASSERT_LE(house->particles.particles.size(), 900u);
            for (const Particle& p : house->particles.particles) touched += p.contactCollider == &cauldron ? 1 : 0;
        }
        EXPECT_GT(touched, 0u) << "no flame ever met the cauldron";
    }
}

// Floats are compared exactly because burning should only read a collider, so even a rounding
// difference means something wrote to it. The triangle lists are known to be equally long before
// the loop indexes both.
bool SameCollider(const ParticleCollider& a, const ParticleCollider& b) {
    if (a.vertices != b.vertices || a.vertexCount != b.vertexCount || a.triangleCount != b.triangleCount ||
        a.triangles.size() != b.triangles.size() || a.bounds.min != b.bounds.min || a.bounds.max != b.bounds.max)
        return false;
    for (std::size_t j = 0; j < a.triangles.size(); ++j) {
        const ParticleTriangle& s = a.triangles[j];
        const ParticleTriangle& t = b.triangles[j];
        if (s.i0 != t.i0 || s.i1 != t.i1 || s.i2 != t.i2 || s.e0 != t.e0 || s.e1 != t.e1 || s.e2 != t.e2 ||
            s.P.normal != t.P.normal || s.P.d != t.P.d || s.E0.d != t.E0.d || s.E1.d != t.E1.d || s.E2.d != t.E2.d)
            return false;
    }
    return true;
}

TEST(FireSoak, HoursOfFireKeepTheFlameCountAndEverythingElseFlat) {
    // Simulated time; the fire steps at a sixtieth of a second whatever the frame.
    constexpr int kMinutesInSixtieths = 10;
    constexpr int kHours = 2;

    FireRig rig;
    CParticleSystem fire;
    fire.SetDevice(rig.device.get(), rig.texture.get());
    const ParticleCollider* lid = AddLid(fire);
    // A full copy taken before the first step, against which every later sample compares the live
    // lid.
    const ParticleCollider lidBefore = *lid;
    const ParticleEmitter emitter{glm::vec3(-2.2f, -1.5f, 10), 1000, 0, 0};
    fire.AddEmitter(emitter);
    SeedRandom(1999);

    fire.Update(1.0f);  // alight
    // Counting starts once the fire has burned for a second; otherwise the empty start would
    // become the fewest.
    std::size_t fewest = fire.particles.size(), most = fewest;
    std::size_t capacity = 0;
    std::size_t sliding = 0, samples = 0;
    float lastElapsed = 0;
    // Runs on each sample. A failed ASSERT inside a lambda leaves only the lambda, which is why
    // both loops below ask HasFatalFailure after calling it.
    const auto check = [&](double minute) {
        SCOPED_TRACE(minute);
        ASSERT_EQ(fire.emitters.size(), 1u);
        const ParticleEmitter& e = fire.emitters[0];
        ASSERT_EQ(e.position, emitter.position);
        ASSERT_EQ(e.rate, emitter.rate);
        // A sixtieth of a second at 1000 flames a second is about 16.67 flames. The part that
        // makes no whole flame waits for the next step, so it has to stay below one.
        ASSERT_GE(e.carry, 0.0f);
        ASSERT_LT(e.carry, 1.0f);
        // Compared with the previous sample through the captured lastElapsed. Equal values pass;
        // only a clock that runs backwards fails.
        ASSERT_GE(e.elapsed, lastElapsed);
        lastElapsed = e.elapsed;
        ASSERT_EQ(fire.colliders.size(), 1u);
        ASSERT_TRUE(SameCollider(*lid, lidBefore));
        // Once the fire is steady, new flames should fit in the room left by dead ones. Capacity
        // is recorded at frame 3600, so check must not run before then, while it is still 0.
        ASSERT_LE(fire.particles.capacity(), capacity) << "the flame list grew";
        for (const Particle& p : fire.particles) {
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
            ASSERT_TRUE(std::isfinite(p.orientation[2].x) && std::isfinite(p.spin.y));
            // Update has to remove flames that reach their lifetime, so none may be left over when
            // it returns.
            ASSERT_LT(p.age, p.lifetime);
            // A flame keeps a bare pointer to what it touches, and the lid is the only collider it
            // could be.
            ASSERT_TRUE(p.contactCollider == nullptr || p.contactCollider == lid);
            // Speed is limited to 10; the small margin allows for rounding when a velocity is
            // scaled back to that length.
            ASSERT_LE(glm::length(p.velocity), 10.0f + 1e-4f);
            sliding += p.contactCollider != nullptr ? 1 : 0;
        }
        ++samples;
        // A frame of fire on the device, then the fake forgets it.
        fire.Draw();
        // Holds only because the record was cleared after the previous sample, which also keeps
        // hours of draws from piling up in memory.
        ASSERT_EQ(rig.fake.display.state.draws.size(), fire.particles.size());
        rig.Forget();
    };
    // Runs after every update, so a brief dip or peak between two samples still shows.
    const auto count = [&] {
        fewest = std::min(fewest, fire.particles.size());
        most = std::max(most, fire.particles.size());
    };

    // Frame by frame at first, as on a fast display.
    for (int frame = 0; frame < kMinutesInSixtieths * 3600; ++frame) {
        fire.Update(kStep);
        count();
        if (frame == 3600) capacity = fire.particles.capacity();
        // Samples fall on the last frame of a minute. The first is frame 7199, the end of the
        // second minute, which leaves a full minute after capacity was recorded.
        if (frame % 3600 == 3599 && frame > 3600) check(frame / 3600.0);
        if (HasFatalFailure()) return;
    }
    // Then in half-second frames, each cut into sixtieths.
    const int halves = kHours * 7200 - kMinutesInSixtieths * 120;
    for (int frame = 0; frame < halves; ++frame) {
        fire.Update(0.5f);
        count();
        // 120 half-second frames make a minute, so the sampling rate stays the same as in the
        // first loop.
        if (frame % 120 == 119) check(kMinutesInSixtieths + frame / 120.0);
        if (HasFatalFailure()) return;
    }
    // The same range as in the witch's house test, as the rate is the same and the limits follow
    // from rate and lifetimes.
    EXPECT_GE(fewest, 500u);
    EXPECT_LE(most, 900u);
    EXPECT_GT(sliding, 0u) << "no flame ever met the lid";
    RecordProperty("fewest", static_cast<int>(fewest));
    RecordProperty("most", static_cast<int>(most));
    // The average number of flames touching the lid per sample. The maximum with 1 avoids dividing
    // by zero. Recorded properties go into the test report and do not affect the result.
    RecordProperty("sliding_per_sample", static_cast<int>(sliding / std::max<std::size_t>(samples, 1)));
}

}  // namespace
