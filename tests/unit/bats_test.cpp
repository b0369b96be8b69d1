// Bats: where a bat starts, what every new waypoint must look like, how a bat
// moves and turns along a segment, the shared wing beat and the key-frame
// blend. Each waypoint is judged by what it shows (its box, its step, its
// height, the side it turned to); the generator is only asked how many draws
// an operation took, since the order of the draws is what the pictures keep.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "scenes/Random.h"
#include "scenes/shared/Bats.h"
#include "support/Lcg.h"
#include "support/XFileFixtures.h"

namespace {

using Path = std::array<glm::vec3, 4>;

// A bat holds on to its centre, so the centre must outlive it; a temporary
// one (it would dangle by the first turn) does not compile.
const glm::vec3 kOrigin(0, 0, 0);
// With a non-reference type the trait asks about an rvalue. The const line matters as much as the
// plain one: a const temporary does not bind to a vec3&& overload but does bind to a const vec3&,
// so deleting just the former would let it through.
static_assert(!std::is_constructible_v<CBat, glm::vec3>);
static_assert(!std::is_constructible_v<CBat, const glm::vec3>);
// A dvec3 would first be converted to a temporary vec3, and the bat would then hold a reference to
// that temporary.
static_assert(!std::is_constructible_v<CBat, glm::dvec3>);
static_assert(std::is_constructible_v<CBat, const glm::vec3&>);

void SetPath(CBat& bat, const Path& p) {
    bat.P0 = p[0];
    bat.P1 = p[1];
    bat.P2 = p[2];
    bat.P3 = p[3];
}

// Seeds far apart: neighbouring seeds start the generator on nearly the same value.
std::uint32_t SeedOf(int i) { return 0x9E3779B9u * static_cast<std::uint32_t>(i + 1); }

// How many draws were made since the generator was given this seed, found by
// where the next two values stand in the seed's own sequence.
int DrawsMadeSince(std::uint32_t seed) {
    const int first = Rand(), second = Rand();
    Lcg g(seed);
    int previous = g.Next();
    for (int n = 0; n < 1000; ++n) {
        const int next = g.Next();
        if (previous == first && next == second) return n;
        previous = next;
    }
    return -1;
}

// Makes the bat finish its segment on this update, whatever the jitter;
// answers the draws the update made.
int AdvanceOnce(CBat& bat, std::uint32_t seed) {
    bat.t = 1.0f;
    SeedRandom(seed);
    bat.Update(5000);
    return DrawsMadeSince(seed);
}

glm::vec3 Row(const D3DMATRIX& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

bool Finite(const D3DMATRIX& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") against (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// A rotation in the ground plane, x turning towards z.
glm::vec2 Turned(const glm::vec2& v, float angle) {
    return {v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle)};
}

// The angle from one ground direction to another, positive from x towards z.
float TurnFrom(const glm::vec2& from, const glm::vec2& to) {
    return std::atan2(from.x * to.y - from.y * to.x, glm::dot(from, to));
}

glm::vec2 Ground(const glm::vec3& v) { return {v.x, v.z}; }

// A new waypoint as the flight rules allow it, judged from the path alone:
// five units on across the ground, turned less than a radian from the heading
// to whichever side leans nearer the centre, climbing or falling at most 2.5,
// and kept between the floor and the ceiling unless it swooped. Answers the
// draws making it took: the turn, the climb and, only for a height that fell
// inside the swoop band, the swoop number.
int ExpectNewWaypoint(const glm::vec3& heading, const glm::vec3& from, const glm::vec3& to, const glm::vec3& centre) {
    const glm::vec2 step = Ground(to - from);
    EXPECT_NEAR(glm::length(step), 5.0f, 1e-4f) << "five units on across the ground";
    const glm::vec2 d = glm::normalize(Ground(heading)), n = glm::normalize(step);
    const float turn = TurnFrom(d, n);
    EXPECT_LT(std::abs(turn), 1.0f) << "a turn of less than a radian";
    // The candidate the bat did not take turns as far the other way; with
    // both the same length, the nearer one to the centre has the larger dot.
    const glm::vec2 other = Turned(d, -turn), toCentre = Ground(centre - from);
    EXPECT_GE(glm::dot(toCentre, n), glm::dot(toCentre, other) - 1e-4f * glm::length(toCentre))
        << "turned " << turn << " away from the side nearer the centre";

    const float y = to.y, base = from.y;
    if (y == 0.7f) {
        // Only a height strictly between 5 and 15 swoops, and a step climbs at most 2.5.
        EXPECT_GT(base, 2.5f) << "swooped from a height below the band's reach";
        EXPECT_LT(base, 17.5f) << "swooped from a height above the band's reach";
    } else {
        EXPECT_GE(y, 5.0f) << "below the floor";
        EXPECT_LE(y, 40.0f) << "above the ceiling";
        if (y == 5.0f) {
            EXPECT_LE(base - 2.5f, 5.0f + 1e-4f) << "at the floor from a height no fall reaches it from";
        } else if (y == 40.0f) {
            EXPECT_GE(base + 2.495f, 40.0f - 1e-4f) << "at the ceiling from a height no climb reaches it from";
        } else {
            EXPECT_GE(y - base, -2.5f - 1e-4f) << "fell too far";
            EXPECT_LE(y - base, 2.495f + 1e-4f) << "climbed too far";
        }
    }
    const bool swoopDrawn = y == 0.7f || (y > 5.0f && y < 15.0f);
    return swoopDrawn ? 3 : 2;
}

void ExpectInBox(const glm::vec3& p, const glm::vec3& centre) {
    // The centre's second value lifts the box in z and its third in y.
    EXPECT_GE(p.x - centre.x, -150.0f - 1e-3f);
    EXPECT_LE(p.x - centre.x, 149.9f + 1e-3f);
    EXPECT_GE(p.z - centre.y, -150.0f - 1e-3f);
    EXPECT_LE(p.z - centre.y, 149.9f + 1e-3f);
    EXPECT_GE(p.y - centre.z, -25.0f - 1e-3f);
    EXPECT_LE(p.y - centre.z, 24.9f + 1e-3f);
}

// Rows 0 to 2 of a placement: unit length, at right angles, turning the
// model without mirroring it, the wings level and the back never down.
void ExpectUpright(const D3DMATRIX& m) {
    const glm::vec3 nose = Row(m, 0), back = Row(m, 1), side = Row(m, 2);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(glm::length(Row(m, r)), 1.0f, 1e-4f) << "row " << r;
        EXPECT_EQ(m.m[r][3], 0.0f) << "row " << r;
    }
    EXPECT_NEAR(glm::dot(nose, back), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(nose, side), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(back, side), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::cross(nose, back), side), 1.0f, 1e-4f) << "the model is mirrored";
    EXPECT_NEAR(side.y, 0.0f, 1e-6f) << "the wings roll";
    EXPECT_GE(back.y, 0.0f) << "the back points down";
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(Bat, ConstructionStartsInTheBoxAndAlreadyTurnsTowardsTheCentre) {
    struct Case {
        const char* name;
        std::uint32_t seed;
        glm::vec3 centre;
    };
    const Case cases[] = {
        {"flock over the graveyard", 1, {0, 0, 0}},
        {"flock of the witch's house", 2024, {0, 0, -10}},
        // Each component different, so a swapped axis shows.
        {"lopsided centre", 0xBEEF, {7, -20, 33}},
        {"another seed", 99991, {-3, 12, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(c.seed);
        const CBat bat(c.centre);
        const int draws = DrawsMadeSince(c.seed);
        EXPECT_EQ(&bat.centre, &c.centre) << "the bat follows its flock's centre, not a copy";
        // Two advances leave the last two of the four box points as P0 and P1.
        {
            SCOPED_TRACE("P0");
            ExpectInBox(bat.P0, c.centre);
        }
        {
            SCOPED_TRACE("P1");
            ExpectInBox(bat.P1, c.centre);
        }
        EXPECT_GE(bat.t, 0.0f);
        EXPECT_LE(bat.t, 0.99f + 1e-6f);
        EXPECT_NEAR(bat.t * 100, std::round(bat.t * 100), 1e-3) << "the start is a whole hundredth of the segment";
        int expected = 4 * 3 + 1;
        {
            SCOPED_TRACE("first advance");
            expected += ExpectNewWaypoint(bat.P1 - bat.P0, bat.P1, bat.P2, c.centre);
        }
        {
            SCOPED_TRACE("second advance");
            expected += ExpectNewWaypoint(bat.P2 - bat.P1, bat.P2, bat.P3, c.centre);
        }
        EXPECT_EQ(draws, expected) << "four box points, the start, two advances";
    }
}

TEST(Bat, StartsSpreadOverTheWholeBoxAndTheWholeSegment) {
    const glm::vec3 centre(7, -20, 33);
    glm::vec3 low(1e9f), high(-1e9f);
    std::array<bool, 100> startSeen{};
    for (int i = 0; i < 3000; ++i) {
        SeedRandom(SeedOf(i));
        const CBat bat(centre);
        const long hundredths = std::lround(bat.t * 100);
        ASSERT_GE(hundredths, 0);
        ASSERT_LT(hundredths, 100);
        startSeen[static_cast<std::size_t>(hundredths)] = true;
        for (const glm::vec3& p : {bat.P0, bat.P1}) {
            ExpectInBox(p, centre);
            // Offsets laid out as the box reads them: x, then z by the second value, y by the third.
            const glm::vec3 offset(p.x - centre.x, p.z - centre.y, p.y - centre.z);
            low = glm::min(low, offset);
            high = glm::max(high, offset);
        }
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_NEAR(low.x, -150, 0.5f);
    EXPECT_NEAR(high.x, 149.9f, 0.5f);
    EXPECT_NEAR(low.y, -150, 0.5f);
    EXPECT_NEAR(high.y, 149.9f, 0.5f);
    EXPECT_NEAR(low.z, -25, 0.5f);
    EXPECT_NEAR(high.z, 24.9f, 0.5f);
    for (std::size_t h = 0; h < startSeen.size(); ++h) EXPECT_TRUE(startSeen[h]) << "no bat starts at " << h << "/100";
}

TEST(BatFlock, MakesItsBatsInOrderAroundItsOwnCentre) {
    const glm::vec3 centre(1, 2, -10);
    for (int count : {3, 1, 0, -4}) {
        SCOPED_TRACE("count " + std::to_string(count));
        SeedRandom(777);
        const CBatFlock flock(count, centre);
        const int afterFlock = Rand();
        EXPECT_EQ(flock.centre, centre);
        ASSERT_EQ(flock.bats.size(), static_cast<std::size_t>(count > 0 ? count : 0));
        if (count >= 0) EXPECT_EQ(flock.count, count);

        // The same bats made one by one from the same seed: the flock adds
        // no draws and keeps the order.
        SeedRandom(777);
        std::vector<std::unique_ptr<CBat>> alone;
        for (std::size_t i = 0; i < flock.bats.size(); ++i) alone.push_back(std::make_unique<CBat>(flock.centre));
        EXPECT_EQ(Rand(), afterFlock);
        for (std::size_t i = 0; i < flock.bats.size(); ++i) {
            SCOPED_TRACE("bat " + std::to_string(i));
            const CBat& bat = *flock.bats[i];
            EXPECT_EQ(&bat.centre, &flock.centre);
            EXPECT_EQ(bat.P0, alone[i]->P0);
            EXPECT_EQ(bat.P1, alone[i]->P1);
            EXPECT_EQ(bat.P2, alone[i]->P2);
            EXPECT_EQ(bat.P3, alone[i]->P3);
            EXPECT_EQ(bat.t, alone[i]->t);
        }
    }
}

// A bent path close to the origin, so that directions are resolved finely.
const Path kBend = {glm::vec3(-5, 10, 0), glm::vec3(0, 10, 0), glm::vec3(5, 12, 3), glm::vec3(8, 11, 8)};

TEST(Bat, UpdateMovesAlongTheSegmentAndAdvancesAtMostOnce) {
    struct Case {
        const char* name;
        float t;
        double elapsed;
        bool advances;
    };
    const Case cases[] = {
        {"no time passes, a jitter is still drawn", 0.25f, 0, false},
        {"one frame", 0.25f, 16.7, false},
        {"from the start of the segment", 0.0f, 700, false},
        {"past the end", 0.9f, 400, true},
        {"a stalled machine: one segment, no more", 0.5f, 1e7, true},
    };
    const glm::vec3 centre(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(centre);
        SetPath(bat, kBend);
        bat.t = c.t;
        SeedRandom(4321);
        const D3DMATRIX m = bat.Update(c.elapsed);
        const int draws = DrawsMadeSince(4321);

        if (c.advances) {
            EXPECT_EQ(bat.t, 0.0f) << "the excess is dropped";
            EXPECT_EQ(bat.P0, kBend[1]);
            EXPECT_EQ(bat.P1, kBend[2]);
            EXPECT_EQ(bat.P2, kBend[3]) << "one segment on, no more";
            EXPECT_EQ(draws, 1 + ExpectNewWaypoint(bat.P2 - bat.P1, bat.P2, bat.P3, centre));
        } else {
            // A segment lasts 1500 to 2499 ms, the jitter drawn anew each frame.
            EXPECT_GE(bat.t, c.t + c.elapsed / 2499 - 1e-6);
            EXPECT_LE(bat.t, c.t + c.elapsed / 1500 + 1e-6);
            const Path now = {bat.P0, bat.P1, bat.P2, bat.P3};
            EXPECT_EQ(now, kBend) << "no waypoint moves within a segment";
            EXPECT_EQ(draws, 1) << "one jitter per update";
        }
        ExpectNear(Row(m, 3), bat.PointAt(bat.t), 1e-5f, "position");
        EXPECT_EQ(m.m[3][3], 1.0f);
    }
}

// A bat heading east on a level flight, its next waypoint starting at this height.
Path LevelAt(float height) {
    return {glm::vec3(-10, 20, 30), glm::vec3(-5, 20, 30), glm::vec3(0, height, 30), glm::vec3(5, height, 30)};
}

// Seeds under which a bat's next waypoint neither climbs nor falls, found by
// flying well above the swoop band: the height rules then see exactly the
// height a case sets.
std::vector<std::uint32_t> LevelSeeds(std::size_t wanted) {
    std::vector<std::uint32_t> seeds;
    SeedRandom(1);
    CBat bat(kOrigin);
    for (int i = 0; seeds.size() < wanted && i < 200000; ++i) {
        SetPath(bat, LevelAt(20));
        AdvanceOnce(bat, SeedOf(i));
        if (bat.P3.y == 20.0f) seeds.push_back(SeedOf(i));
    }
    return seeds;
}

TEST(Bat, TheNewWaypointHeightIsRaisedSwoopsOrIsCapped) {
    struct Case {
        const char* name;
        float height;  // the new waypoint's height before the rules
        float stays;   // the height it keeps when it does not swoop
        bool swoopDrawn;
    };
    const Case cases[] = {
        {"exactly 5 stays and draws nothing", 5, 5, false},
        {"below 5 is raised, and 5 is outside the band", 4.99f, 5, false},
        {"far below", -30, 5, false},
        {"14.9 swoops half the time", 14.9f, 14.9f, true},
        {"just above 5 swoops half the time", 5.01f, 5.01f, true},
        {"exactly 15 is outside the band", 15, 15, false},
        {"exactly 40 stays", 40, 40, false},
        {"above 40 is capped", 40.5f, 40, false},
    };
    const std::vector<std::uint32_t> seeds = LevelSeeds(12);
    ASSERT_EQ(seeds.size(), 12u) << "no level flight found";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int swoops = 0;
        for (std::uint32_t seed : seeds) {
            SeedRandom(1);
            CBat bat(kOrigin);
            SetPath(bat, LevelAt(c.height));
            const int draws = AdvanceOnce(bat, seed);
            EXPECT_EQ(bat.P2.y, c.height);
            if (c.swoopDrawn && bat.P3.y == 0.7f) ++swoops;
            else EXPECT_EQ(bat.P3.y, c.stays);
            EXPECT_EQ(draws, c.swoopDrawn ? 4 : 3) << "the swoop number is drawn only inside the band";
        }
        if (c.swoopDrawn) {
            EXPECT_GT(swoops, 0) << "never swooped";
            EXPECT_LT(swoops, static_cast<int>(seeds.size())) << "always swooped";
        } else {
            EXPECT_EQ(swoops, 0);
        }
    }
}

TEST(Bat, SwoopsOnlyFromTheBandAndThenAboutHalfTheTime) {
    struct Case {
        const char* name;
        float height;  // where the new waypoint starts; it climbs or falls up to 2.5
        float swoopsAtLeast, swoopsAtMost;  // share of waypoints that swoop
        float lowest, highest;              // of the waypoints that do not
    };
    const Case cases[] = {
        {"well below the floor", -30, 0, 0, 5, 5},
        {"at the floor: raised, or just inside the band", 5, 0.05f, 0.45f, 5, 7.495f},
        {"the middle of the band", 10, 0.4f, 0.6f, 7.5f, 12.495f},
        {"well above the band", 20, 0, 0, 17.5f, 22.495f},
        {"at the ceiling", 39, 0, 0, 36.5f, 40},
        {"above the ceiling", 45, 0, 0, 40, 40},
    };
    const int samples = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int swoops = 0;
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < samples; ++i) {
            SeedRandom(1);
            CBat bat(kOrigin);
            SetPath(bat, LevelAt(c.height));
            const int draws = AdvanceOnce(bat, SeedOf(i));
            EXPECT_EQ(draws, 1 + ExpectNewWaypoint(bat.P2 - bat.P1, bat.P2, bat.P3, kOrigin));
            if (bat.P3.y == 0.7f) {
                ++swoops;
            } else {
                lowest = std::min(lowest, bat.P3.y);
                highest = std::max(highest, bat.P3.y);
            }
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GE(swoops, c.swoopsAtLeast * samples);
        EXPECT_LE(swoops, c.swoopsAtMost * samples);
        // The climbs drawn reach both ends of their range.
        EXPECT_NEAR(lowest, c.lowest, 0.05f);
        EXPECT_NEAR(highest, c.highest, 0.05f);
    }
}

TEST(Bat, TurnsTheWayThatPointsMoreTowardsTheCentre) {
    struct Case {
        const char* name;
        glm::vec3 from, to;  // the segment that ends where the new one starts
        glm::vec3 centre;
        int side;  // +1 turns from x towards z, -1 from x away from z
    };
    // Heights of 20 keep the new waypoint outside the swoop band.
    const Case cases[] = {
        {"east, centre to the north", {-5, 20, 0}, {0, 20, 0}, {0, 20, 50}, +1},
        {"east, centre to the south", {-5, 20, 0}, {0, 20, 0}, {0, 20, -50}, -1},
        {"east, centre dead ahead: a tie turns south", {-5, 20, 0}, {0, 20, 0}, {100, 20, 0}, -1},
        {"east, centre behind: a tie turns south", {-5, 20, 0}, {0, 20, 0}, {-100, 20, 0}, -1},
        {"north, centre to the west", {0, 20, -5}, {0, 20, 0}, {-40, 20, 0}, +1},
        {"climbing east, the step stays five across", {-3, 16, 0}, {0, 20, 0}, {0, 20, 50}, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(c.centre);
        bool turned = false;
        for (int i = 0; i < 20; ++i) {
            SetPath(bat, {glm::vec3(0, 20, -20), glm::vec3(0, 20, -10), c.from, c.to});
            const int draws = AdvanceOnce(bat, SeedOf(i));
            EXPECT_EQ(draws, 1 + ExpectNewWaypoint(c.to - c.from, bat.P2, bat.P3, c.centre));
            const float turn = TurnFrom(glm::normalize(Ground(c.to - c.from)), glm::normalize(Ground(bat.P3 - bat.P2)));
            EXPECT_GE(turn * c.side, 0.0f) << "seed " << i << " turned " << turn;
            turned = turned || std::abs(turn) > 1e-3f;
        }
        EXPECT_TRUE(turned) << "no seed turned at all, so the side was never seen";
    }
}

TEST(Bat, EveryNewWaypointOfALongFlightFollowsTheRules) {
    struct Case {
        const char* name;
        std::uint32_t seed;
        glm::vec3 centre, movedTo;  // the flock's centre moves halfway through
    };
    const Case cases[] = {
        {"graveyard", 5, {0, 0, 0}, {0, 0, 0}},
        {"witch's house", 6, {0, 0, -10}, {0, 0, -10}},
        {"a centre that moves away", 7, {7, -20, 33}, {-200, 60, 10}},
    };
    const int frames = 4000, kStallEvery = 601;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(c.seed);
        CBatFlock flock(2, c.centre);
        std::vector<int> segments(flock.bats.size(), 0);
        for (int frame = 0; frame < frames; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            if (frame == frames / 2) flock.centre = c.movedTo;
            // Now and then the machine stalls.
            const double elapsed = frame % kStallEvery == kStallEvery - 1 ? 9000 : 16.7;
            for (std::size_t b = 0; b < flock.bats.size(); ++b) {
                CBat& bat = *flock.bats[b];
                const CBat before = bat;
                const glm::vec3 was = before.PointAt(before.t);
                const std::uint32_t seed = SeedOf(frame * 2 + static_cast<int>(b));
                SeedRandom(seed);
                const D3DMATRIX m = bat.Update(elapsed);
                const int draws = DrawsMadeSince(seed);

                ExpectNear(Row(m, 3), bat.PointAt(bat.t), 1e-4f, "placed on its curve");
                ExpectUpright(m);
                if (bat.P1 != before.P1) {
                    ++segments[b];
                    EXPECT_EQ(bat.t, 0.0f);
                    EXPECT_EQ(bat.P0, before.P1);
                    EXPECT_EQ(bat.P1, before.P2);
                    EXPECT_EQ(bat.P2, before.P3);
                    // The new segment starts where the old one ends and in its direction.
                    const float h = 0.01f;
                    ExpectNear(bat.PointAt(0), before.PointAt(1), 1e-3f, "the curve breaks between segments");
                    ExpectNear(bat.PointAt(h) - bat.PointAt(-h), before.PointAt(1 + h) - before.PointAt(1 - h), 1e-3f,
                               "the curve bends sharply between segments");
                    EXPECT_EQ(draws, 1 + ExpectNewWaypoint(bat.P2 - bat.P1, bat.P2, bat.P3, flock.centre));
                } else {
                    EXPECT_GT(bat.t, before.t);
                    EXPECT_EQ(bat.P0, before.P0);
                    EXPECT_EQ(bat.P2, before.P2);
                    EXPECT_EQ(bat.P3, before.P3);
                    EXPECT_EQ(draws, 1);
                    // Over one short frame the nose points the way the bat just
                    // moved; the first segment, shaped by a box point far
                    // behind, loops too fast for a frame's chord to show it.
                    if (elapsed < 20 && segments[b] > 0)
                        EXPECT_GT(glm::dot(Row(m, 0), glm::normalize(Row(m, 3) - was)), 0.95f);
                }
            }
            if (::testing::Test::HasFailure()) return;
        }
        // 1.5 to 2.5 seconds a segment; a stall ends one early, never more.
        const int stalls = frames / kStallEvery;
        const double flown = (frames - stalls) * 16.7;
        for (std::size_t b = 0; b < segments.size(); ++b) {
            SCOPED_TRACE("bat " + std::to_string(b));
            EXPECT_GE(segments[b], flown / 2500 - 1);
            EXPECT_LE(segments[b], flown / 1500 + stalls);
        }
    }
}

TEST(Bat, ADegenerateHeadingKeepsTheLastOneAndNeverPutsNanIntoThePath) {
    struct Case {
        const char* name;
        glm::vec3 from, to;  // the finished segment
        glm::vec3 centre;
        bool ownHeading;  // the segment has a heading of its own to turn from
    };
    const Case cases[] = {
        {"straight up", {0, 10, 0}, {0, 12, 0}, {30, 0, 30}, false},
        {"straight down", {3, 30, 3}, {3, 25, 3}, {30, 0, 30}, false},
        {"a segment of no length", {4, 20, 4}, {4, 20, 4}, {30, 0, 30}, false},
        {"the segment ends on the centre", {-5, 20, 0}, {0, 20, 0}, {0, 20, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several turns, so that a wrong heading cannot hide inside one turn's slack.
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("seed " + std::to_string(i));
            SeedRandom(1);
            CBat bat(c.centre);
            // A first, ordinary segment north gives the bat a heading to keep,
            // well away from any direction a bat could be given unasked.
            SetPath(bat, {glm::vec3(0, 20, -20), glm::vec3(0, 20, -15), glm::vec3(0, 20, -10), glm::vec3(0, 20, -5)});
            AdvanceOnce(bat, SeedOf(i));
            const glm::vec3 kept = bat.P3 - bat.P2;
            const glm::vec3 heading = c.ownHeading ? c.to - c.from : kept;

            SetPath(bat, {bat.P1, bat.P2, c.from, c.to});
            const int draws = AdvanceOnce(bat, SeedOf(100 + i));
            for (const glm::vec3* p : {&bat.P0, &bat.P1, &bat.P2, &bat.P3}) ASSERT_TRUE(Finite(*p));
            // Five units across, turned from the kept heading as from any other.
            EXPECT_EQ(draws, 1 + ExpectNewWaypoint(heading, bat.P2, bat.P3, c.centre));
            SeedRandom(SeedOf(200 + i));
            for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Finite(bat.Update(400)));
        }
    }
}

TEST(Bat, AVerticalOrStillFlightKeepsTheLastOrientation) {
    struct Case {
        const char* name;
        Path path;
        bool flownBefore;  // a frame heading north comes first
    };
    const Path up = {glm::vec3(2, 0, 2), glm::vec3(2, 1, 2), glm::vec3(2, 2, 2), glm::vec3(2, 3, 2)};
    const Path still = {glm::vec3(1, 9, 1), glm::vec3(1, 9, 1), glm::vec3(1, 9, 1), glm::vec3(1, 9, 1)};
    const Case cases[] = {
        {"climbing straight up, first frame", up, false},
        {"hovering on one point, first frame", still, false},
        {"climbing straight up after flying north", up, true},
        {"hovering after flying north", still, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(kOrigin);
        D3DMATRIX last{};
        if (c.flownBefore) {
            SetPath(bat, {glm::vec3(0, 10, -1), glm::vec3(0, 10, 0), glm::vec3(0, 10, 1), glm::vec3(0, 10, 2)});
            bat.t = 0.5f;
            last = bat.Update(0);
            ExpectNear(Row(last, 0), glm::vec3(0, 0, 1), 1e-5f, "flying north");
        }
        SetPath(bat, c.path);
        bat.t = 0.5f;
        const D3DMATRIX m = bat.Update(0);
        ASSERT_TRUE(Finite(m));
        ExpectUpright(m);
        if (c.flownBefore)
            for (int r = 0; r < 3; ++r) ExpectNear(Row(m, r), Row(last, r), 1e-6f, "turned from the last heading");
        ExpectNear(Row(m, 3), bat.PointAt(0.5f), 1e-5f, "position");
    }
}

TEST(Bat, TheCurvePassesItsWaypointsLeavingEachTowardsItsNeighbours) {
    struct Case {
        const char* name;
        Path path;
    };
    const Case cases[] = {
        {"a bend", kBend},
        {"a U-turn", {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 0, 1), glm::vec3(0, 0, 1)}},
        {"a swoop far from the origin",
         {glm::vec3(100, 30, -80), glm::vec3(104, 12, -77), glm::vec3(108, 0.7f, -74), glm::vec3(111, 5, -70)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(kOrigin);
        SetPath(bat, c.path);
        EXPECT_EQ(bat.PointAt(0), c.path[1]);
        ExpectNear(bat.PointAt(1), c.path[2], 1e-4f, "at 1");
        // Each end leaves in the direction from the waypoint before to the one after.
        const float h = 1e-2f;
        ExpectNear((bat.PointAt(h) - bat.PointAt(-h)) / (2 * h), 0.5f * (c.path[2] - c.path[0]), 2e-3f, "leaving P1");
        ExpectNear((bat.PointAt(1 + h) - bat.PointAt(1 - h)) / (2 * h), 0.5f * (c.path[3] - c.path[1]), 2e-3f,
                   "arriving at P2");
    }
}

TEST(Bat, NearTheEndOfASegmentTheDirectionIsTakenBackwards) {
    // A tight U-turn: the chords just ahead and just behind a point differ
    // by several thousandths of a radian, well above float noise here.
    const Path uTurn = {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 0, 1), glm::vec3(0, 0, 1)};
    struct Case {
        float t;
        bool backwards;
    };
    for (const Case& c : {Case{0.0f, false}, Case{0.5f, false}, Case{0.99f, false}, Case{0.996f, true},
                          Case{0.999f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE("t " + std::to_string(c.t));
        SeedRandom(1);
        CBat bat(kOrigin);
        SetPath(bat, uTurn);
        bat.t = c.t;
        const D3DMATRIX m = bat.Update(0);
        ASSERT_EQ(bat.t, c.t);
        const glm::vec3 at = bat.PointAt(c.t);
        const glm::vec3 ahead = glm::normalize(bat.PointAt(c.t + 0.005f) - at);
        const glm::vec3 behind = glm::normalize(at - bat.PointAt(c.t - 0.005f));
        ASSERT_GT(glm::length(ahead - behind), 2e-3f);
        ExpectNear(Row(m, 0), c.backwards ? behind : ahead, 2e-4f, "nose");
    }
}

TEST(Bat, WorldMatrixTurnsTheNoseAlongTheFlightWithTheBackUp) {
    struct Case {
        const char* name;
        glm::vec3 velocity;  // per unit of t, on a straight path
        glm::vec3 x, y, z;   // the rows expected
    };
    const Case cases[] = {
        {"east", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"west", {-3, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"north", {0, 0, 2}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"climbing east", {3, 4, 0}, {0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1}},
        {"climbing north", {0, 3, 4}, {0, 0.6f, 0.8f}, {0, 0.8f, -0.6f}, {-1, 0, 0}},
    };
    const glm::vec3 start(2, 10, -4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(kOrigin);
        SetPath(bat, {start - c.velocity, start, start + c.velocity, start + 2.0f * c.velocity});
        bat.t = 0.25f;
        const D3DMATRIX m = bat.Update(0);
        ExpectNear(Row(m, 0), c.x, 1e-4f, "row 0");
        ExpectNear(Row(m, 1), c.y, 1e-4f, "row 1");
        ExpectNear(Row(m, 2), c.z, 1e-4f, "row 2");
        ExpectUpright(m);
        // Evenly spaced waypoints on a line: the bat moves at an even pace.
        ExpectNear(Row(m, 3), start + 0.25f * c.velocity, 1e-5f, "position");
    }
}

TEST(Bats, TheWingsBeatOnceEveryQuarterSecond) {
    struct Case {
        double timeNow;
        float w;
    };
    // Fractions of a time unit are cut off before the remainder by 250 is taken: 375.9 counts as
    // 375, leaving 125 and a phase of 0.5. The last case needs more precision than a float has,
    // since near 86400125 floats are 8 apart and 86400128 would give 0.512.
    const Case cases[] = {
        {0, 0},       {0.99, 0},     {125, 0.5f},     {249, 0.996f},   {250, 0},
        {375.9, 0.5f}, {499, 0.996f}, {500, 0},       {612, 0.448f},   {86400125.5, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeNow);
        EXPECT_NEAR(FlapPhase(c.timeNow), c.w, 1e-5);
    }
}

// Key frames with the same three vertices; each file has its own normals and
// texture coordinates, which the blend must leave as the working mesh has them.
std::string KeyFrame(const std::vector<xfixture::Vec3>& positions, const xfixture::Vec3& normal, float u) {
    std::vector<xfixture::Vec3> normals(positions.size(), normal);
    std::vector<std::array<float, 2>> uv;
    for (std::size_t i = 0; i < positions.size(); ++i) uv.push_back({u, 0.5f * static_cast<float>(i)});
    return xfixture::TextFile({xfixture::Mesh("bat", positions, {{0, 1, 2}})
                                   .With(xfixture::Normals(normals))
                                   .With(xfixture::TexCoords(uv))});
}

void Load(CMeshObject& mesh, const std::string& bytes) {
    ASSERT_EQ(mesh.Load(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())),
              S_OK);
}

D3DVERTEX* Vertices(CMeshObject& mesh, std::uint32_t* count) {
    D3DVERTEX* v = nullptr;
    std::uint16_t* indices = nullptr;
    std::uint32_t indexCount = 0;
    mesh.GetMeshGeometry("", &v, count, &indices, &indexCount);
    return v;
}

TEST(Bats, TheWorkingMeshBlendsTheKeyFramesByThePhase) {
    const std::vector<xfixture::Vec3> key[3] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 2, 1}, {1, 3, -1}, {4, 1, 0}},
        {{-2, 0, 5}, {1, -3, 2}, {0.5f, 6, -4}},
    };
    CMeshObject frames[3], working;
    Load(frames[0], KeyFrame(key[0], {0, 0, -1}, 0.25f));
    Load(frames[1], KeyFrame(key[1], {1, 0, 0}, 0.5f));
    Load(frames[2], KeyFrame(key[2], {0, 1, 0}, 0.75f));
    Load(working, KeyFrame(key[0], {0, 0, -1}, 0.25f));
    CMeshObject* const framePointers[3] = {&frames[0], &frames[1], &frames[2]};

    struct Case {
        const char* name;
        float w;
        int a, b;  // key frames blended
        float s;   // how far from a towards b
        bool exact;
    };
    const float belowFirst = std::nextafter(0.33f, 0.0f);
    const Case cases[] = {
        {"phase 0 is key frame 0", 0, 0, 0, 0, true},
        {"between 0 and 1", 0.2f, 0, 1, 0.6f, false},
        {"just below 0.33 is nearly key frame 1", belowFirst, 0, 1, 3 * belowFirst, false},
        {"0.33 is key frame 1", 0.33f, 1, 1, 0, true},
        {"between 1 and 2", 0.5f, 1, 2, 3 * (0.5f - 0.33f), false},
        {"0.66 is key frame 2", 0.66f, 2, 2, 0, true},
        {"between 2 and 0", 0.8f, 2, 0, 3 * (0.8f - 0.66f), false},
        {"1 overshoots key frame 0", 1, 2, 0, 3 * (1 - 0.66f), false},
        {"beyond 1 counts as 1", 1.7f, 2, 0, 3 * (1 - 0.66f), false},
        {"back to the start", 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MorphKeyFrames(working, framePointers, c.w);
        std::uint32_t count = 0;
        const D3DVERTEX* v = Vertices(working, &count);
        ASSERT_EQ(count, 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("vertex " + std::to_string(i));
            for (int axis = 0; axis < 3; ++axis) {
                const float from = key[c.a][i][axis], to = key[c.b][i][axis];
                const float actual = axis == 0 ? v[i].x : axis == 1 ? v[i].y : v[i].z;
                if (c.exact) EXPECT_EQ(actual, from) << "axis " << axis;
                else EXPECT_NEAR(actual, from + c.s * (to - from), 1e-5) << "axis " << axis;
            }
            EXPECT_EQ(v[i].nx, 0.0f);
            EXPECT_EQ(v[i].ny, 0.0f);
            EXPECT_EQ(v[i].nz, -1.0f);
            EXPECT_EQ(v[i].tu, 0.25f);
            EXPECT_EQ(v[i].tv, 0.5f * static_cast<float>(i));
        }
    }
    // The overshoot at 1 lands 2% beyond key frame 0 on the far side from key frame 2.
    MorphKeyFrames(working, framePointers, 1);
    std::uint32_t count = 0;
    EXPECT_NEAR(Vertices(working, &count)[2].y, 1 + 0.02f * (1 - 6), 1e-5);
}

}  // namespace
