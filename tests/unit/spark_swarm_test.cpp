// The spark swarm: where sparks are born and with which draws, how they
// drift and run out, how bright they pulse, the quads they send, and the
// swarms the graveyard and the crypt are given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/ResourceArchive.h"
#include "platform/fake/FakePlatform.h"
#include "platform/sdl/PosixFile.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/crypt/CryptScene.h"
#include "scenes/graveyard/GraveyardScene.h"
#include "scenes/shared/SparkSwarm.h"
#include "support/Lcg.h"
#include "support/FakeDevice.h"
#include "support/SaverRun.h"

namespace {

// right and bottom are exclusive, as Born takes the remainder by the width and adds left. The band
// from -50 to 13 is 63 wide and gives x from -50 to 12. Width and height must not be zero when a
// spark is drawn.
struct Area {
    std::int32_t left, top, right, bottom;
};

// The five draws of a new spark, in their order.
CSparkSwarm::Spark Born(Lcg& g, const Area& a) {
    CSparkSwarm::Spark s;
    // Statement order is the draw order, so moving a line would give the fields other numbers of
    // the sequence. life runs from 3000 to 9999, and the velocities from -1 to 0.999 in steps of
    // 0.001.
    s.life = g.Next() % 7000 + 3000;
    s.x = static_cast<float>(a.left + g.Next() % (a.right - a.left));
    s.y = static_cast<float>(a.top + g.Next() % (a.bottom - a.top));
    s.vx = static_cast<float>((g.Next() % 2000) * 0.001 - 1);
    s.vy = static_cast<float>((g.Next() % 2000) * 0.001 - 1);
    return s;
}

void ExpectSpark(const CSparkSwarm::Spark& actual, const CSparkSwarm::Spark& expected) {
    EXPECT_EQ(actual.life, expected.life);
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.vx, expected.vx);
    EXPECT_FLOAT_EQ(actual.vy, expected.vy);
}

// Construction itself draws five numbers a spark from the shared generator. A test of those draws
// seeds before this call, a test of later draws seeds after it.
CSparkSwarm Swarm(int count, float halfSize, const Area& a, float speedX, float speedY) {
    return CSparkSwarm(count, halfSize, a.left, a.top, a.right, a.bottom, speedX, speedY);
}

TEST(SparkSwarm, ConstructionRespawnsEverySparkInOrder) {
    struct Case {
        const char* name;
        std::uint32_t seed;
        int count;
        float halfSize;
        Area area;
        float speedX, speedY;
    };
    const Case cases[] = {
        {"graveyard at 800 across", 12, 20, 2.34375f, {0, 296, 800, 390}, 1.0f, 0.2f},
        {"crypt at 1024 across", 0xC0FFEE, 40, 3, {0, 357, 1024, 550}, 1.0f, 0.2f},
        // A band off the left edge and different speeds, so a swapped field shows.
        {"lopsided band", 5, 3, 1.5f, {-50, 7, 13, 300}, 2.5f, 0.5f},
        {"no sparks", 9, 0, 3, {0, 0, 10, 10}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(c.seed);
        const CSparkSwarm swarm = Swarm(c.count, c.halfSize, c.area, c.speedX, c.speedY);
        EXPECT_EQ(swarm.left, c.area.left);
        EXPECT_EQ(swarm.top, c.area.top);
        EXPECT_EQ(swarm.right, c.area.right);
        EXPECT_EQ(swarm.bottom, c.area.bottom);
        EXPECT_EQ(swarm.speedX, c.speedX);
        EXPECT_EQ(swarm.speedY, c.speedY);
        EXPECT_EQ(swarm.halfSize, c.halfSize);
        ASSERT_EQ(swarm.sparks.size(), static_cast<std::size_t>(c.count));
        // The test's own generator starts from the same seed and replays the sequence, so the
        // expected spark is worked out apart from the swarm.
        Lcg g(c.seed);
        for (const CSparkSwarm::Spark& s : swarm.sparks) {
            const CSparkSwarm::Spark expected = Born(g, c.area);
            ExpectSpark(s, expected);
            EXPECT_GE(s.x, c.area.left);
            EXPECT_LT(s.x, c.area.right);
            EXPECT_GE(s.vx, -1.0f);
            EXPECT_LT(s.vx, 1.0f);
        }
        EXPECT_EQ(Rand(), g.Next()) << "five draws a spark, no more";
    }
}

TEST(SparkSwarm, UpdateMovesLivingSparksAndRespawnsSpentOnesInPlace) {
    const Area area{10, 200, 610, 260};
    struct Case {
        const char* name;
        std::vector<CSparkSwarm::Spark> start;  // x, y, life, vx, vy
        double elapsed;
        std::vector<bool> respawns;
    };
    // A spark respawns when its life is less than the elapsed time, not when it is equal: 16
    // against 16 moves and ends at 0, 15.5 respawns. The spark at -5, 999 lies outside the area
    // and stays there, so living sparks are not clamped.
    const Case cases[] = {
        {"a frame of drift", {{100, 230, 5000, 0.5f, -1}}, 16, {false}},
        {"a life equal to the frame still moves", {{100, 230, 16, -0.25f, 0.75f}}, 16, {false}},
        {"a life just short of the frame respawns", {{100, 230, 15.5, 0.5f, 0.5f}}, 16, {true}},
        {"nothing passes, nothing is spent", {{-5, 999, 0, 0.9f, 0.9f}}, 0, {false}},
        {"spent sparks respawn in index order",
         {{100, 230, 1, 0.5f, 0.5f}, {300, 250, 4000, -1, 0}, {50, 210, 33, 0.1f, 0.2f}},
         40,
         {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSparkSwarm swarm = Swarm(static_cast<int>(c.start.size()), 3, area, 1.5f, 0.2f);
        swarm.sparks = c.start;
        // Seeded after the swarm is built, because construction uses up draws for sparks that the
        // line above replaces.
        SeedRandom(2718);
        swarm.Update(c.elapsed);
        Lcg g(2718);
        for (std::size_t i = 0; i < c.start.size(); ++i) {
            SCOPED_TRACE(i);
            const CSparkSwarm::Spark& s = c.start[i];
            if (c.respawns[i]) {
                // A respawned spark has to match Born: it neither drifts nor ages in the frame in
                // which it is born. Living sparks take no draws, so in the last row spark 2 gets
                // draws six to ten.
                ExpectSpark(swarm.sparks[i], Born(g, area));
                continue;
            }
            CSparkSwarm::Spark moved = s;
            // 1.5 and 0.2 repeat the speeds given to the swarm. In the first row x moves by 0.5 *
            // 1.5 * 16 * 0.02 = 0.24 to 100.24 and y by -1 * 0.2 * 16 * 0.02 = -0.064 to 229.936.
            moved.x = static_cast<float>(s.x + s.vx * 1.5 * c.elapsed * 0.02);
            moved.y = static_cast<float>(s.y + s.vy * 0.2 * c.elapsed * 0.02);
            moved.life = s.life - c.elapsed;
            EXPECT_NEAR(swarm.sparks[i].x, moved.x, 1e-4);
            EXPECT_NEAR(swarm.sparks[i].y, moved.y, 1e-4);
            EXPECT_DOUBLE_EQ(swarm.sparks[i].life, moved.life);
            EXPECT_EQ(swarm.sparks[i].vx, s.vx);
            EXPECT_EQ(swarm.sparks[i].vy, s.vy);
        }
        EXPECT_EQ(Rand(), g.Next()) << "five draws per respawn, none for a spark that moves";
    }
}

TEST(SparkSwarm, PulseRisesToGrey128AndFallsBackEvery4096Ticks) {
    struct Case {
        const char* name;
        std::uint32_t tick;
        double life;
        std::uint32_t grey;
    };
    // b is the tick minus the whole part of life, modulo 4096. Above 2048 it folds to 4095 - b,
    // and the grey is b / 16 rounded down. For tick 100 and life 5000.7 that is 100 - 5000 =
    // -4900, which wraps to 3292, folds to 803 and gives 50.
    const Case cases[] = {
        {"b = 0", 5000, 5000, 0},
        {"b = 2048 is the peak", 2048, 0, 128},
        {"b = 2047", 2047, 0, 127},
        {"b = 2049 folds to 2046", 2049, 0, 127},
        {"b = 4095 folds to 0", 4095, 0, 0},
        {"b = 4096 wraps to 0", 4096, 0, 0},
        {"b = 16", 16, 0, 1},
        {"b = 15", 15, 0, 0},
        {"life is truncated, not rounded", 4095, 2047.9, 128},
        {"life ahead of the clock wraps as unsigned", 100, 5000.7, 50},
        {"the clock at its top", 0xFFFFFFFFu, 0, 0},
        {"a thousand ticks", 1000, 0, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSparkSwarm::Pulse(c.tick, c.life), c.grey);
    }
}

TEST(SparkSwarm, DrawSendsOneGreyQuadPerSparkAndTouchesNoState) {
    FakeDevice rig;
    CSparkSwarm swarm = Swarm(4, 2.5f, {0, 0, 100, 100}, 1, 1);
    // At tick 10000: b = 2048, 0, 4095 and 1001.
    swarm.sparks = {{100, 200, 7952, 0, 0}, {0.5f, 10, 10000, 0, 0}, {640, 480, 5905, 0, 0}, {33, 44, 8999.3, 0, 0}};
    // The fourth spark shows the fold: its life of 8999.3 is cut to 8999, so b goes from 1001 to
    // 3049, which folds to 1046, and the grey from 62 to 65.
    struct Round {
        std::uint32_t tick;
        std::uint32_t grey[4];
    };
    // Half a period later the brightest spark is dark and the darkest bright.
    for (const Round& r : {Round{10000, {128, 0, 0, 62}}, Round{12048, {0, 128, 127, 65}}}) {
        SCOPED_TRACE(r.tick);
        rig.fake.display.state.draws.clear();
        rig.fake.log.Clear();
        swarm.Draw(*rig.device, r.tick);
        // The whole log is compared, so any other logged device call from Draw would fail the test
        // as well. 5 and 0x144 are the primitive and vertex format checked by name below.
        EXPECT_EQ(rig.fake.log.calls, std::vector<std::string>(4, "DrawPrimitive 5 0x144 4 1"));
        const std::vector<FakeDraw>& draws = rig.fake.display.state.draws;
        ASSERT_EQ(draws.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const CSparkSwarm::Spark& s = swarm.sparks[i];
            const FakeDraw& d = draws[i];
            EXPECT_EQ(d.primitive, D3DPT_TRIANGLESTRIP);
            EXPECT_EQ(d.fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            ASSERT_EQ(d.positions.size(), 4u);
            // Bottom-left, top-left, bottom-right, top-right; y grows downwards.
            const float corners[4][2] = {{s.x - 2.5f, s.y + 2.5f}, {s.x - 2.5f, s.y - 2.5f},
                                         {s.x + 2.5f, s.y + 2.5f}, {s.x + 2.5f, s.y - 2.5f}};
            const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
            for (int v = 0; v < 4; ++v) {
                EXPECT_FLOAT_EQ(d.positions[v][0], corners[v][0]) << "vertex " << v;
                EXPECT_FLOAT_EQ(d.positions[v][1], corners[v][1]) << "vertex " << v;
                // D3DFVF_XYZRHW marks positions as already transformed, so x and y are screen
                // pixels and the fourth value, the reciprocal of w, is 1.
                EXPECT_EQ(d.positions[v][2], 0.0f) << "vertex " << v;
                EXPECT_EQ(d.positions[v][3], 1.0f) << "vertex " << v;
                EXPECT_EQ(d.texCoords[v][0], uv[v][0]) << "vertex " << v;
                EXPECT_EQ(d.texCoords[v][1], uv[v][1]) << "vertex " << v;
            }
            const std::uint32_t g = r.grey[i];
            // Red, green and blue carry the same level: 62 is 0x3E and gives 0x003E3E3E at all
            // four corners.
            EXPECT_EQ(d.colors, std::vector<std::uint32_t>(4, g << 16 | g << 8 | g)) << "grey, alpha 0";
        }
    }
}

TEST(SparkSwarm, TheGraveyardAndTheCryptGetTheirOwnSwarms) {
    struct Case {
        const char* name;
        int fileScene;  // the settings file's numbering
        int count;
        Area area;      // at the default 800 across
    };
    const Case cases[] = {
        {"graveyard", 2, 20, {0, 296, 800, 390}},
        {"crypt", 1, 40, {0, 278, 800, 429}},
        {"witch's house has none", 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run lets the archive go once its assets are loaded.
        ASSERT_TRUE(CResourceArchive::Instance().OpenView(MapFileReadOnly(HM_RESOURCE_DAT)));
        SaverRun run("hm-spark-swarm-test", c.fileScene);
        run.Run();
        CSaverApp& app = *run.app;
        ASSERT_FALSE(app.fatalError);
        ASSERT_EQ(app.width, 800);
        const CSparkSwarm* swarm = nullptr;
        if (auto* graveyard = dynamic_cast<GraveyardScene*>(app.ChosenScene())) swarm = graveyard->sparks.get();
        if (auto* crypt = dynamic_cast<CryptScene*>(app.ChosenScene())) swarm = crypt->sparks.get();
        if (c.count == 0) {
            EXPECT_EQ(swarm, nullptr);
            continue;
        }
        ASSERT_TRUE(swarm);
        const CSparkSwarm& s = *swarm;
        EXPECT_EQ(s.sparks.size(), static_cast<std::size_t>(c.count));
        EXPECT_FLOAT_EQ(s.halfSize, 2.34375f);
        EXPECT_EQ(s.left, c.area.left);
        EXPECT_EQ(s.top, c.area.top);
        EXPECT_EQ(s.right, c.area.right);
        EXPECT_EQ(s.bottom, c.area.bottom);
        EXPECT_EQ(s.speedX, 1.0f);
        EXPECT_EQ(s.speedY, 0.2f);
    }
}

}  // namespace
