// Bats: where a bat starts, how it picks its next waypoint, how it moves and
// turns along a segment, the shared wing beat and the key-frame blend. The
// generator is replayed here so each draw is checked against the order it
// must be made in.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "scenes/shared/Bats.h"
#include "scenes/Random.h"
#include "support/XFileFixtures.h"
#include "support/Lcg.h"

namespace {

using Path = std::array<glm::dvec3, 4>;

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

// Replays one random point of the box around the centre. The draws come in the order x, z, height,
// and c.y is added to z while c.z is added to the height; the lopsided centre below depends on
// that pairing. The offsets run from -150 to 149.9 across and from -25 to 24.9 in height, so a
// first draw of 1234 gives x = c.x - 26.6.
glm::dvec3 BoxPoint(Lcg& g, const glm::dvec3& c) {
    const double x = c.x + (g.Next() % 3000) * 0.1 - 150;
    const double z = c.y + ((g.Next() * 11) % 3000) * 0.1 - 150;
    const double y = c.z + ((g.Next() * 13) % 500) * 0.1 - 25;
    return {x, y, z};
}

// The next waypoint as a bat must choose it, drawing from g.
void NextWaypoint(Path& p, const glm::dvec3& centre, Lcg& g) {
    // The curve runs from p[1] to p[2], with the outer two points shaping its bends. Shifting by
    // one makes the old end point the new start, so the flight has no jump between segments.
    p[0] = p[1];
    p[1] = p[2];
    p[2] = p[3];
    // Both normalisations need distinct points: a segment of no length, or one that ends on the
    // centre, gives NaN here. This replay is therefore kept to ordinary paths, and the degenerate
    // ones are tested by their properties instead.
    const glm::dvec3 d = glm::normalize(p[2] - p[1]);
    const glm::dvec3 c = glm::normalize(centre - p[2]);
    // One draw serves both candidate turns: r1 turns the horizontal part of d by a, r2 by -a, with
    // a between 0 and 0.999 radians.
    const double a = (g.Next() % 1000) * 0.001;
    const glm::dvec3 r1(d.x * std::cos(a) - d.z * std::sin(a), 0, d.x * std::sin(a) + d.z * std::cos(a));
    const glm::dvec3 r2(d.x * std::cos(-a) - d.z * std::sin(-a), 0, d.x * std::sin(-a) + d.z * std::cos(-a));
    // r1 and r2 are equally long, so the longer sum with c belongs to the one pointing more
    // towards the centre. The comparison is strict, which hands a tie to r2. Normalising
    // afterwards makes up for the climb dropped from d, so the step below is five units across
    // however steep the segment was.
    const glm::dvec3 n = glm::normalize(glm::length(c + r2) < glm::length(c + r1) ? r1 : r2);
    // The climb is the second draw and lies between -2.5 and 2.495; a draw of 500 means level
    // flight.
    p[3] = p[2] + glm::dvec3(5 * n.x, (g.Next() % 1000) * 0.005 - 2.5, 5 * n.z);
    // The order of these rules matters. Raising to 5 comes first, so a raised point falls outside
    // the strict band and costs no draw, and the 0.7 of a swoop is not lifted again. A swoop lasts
    // for one waypoint: from 0.7 the next height is at most 3.195, which this line raises to 5.
    if (p[3].y < 5) p[3].y = 5;
    if (p[3].y > 5 && p[3].y < 15 && g.Next() % 10 > 4) p[3].y = 0.7;
    if (p[3].y > 40) p[3].y = 40;
}

// The reference curve, in double precision. It gives p[1] at s = 0 and p[2] at s = 1, and it may
// be evaluated slightly outside that range, as the direction test does for its chords.
glm::dvec3 CatmullRom(const Path& p, double s) {
    return 0.5 * (2.0 * p[1] + (p[2] - p[0]) * s + (2.0 * p[0] - 5.0 * p[1] + 4.0 * p[2] - p[3]) * s * s +
                  (3.0 * p[1] - p[0] - 3.0 * p[2] + p[3]) * s * s * s);
}

Path PathOf(const CBat& bat) { return {glm::dvec3(bat.P0), glm::dvec3(bat.P1), glm::dvec3(bat.P2), glm::dvec3(bat.P3)}; }

// Replaces the four points, narrowed to float, and leaves bat.t alone; a test that depends on the
// position along the segment sets t itself.
void SetPath(CBat& bat, const Path& p) {
    bat.P0 = glm::vec3(p[0]);
    bat.P1 = glm::vec3(p[1]);
    bat.P2 = glm::vec3(p[2]);
    bat.P3 = glm::vec3(p[3]);
}

void ExpectNear(const glm::vec3& actual, const glm::dvec3& expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Rows 0 to 2 hold the bat's own axes in world space and row 3 its position, since these matrices
// multiply row vectors.
glm::dvec3 Row(const D3DMATRIX& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

bool Finite(const D3DMATRIX& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A seed whose first draws, after the update's own jitter draw, give this
// turn, climb and swoop number (-1: any).
std::uint32_t SeedFor(int turn, int climb, int swoopDigit) {
    // The search has no upper limit, so the request must be one that can occur: turn and climb
    // from 0 to 999, the digit from 0 to 9. Anything larger would keep it looping.
    for (std::uint32_t seed = 1;; ++seed) {
        Lcg g(seed);
        g.Next();
        // The declarators are evaluated left to right, which matches the order turn, climb, swoop
        // in NextWaypoint. The digit is meaningful just when the new height falls inside the swoop
        // band; otherwise that draw is not made by the bat.
        const int a = g.Next() % 1000, c = g.Next() % 1000, s = g.Next() % 10;
        if ((turn < 0 || a == turn) && (climb < 0 || c == climb) && (swoopDigit < 0 || s == swoopDigit)) return seed;
    }
}

// Makes the bat finish its segment on the next update, whatever the jitter.
void ForceAdvance(CBat& bat) {
    // The jittered divisor lies between 1500 and 2499, so 5000 adds at least 2 to t and takes it
    // past 1 in every case.
    bat.t = 1.0f;
    bat.Update(5000);
}

TEST(Bat, ConstructionDrawsFourBoxPointsThenTheStartThenTwoAdvances) {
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
        EXPECT_EQ(&bat.centre, &c.centre) << "the bat follows its flock's centre, not a copy";

        // A second generator with the same seed replays the constructor. Each expected value must
        // be drawn in the constructor's order, because one misplaced draw shifts all that follow.
        Lcg g(c.seed);
        Path p;
        for (glm::dvec3& point : p) point = BoxPoint(g, c.centre);
        // The starting t, from 0 to 0.99, is drawn after the four box points and before the two
        // advances, so it has to be taken here even though it is compared further down.
        const double t = (g.Next() % 100) * 0.01;
        // Two advances: the third and fourth box points survive as P0 and P1.
        ExpectNear(bat.P0, p[2], 1e-4, "P0");
        ExpectNear(bat.P1, p[3], 1e-4, "P1");
        NextWaypoint(p, c.centre, g);
        NextWaypoint(p, c.centre, g);
        // P2 and P3 are computed through sines and normalisations rather than being box points,
        // hence the looser tolerance.
        ExpectNear(bat.P2, p[2], 1e-3, "P2");
        ExpectNear(bat.P3, p[3], 1e-3, "P3");
        EXPECT_FLOAT_EQ(bat.t, static_cast<float>(t));
        // Both generators must now stand at the same place; a surplus or missing draw in the
        // constructor would show here even if all the points matched.
        EXPECT_EQ(Rand(), g.Next()) << "no draw more or fewer than the construction's";
    }
}

TEST(BatFlock, MakesItsBatsInOrderAroundItsOwnCentre) {
    const glm::vec3 centre(1, 2, -10);
    // A negative count must give an empty flock, like 0. What the count field then holds is left
    // open, so it is compared for the other counts only.
    for (int count : {3, 1, 0, -4}) {
        SCOPED_TRACE("count " + std::to_string(count));
        SeedRandom(777);
        const CBatFlock flock(count, centre);
        EXPECT_EQ(flock.centre, centre);
        ASSERT_EQ(flock.bats.size(), static_cast<std::size_t>(count > 0 ? count : 0));
        if (count >= 0) EXPECT_EQ(flock.count, count);

        Lcg g(777);
        for (const auto& bat : flock.bats) {
            // The bats must refer to the flock's own member, not to the argument it was built
            // from, so that they share one centre that lives as long as the flock.
            EXPECT_EQ(&bat->centre, &flock.centre);
            Path p;
            for (glm::dvec3& point : p) point = BoxPoint(g, centre);
            // Stands for the draw of the starting t. Its value is not compared here, but skipping
            // it would put the rest of this bat and all later bats out of step.
            g.Next();
            ExpectNear(bat->P0, p[2], 1e-4, "P0");
            ExpectNear(bat->P1, p[3], 1e-4, "P1");
            // The resulting P2 and P3 are not compared; the two advances are replayed for their
            // draws, so that the next bat's box points start at the right number.
            NextWaypoint(p, centre, g);
            NextWaypoint(p, centre, g);
        }
        // For the counts 0 and -4 the loop above does not run, so this also shows that an empty
        // flock draws nothing.
        EXPECT_EQ(Rand(), g.Next());
    }
}

// A bent path close to the origin, so that directions are resolved finely.
const Path kBend = {glm::dvec3(-5, 10, 0), glm::dvec3(0, 10, 0), glm::dvec3(5, 12, 3), glm::dvec3(8, 11, 8)};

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
        // Constructing the bat used up draws, so the generator is seeded again to make the jitter
        // the first number Update takes.
        SeedRandom(4321);
        const D3DMATRIX m = bat.Update(c.elapsed);

        Lcg g(4321);
        // The jitter of -500 to 499 makes a segment last 1500 to 2499 in the units of elapsed. The
        // case with 400 from t 0.9 therefore reaches at least 1.06 and advances whatever is drawn.
        const int r = g.Next() % 1000 - 500;
        Path p = kBend;
        double t = c.t + c.elapsed / (r + 2000);
        ASSERT_EQ(t > 1, c.advances) << "the case must sit on the intended side of the segment's end";
        if (t > 1) {
            // The time left over past the end is dropped, not carried into the new segment. That
            // is why a huge elapsed time still gives one advance and places the bat exactly on the
            // new P1.
            t = 0;
            NextWaypoint(p, centre, g);
        }
        EXPECT_NEAR(bat.t, t, 1e-6);
        ExpectNear(bat.P0, p[0], 1e-4, "P0");
        ExpectNear(bat.P1, p[1], 1e-4, "P1");
        ExpectNear(bat.P2, p[2], 1e-4, "P2");
        ExpectNear(bat.P3, p[3], 1e-4, "P3");
        // The position is taken after any advance, from the shifted points and the reset t.
        const glm::dvec3 pos = CatmullRom(p, t);
        EXPECT_NEAR(m.m[3][0], pos.x, 1e-4);
        EXPECT_NEAR(m.m[3][1], pos.y, 1e-4);
        EXPECT_NEAR(m.m[3][2], pos.z, 1e-4);
        EXPECT_EQ(m.m[3][3], 1.0f);
        EXPECT_EQ(Rand(), g.Next());
    }
}

TEST(Bat, TheNewWaypointHeightIsRaisedSwoopsOrIsCapped) {
    struct Case {
        const char* name;
        float height;  // the new waypoint's height before the rules (the climb drawn is 0)
        int swoopDigit;
        float expected;
        bool swoopDrawn;
    };
    const Case cases[] = {
        {"exactly 5 stays and draws nothing", 5, -1, 5, false},
        {"below 5 is raised, and 5 is outside the band", 4.99f, -1, 5, false},
        {"far below", -30, -1, 5, false},
        {"14.9 with a digit of 5 swoops", 14.9f, 5, 0.7f, true},
        {"14.9 with a digit of 4 stays", 14.9f, 4, 14.9f, true},
        {"just above 5 with a 9 swoops", 5.01f, 9, 0.7f, true},
        {"just above 5 with a 0 stays", 5.01f, 0, 5.01f, true},
        {"exactly 15 is outside the band", 15, -1, 15, false},
        {"exactly 40 stays", 40, -1, 40, false},
        {"above 40 is capped", 40.5f, -1, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A climb draw of 500 adds 500 * 0.005 - 2.5 = 0, so the new waypoint starts out at the
        // height of the old P3 and the height rules alone decide the result.
        const std::uint32_t seed = SeedFor(-1, 500, c.swoopDigit);
        SeedRandom(1);
        CBat bat(kOrigin);
        SetPath(bat, {glm::dvec3(-10, 20, 30), glm::dvec3(-5, 20, 30), glm::dvec3(0, c.height, 30),
                      glm::dvec3(5, c.height, 30)});
        SeedRandom(seed);
        ForceAdvance(bat);
        // The old P3 moves to P2 unchanged: the rules apply to the newly made waypoint alone. In
        // the far-below case P2 stays at -30 while P3 becomes 5.
        EXPECT_EQ(bat.P2.y, c.height);
        EXPECT_FLOAT_EQ(bat.P3.y, c.expected);
        Lcg g(seed);
        // Jitter, turn and climb make three draws; the swoop digit is the fourth.
        for (int i = 0; i < (c.swoopDrawn ? 4 : 3); ++i) g.Next();
        EXPECT_EQ(Rand(), g.Next()) << "the swoop number is drawn only inside the band";
    }
}

TEST(Bat, TurnsTheWayThatPointsMoreTowardsTheCentre) {
    struct Case {
        const char* name;
        glm::dvec3 from, to;  // the segment that ends where the new one starts
        glm::vec3 centre;
        glm::dvec2 unitStep;  // in units of (cos a, sin a): x and z of the new heading
    };
    // Heights of 20 keep the new waypoint outside the swoop band.
    const Case cases[] = {
        {"east, centre to the north", {-5, 20, 0}, {0, 20, 0}, {0, 20, 50}, {1, 1}},
        {"east, centre to the south", {-5, 20, 0}, {0, 20, 0}, {0, 20, -50}, {1, -1}},
        {"east, centre dead ahead: a tie turns south", {-5, 20, 0}, {0, 20, 0}, {100, 20, 0}, {1, -1}},
        {"east, centre behind: a tie turns south", {-5, 20, 0}, {0, 20, 0}, {-100, 20, 0}, {1, -1}},
        {"north, centre to the west", {0, 20, -5}, {0, 20, 0}, {-40, 20, 0}, {0, 0}},
        {"climbing east, the step stays five across", {-3, 16, 0}, {0, 20, 0}, {0, 20, 50}, {1, 1}},
    };
    const int turn = 600;
    const double a = turn * 0.001;
    const std::uint32_t seed = SeedFor(turn, -1, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(c.centre);
        // After the advance c.from and c.to are P1 and P2, the segment the bat turns from. The
        // first two points just fill the path and do not influence the step measured below.
        SetPath(bat, {glm::dvec3(0, 20, -20), glm::dvec3(0, 20, -10), c.from, c.to});
        SeedRandom(seed);
        ForceAdvance(bat);
        const glm::dvec3 step = glm::dvec3(bat.P3) - glm::dvec3(bat.P2);
        const char* which = c.name;
        // A unitStep of (0, 0) marks the northward case, where sine and cosine swap axes and the
        // expected step is written out instead. For a heading east, r1 is (cos a, 0, sin a) and r2
        // is (cos a, 0, -sin a), which gives the signs in the table.
        if (c.unitStep == glm::dvec2(0, 0)) {
            // Heading north (0, 0, 1): R1 = (-sin a, 0, cos a) leans west.
            EXPECT_NEAR(step.x, -5 * std::sin(a), 1e-4) << which;
            EXPECT_NEAR(step.z, 5 * std::cos(a), 1e-4) << which;
        } else {
            EXPECT_NEAR(step.x, 5 * std::cos(a) * c.unitStep.x, 1e-4) << which;
            EXPECT_NEAR(step.z, 5 * std::sin(a) * c.unitStep.y, 1e-4) << which;
        }
    }
}

TEST(Bat, ADegenerateHeadingNeverPutsNanIntoThePath) {
    struct Case {
        const char* name;
        glm::dvec3 from, to;  // the finished segment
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
        SeedRandom(1);
        CBat bat(c.centre);
        // A first, ordinary segment east gives the bat a heading to keep.
        SetPath(bat, {glm::dvec3(-20, 20, 0), glm::dvec3(-15, 20, 0), glm::dvec3(-10, 20, 0), glm::dvec3(-5, 20, 0)});
        SeedRandom(31);
        ForceAdvance(bat);
        const glm::dvec3 before = glm::dvec3(bat.P3) - glm::dvec3(bat.P2);
        // A vertical or empty segment has no horizontal direction, so the turn must be measured
        // from the heading of the bat's previous step, saved in before.
        const glm::dvec2 heading = c.ownHeading ? glm::normalize(glm::dvec2(c.to.x - c.from.x, c.to.z - c.from.z))
                                                : glm::normalize(glm::dvec2(before.x, before.z));

        // The degenerate pair goes in as P2 and P3 because the advance shifts it to P1 and P2, the
        // segment whose direction is used for the turn.
        SetPath(bat, {glm::dvec3(bat.P1), glm::dvec3(bat.P2), c.from, c.to});
        ForceAdvance(bat);
        for (const glm::vec3* p : {&bat.P0, &bat.P1, &bat.P2, &bat.P3}) ASSERT_TRUE(Finite(*p));
        // Still five units across, and no sharper than the largest turn.
        const glm::dvec3 step = glm::dvec3(bat.P3) - glm::dvec3(bat.P2);
        const glm::dvec2 across(step.x, step.z);
        EXPECT_NEAR(glm::length(across), 5, 1e-4);
        // The largest turn is 0.999 radians, so the cosine between old and new heading stays just
        // above cos(1).
        EXPECT_GT(glm::dot(glm::normalize(across), heading), std::cos(1.0) - 1e-6);
        // Three updates of 400 add at most 1200 / 1500 = 0.8 to a t that starts at 0, so all three
        // frames lie on the segment just made, with the degenerate one as its neighbour or its
        // course.
        for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Finite(bat.Update(400)));
    }
}

TEST(Bat, AVerticalOrStillFlightStillGivesAFiniteMatrix) {
    struct Case {
        const char* name;
        Path path;
    };
    const Case cases[] = {
        {"climbing straight up", {glm::dvec3(2, 0, 2), glm::dvec3(2, 1, 2), glm::dvec3(2, 2, 2), glm::dvec3(2, 3, 2)}},
        {"hovering on one point", {glm::dvec3(1, 9, 1), glm::dvec3(1, 9, 1), glm::dvec3(1, 9, 1), glm::dvec3(1, 9, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(kOrigin);
        SetPath(bat, c.path);
        bat.t = 0.5f;
        const D3DMATRIX m = bat.Update(0);
        ASSERT_TRUE(Finite(m));
        // Only the length of the axes is required. With no horizontal direction to go by, which
        // way the bat faces around the vertical is left open.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(glm::length(Row(m, r)), 1.0, 1e-5) << "row " << r;
        const glm::dvec3 pos = CatmullRom(c.path, 0.5);
        EXPECT_NEAR(m.m[3][0], pos.x, 1e-5);
        EXPECT_NEAR(m.m[3][1], pos.y, 1e-5);
        EXPECT_NEAR(m.m[3][2], pos.z, 1e-5);
    }
}

TEST(Bat, NearTheEndOfASegmentTheDirectionIsTakenBackwards) {
    // A tight U-turn: the chords just ahead and just behind a point differ
    // by several thousandths of a radian, well above float noise here.
    const Path uTurn = {glm::dvec3(0, 0, 0), glm::dvec3(1, 0, 0), glm::dvec3(1, 0, 1), glm::dvec3(0, 0, 1)};
    struct Case {
        float t;
        bool backwards;
    };
    // The direction is a chord over 0.005 of t. From 0.99 the far end is 0.995, still on the
    // segment; from 0.996 it would be 1.001, so the chord has to be taken backwards.
    for (const Case& c : {Case{0.0f, false}, Case{0.5f, false}, Case{0.99f, false}, Case{0.996f, true},
                          Case{0.999f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE("t " + std::to_string(c.t));
        SeedRandom(1);
        CBat bat(kOrigin);
        SetPath(bat, uTurn);
        bat.t = c.t;
        const D3DMATRIX m = bat.Update(0);
        // With no time elapsed t must stay as set. Even 1.0 does not advance, because the segment
        // ends only when t exceeds 1.
        ASSERT_EQ(bat.t, c.t);
        const double t = c.t;
        const glm::dvec3 ahead = glm::normalize(CatmullRom(uTurn, t + 0.005) - CatmullRom(uTurn, t));
        const glm::dvec3 behind = glm::normalize(CatmullRom(uTurn, t) - CatmullRom(uTurn, t - 0.005));
        // Makes sure the two chords differ by ten times the tolerance used below, so a direction
        // taken the wrong way cannot pass.
        ASSERT_GT(glm::length(ahead - behind), 2e-3);
        const glm::dvec3 expected = c.backwards ? behind : ahead;
        EXPECT_NEAR(glm::length(Row(m, 0) - expected), 0, 2e-4);
    }
}

TEST(Bat, WorldMatrixTurnsTheNoseAlongTheFlightWithTheBackUp) {
    struct Case {
        const char* name;
        glm::dvec3 velocity;  // per unit of t, on a straight path
        glm::dvec3 x, y, z;   // the rows expected
    };
    const Case cases[] = {
        {"east", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"west", {-3, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"north", {0, 0, 2}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"climbing east", {3, 4, 0}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}, {0, 0, 1}},
        {"climbing north", {0, 3, 4}, {0, 0.6, 0.8}, {0, 0.8, -0.6}, {-1, 0, 0}},
    };
    const glm::dvec3 start(2, 10, -4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(1);
        CBat bat(kOrigin);
        // Evenly spaced points on a line cancel the curve's square and cubic terms, leaving start
        // + t * velocity. Position and direction can then be written down by hand.
        SetPath(bat, {start - c.velocity, start, start + c.velocity, start + 2.0 * c.velocity});
        bat.t = 0.25f;
        const D3DMATRIX m = bat.Update(0);
        const glm::dvec3 rows[3] = {c.x, c.y, c.z};
        for (int r = 0; r < 3; ++r) {
            // The z row is horizontal in every case, which means the bat does not roll; the y row
            // leans back by the angle of the climb, as in (-0.8, 0.6, 0) for a nose along (0.6,
            // 0.8, 0).
            EXPECT_NEAR(glm::length(Row(m, r) - rows[r]), 0, 1e-4) << "row " << r;
            EXPECT_EQ(m.m[r][3], 0.0f) << "row " << r;
        }
        const glm::dvec3 pos = start + 0.25 * c.velocity;
        EXPECT_NEAR(glm::length(Row(m, 3) - pos), 0, 1e-5);
        EXPECT_EQ(m.m[3][3], 1.0f);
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
    return xfixture::TextFile({xfixture::Mesh("bat", positions, {{0, 1, 2}})
                                   .With(xfixture::Normals({normal, normal, normal}))
                                   .With(xfixture::TexCoords({{u, 0}, {u, 0.5f}, {u, 1}}))});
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
    // The largest float below 0.33 still belongs to the first blend, whose weight 3 * w reaches
    // about 0.99 there; at 0.33 itself the mesh is exactly key frame 1.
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
        // The same working mesh goes through all the cases, so each blend must be computed from
        // the key frames and not from what the previous call left. The final return to phase 0
        // checks this exactly.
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
            // These are the values the working mesh was loaded with. Key frames 1 and 2 have other
            // normals and texture coordinates, so copying whole vertices from them would be
            // noticed.
            EXPECT_EQ(v[i].nx, 0.0f);
            EXPECT_EQ(v[i].ny, 0.0f);
            EXPECT_EQ(v[i].nz, -1.0f);
            EXPECT_EQ(v[i].tu, 0.25f);
        }
    }
    // The overshoot at 1 lands 2% beyond key frame 0 on the far side from key frame 2.
    MorphKeyFrames(working, framePointers, 1);
    std::uint32_t count = 0;
    // Vertex 2 has a height of 1 in key frame 0 and 6 in key frame 2. The weight 3 * (1 - 0.66) =
    // 1.02 gives 6 + 1.02 * (1 - 6) = 0.9.
    EXPECT_NEAR(Vertices(working, &count)[2].y, 1 + 0.02f * (1 - 6), 1e-5);
}

}  // namespace
