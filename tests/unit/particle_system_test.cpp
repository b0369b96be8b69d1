// The fire's particle system without a device: colliders, how flames are
// born, move, turn, collide, shrink and fade, and how updates are stepped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/witch/ParticleSystem.h"
#include "scenes/Random.h"
#include "support/Lcg.h"

namespace {

// The generator replayed, with the three-draw pattern the fire uses.
struct FireLcg : Lcg {
    using Lcg::Lcg;
    // Three draws r mod n - n/2, in drawing order.
    std::array<int, 3> Three(int n) {
        std::array<int, 3> d{};
        // The remainder is taken before the subtraction, so n = 100 gives -50 to 49, and a zero
        // needs a remainder of 50. Drawing in a loop fixes the order, which matters because the
        // fire uses the first draw for z and the last for x.
        for (int& v : d) v = Next() % n - n / 2;
        return d;
    }
};

// The single-precision number next to 1/60, slightly above it. The step tests compare with this
// exact value, and the remainders they expect depend on that small excess.
constexpr float kStep = 0.0166666675f;
constexpr float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr float kPi = 3.14159265358979f;

// A tolerance of 0 asks for exact equality. A NaN in actual fails with any tolerance, since its
// difference compares as neither smaller nor equal.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Covers size, position, velocity, spin and the three orientation rows. Age and the drawn vertices
// are not looked at.
bool Finite(const Particle& p) {
    bool finite = std::isfinite(p.size);
    for (const glm::vec3& v : {p.position, p.velocity, p.spin, p.orientation[0], p.orientation[1], p.orientation[2]})
        finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    return finite;
}

// Each row as GLM turns a column vector: a second, independent turn.
std::array<glm::vec3, 3> Turned(std::array<glm::vec3, 3> rows, const glm::vec3& axis, float angle) {
    // glm::rotate normalises the axis itself, so its length does not matter, but a zero axis would
    // give NaN. Callers must pass a real axis, even when the angle is 0.
    const glm::mat3 r(glm::rotate(glm::mat4(1.0f), angle, axis));
    for (glm::vec3& v : rows) v = r * v;
    return rows;
}

// The points are taken as world coordinates, since the mesh is built without rotation or offset.
// The collider belongs to fire, so the returned pointer is good for as long as fire lives.
ParticleCollider* AddMesh(CParticleSystem& fire, const std::vector<glm::vec3>& points,
                          const std::vector<std::uint16_t>& indices) {
    ParticleCollider* collider = fire.AddCollider();
    fire.BuildCollider(collider, kIdentity, glm::vec3(0.0f), points.data(), static_cast<std::uint32_t>(points.size()),
                       indices.data(), static_cast<std::uint32_t>(indices.size() / 3));
    return collider;
}

// A flame without spin, so only what a test sets moves it.
Particle Flame(const glm::vec3& position, const glm::vec3& velocity, float age = 0.1f, float lifetime = 0.8f) {
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.age = age;
    p.lifetime = lifetime;
    // Fading starts at 60 percent of the life. Fields not set here keep the defaults of Particle,
    // so a test that needs a contact or a spin has to set it afterwards.
    p.fadeStart = lifetime * 0.6f;
    p.maxSize = 0.8f;
    return p;
}

// A wide floor at y = 1 and the same floor wound the other way (normal up).
const std::vector<glm::vec3> kFloor = {{-10, 1, -10}, {10, 1, -10}, {0, 1, 10}};
// With this order the cross product of the two sides from the first corner is (0, -400, 0), so the
// normal points down. Swapping two indices turns it round.
const std::vector<std::uint16_t> kFloorDown = {0, 1, 2};
const std::vector<std::uint16_t> kFloorUp = {1, 0, 2};

TEST(ParticleCollider, BuildPlacesVerticesAndDerivesBoundsEdgesAndPlanes) {
    CParticleSystem fire;
    ParticleCollider* collider = fire.AddCollider();
    EXPECT_TRUE(collider->vertices.empty());
    EXPECT_EQ(collider->triangleCount, 0u);
    // A quarter turn about z in the row-vector convention: (x, y, z) -> (-y, x, z).
    const float rotation[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    // The last point belongs to no valid triangle. It lands on (10 - 3, 20 + 2, 30 - 1) = (7, 22,
    // 29) and so shows whether the bounds include loose vertices.
    const std::vector<glm::vec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 3, -1}};
    // One good triangle, one that folds onto an edge, one naming a point that is not there.
    const std::vector<std::uint16_t> indices = {0, 1, 2, 0, 1, 1, 0, 1, 9};
    fire.BuildCollider(collider, rotation, glm::vec3(10, 20, 30), points.data(), 4, indices.data(), 3);

    ASSERT_EQ(collider->vertices.size(), 4u);
    EXPECT_EQ(collider->vertexCount, 4);
    ExpectVec(collider->vertices[0], {10, 20, 30});
    ExpectVec(collider->vertices[1], {10, 21, 30});
    ExpectVec(collider->vertices[2], {10, 20, 31});
    ExpectVec(collider->vertices[3], {7, 22, 29});
    // Over every vertex, not only those of triangles.
    ExpectVec(collider->bounds.min, {7, 20, 29});
    ExpectVec(collider->bounds.max, {10, 22, 31});

    // Two of the three remain: the triangle naming point 9 is dropped because there are just four
    // points, while the folded one is kept, without a plane.
    ASSERT_EQ(collider->triangleCount, 2u);
    ASSERT_EQ(collider->triangles.size(), 2u);
    const ParticleTriangle& t = collider->triangles[0];
    EXPECT_EQ((std::array<int, 3>{t.i0, t.i1, t.i2}), (std::array<int, 3>{0, 1, 2}));
    ExpectVec(t.bounds.min, {10, 20, 30});
    ExpectVec(t.bounds.max, {10, 21, 31});
    // These are not the sides in index order. For this triangle each equals the perpendicular from
    // a side to the corner opposite: side 0-1 to corner 2 gives (0, 0, 1), side 1-2 to corner 0
    // starts at (10, 20.5, 30.5) and gives (0, -0.5, -0.5).
    ExpectVec(t.e0, {0, 0, 1});
    ExpectVec(t.e1, {0, -0.5f, -0.5f});
    ExpectVec(t.e2, {0, 1, 0});
    // Side 1-2 lies on y + z = 51 (21 + 30 and 20 + 31). With the unit normal (0, -r, -r) the
    // plane's d is therefore 51 * r, as normal · point + d must be 0.
    const float r = std::sqrt(0.5f);
    struct PlaneCase {
        const char* name;
        const ParticlePlane& plane;
        glm::vec3 normal;
        float d;
    };
    for (const PlaneCase& c : {PlaneCase{"E0", t.E0, {0, 0, 1}, -30}, PlaneCase{"E1", t.E1, {0, -r, -r}, 51 * r},
                               PlaneCase{"E2", t.E2, {0, 1, 0}, -20}, PlaneCase{"P", t.P, {1, 0, 0}, -10}}) {
        SCOPED_TRACE(c.name);
        ExpectVec(c.plane.normal, c.normal);
        // Looser than for the normals, because d grows with the distance from the origin and
        // carries more rounding.
        EXPECT_NEAR(c.plane.d, c.d, 1e-4);
    }
    // The centre lies inside all three edge planes.
    const glm::vec3 centre = (collider->vertices[0] + collider->vertices[1] + collider->vertices[2]) / 3.0f;
    // Fixes the sign of the edge planes: a positive distance is on the triangle's side. The
    // contact code relies on which side of an edge a flame is.
    for (const ParticlePlane* e : {&t.E0, &t.E1, &t.E2}) EXPECT_GT(e->Distance(centre), 0.0f);

    // The folded triangle has no plane to cross, and no NaN either.
    const ParticleTriangle& folded = collider->triangles[1];
    // Corners 0, 1, 1 span no area, so the cross product has no length and a plain normalisation
    // would divide by zero.
    for (const ParticlePlane* plane : {&folded.E0, &folded.E1, &folded.E2, &folded.P}) {
        EXPECT_TRUE(std::isfinite(plane->normal.x) && std::isfinite(plane->normal.y) &&
                    std::isfinite(plane->normal.z) && std::isfinite(plane->d));
    }
    ExpectVec(folded.P.normal, {0, 0, 0});
}

TEST(ParticleCollider, RebuildingReplacesTheArraysAndReleasesFlamesSlidingOnIt) {
    CParticleSystem fire;
    ParticleCollider* floor = AddMesh(fire, kFloor, kFloorDown);
    ParticleCollider* other = AddMesh(fire, kFloor, kFloorDown);
    // The flames are placed by hand and not advanced, so the contacts can change through
    // BuildCollider alone.
    fire.particles.resize(2);
    fire.particles[0].contactCollider = floor;
    fire.particles[1].contactCollider = other;

    const std::vector<glm::vec3> points = {{0, 0, 0}, {1, 0, 0}};
    // A null index pointer is accepted together with a triangle count of 0.
    fire.BuildCollider(floor, kIdentity, glm::vec3(0, 5, 0), points.data(), 2, nullptr, 0);
    EXPECT_EQ(floor->vertices.size(), 2u);
    EXPECT_EQ(floor->triangleCount, 0u);
    EXPECT_TRUE(floor->triangles.empty());
    ExpectVec(floor->bounds.max, {1, 5, 0});
    // A contact is a collider plus a triangle index. After the rebuild that index would point into
    // a list that is now empty, so the flame has to be let go.
    EXPECT_EQ(fire.particles[0].contactCollider, nullptr);
    EXPECT_EQ(fire.particles[1].contactCollider, other);
    // Colliders stay where they are as more are added.
    for (int i = 0; i < 20; ++i) fire.AddCollider();
    // Flames and callers hold plain pointers to colliders, so adding twenty more must not move the
    // first one, as a growing vector would.
    EXPECT_EQ(&fire.colliders.front(), floor);
}

TEST(ParticleSpawn, DrawsElevenNumbersInOrderAndStartsAFlame) {
    for (const std::uint32_t seed : {1u, 4242u, 0xC0FFEEu}) {
        SCOPED_TRACE(seed);
        Particle p;
        // Left-overs of an earlier life that a spawn must clear.
        const ParticleCollider earlier;
        p.age = 0.7f;
        p.contactCollider = &earlier;
        p.contactTriangle = 3;
        p.flag = 9;
        p.orientation = {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)};
        // SeedRandom sets the generator behind Rand(), which Spawn draws from. FireLcg gets the
        // same seed and replays the numbers, so the formulas below must draw in the order Spawn
        // does.
        SeedRandom(seed);
        CParticleSystem::Spawn(p, glm::vec3(1, 2, 3), 0.8f);

        FireLcg lcg(seed);
        // Runs from 0.5 to just under 0.9 seconds: the largest remainder, 999, adds 0.3996.
        const float lifetime = (lcg.Next() % 1000) * 0.0004f + 0.5f;
        const std::array<int, 3> axis = lcg.Three(100);
        // The angle is 0 to 99 hundredths of a full turn.
        const float angle = (lcg.Next() % 100) * 0.0628318548f;
        // Between 50 and 74.75 percent of the life, since a draw of 99 adds 99 * 0.25 percent. It
        // depends on the lifetime, which must be drawn first.
        const float fadeStart = (lcg.Next() % 100) * lifetime * 0.0025f + lifetime * 0.5f;
        // Braces evaluate their elements from left to right, so the two draws come in a fixed
        // order. As function arguments they might not.
        const std::array<int, 2> scatter{lcg.Next() % 100 - 50, lcg.Next() % 100 - 50};
        const std::array<int, 3> spin = lcg.Three(1000);
        // Both generators must give the same next number, which they do if Spawn took as many
        // draws as the replay: 1 + 3 + 1 + 1 + 2 + 3.
        EXPECT_EQ(Rand(), lcg.Next()) << "eleven draws, no more";

        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.contactCollider, nullptr);
        EXPECT_EQ(p.flag, 0);
        EXPECT_EQ(p.maxSize, 0.8f);
        EXPECT_EQ(p.size, 0.8f);
        ExpectVec(p.position, {1, 2, 3}, 0);
        EXPECT_NEAR(p.lifetime, lifetime, 1e-6);
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LT(p.lifetime, 0.9f);
        EXPECT_NEAR(p.fadeStart, fadeStart, 1e-6);
        // The first scatter draw goes to z, the second to x. Sideways speed stays between -50/300
        // and 49/300, while the rise starts at exactly 1.
        ExpectVec(p.velocity, {scatter[1] / 300.0f, 1, scatter[0] / 300.0f}, 1e-6f);
        // Draws of -500 to 499 give a rate between -1 and 0.998 about each axis, again with z
        // drawn first.
        ExpectVec(p.spin, {0.002f * spin[2], 0.002f * spin[1], 0.002f * spin[0]}, 1e-6f);
        // The first draw of the axis is its z, the last its x.
        const std::array<glm::vec3, 3> rows = Turned(
            {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)},
            glm::vec3(0.01f * axis[2], 0.01f * axis[1], 0.01f * axis[0]), angle);
        // The spawn must start from the unit axes and not from the orientation left over from the
        // earlier life, or these rows would differ.
        for (int r = 0; r < 3; ++r) ExpectVec(p.orientation[r], rows[r]);

        // A flame with its tip on the particle's z axis, base corners 120 degrees round.
        const float corners[3][5] = {
            {0.69282032f, 0, 0.4f, 1, 1}, {0, 0, 0.8f, 0.5f, 0}, {-0.69282032f, 0, 0.4f, 0, 1}};
        // The first three columns are the place, the last two the texture coordinates. The places
        // scale with the spawn size of 0.8: the tip is at z = 0.8, the base at half of it.
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(v);
            const ParticleVertex& pv = p.vertices[v];
            ExpectVec({pv.x, pv.y, pv.z}, {corners[v][0], corners[v][1], corners[v][2]}, 1e-6f);
            EXPECT_EQ(pv.u, corners[v][3]);
            EXPECT_EQ(pv.v, corners[v][4]);
        }
    }
}

TEST(ParticleTurn, AZeroAxisLeavesTheOrientationAsItWas) {
    // A seed whose axis draws are all 50, so the spawn's turn has no axis.
    std::uint32_t seed = 0;
    bool found = false;
    // The increment runs once more after the hit, before the condition ends the loop. If seed 5
    // matched, seed would be 6 here, hence the step back below.
    for (; seed < 100000000u && !found; ++seed) {
        FireLcg lcg(seed);
        // Skips the lifetime draw, which comes before the three axis draws in Spawn.
        lcg.Next();
        const std::array<int, 3> d = lcg.Three(100);
        found = d[0] == 0 && d[1] == 0 && d[2] == 0;
    }
    // Without such a seed the rest would pass without testing a zero axis at all.
    ASSERT_TRUE(found);
    --seed;
    SeedRandom(seed);
    Particle p;
    CParticleSystem::Spawn(p, glm::vec3(0.0f), 0.8f);
    ASSERT_TRUE(Finite(p));
    // The comparisons give 1 on the diagonal and 0 elsewhere, so these are the unit axes, demanded
    // without tolerance.
    for (int r = 0; r < 3; ++r) ExpectVec(p.orientation[r], glm::vec3(r == 0, r == 1, r == 2), 0);

    std::array<glm::vec3, 3> rows = {glm::vec3(0, 1, 0), glm::vec3(0.6f, 0, 0.8f), glm::vec3(-0.8f, 0, 0.6f)};
    const std::array<glm::vec3, 3> before = rows;
    CParticleSystem::Turn(rows, glm::vec3(0.0f), 1.0f);
    // Exact equality, although the angle is 1: without an axis the rows must not even be rounded
    // differently.
    EXPECT_EQ(rows, before);
    // An ordinary turn for comparison: a quarter turn about y.
    CParticleSystem::Turn(rows, glm::vec3(0, 3, 0), kPi / 2);
    ExpectVec(rows[1], {0.8f, 0, -0.6f});
    ExpectVec(rows[0], {0, 1, 0});
}

TEST(ParticleTurn, ASpinWithoutRateOrCancelledByItsJitterStaysFinite) {
    struct Case {
        const char* name;
        bool cancel;  // the spin is the exact opposite of the coming jitter
        glm::vec3 spin;
    };
    for (const Case& c : {Case{"no spin at all", false, glm::vec3(0.0f)}, Case{"spin cancelled", true, {}}}) {
        SCOPED_TRACE(c.name);
        SeedRandom(77);
        FireLcg lcg(77);
        // The jitter Advance is about to draw, read ahead from the same seed so that a spin can be
        // built to cancel it.
        const std::array<int, 3> d = lcg.Three(100);
        Particle p = Flame({0, 0, 0}, {0, 1, 0});
        // Spin plus jitter is then the zero vector, which has no direction to normalise. The
        // jitter is 0.02 times the draws, with the first one in z.
        p.spin = c.cancel ? -glm::vec3(0.02f * d[2], 0.02f * d[1], 0.02f * d[0]) : c.spin;
        const float rate = glm::length(p.spin);
        CParticleSystem fire;
        ASSERT_TRUE(fire.Advance(p, kStep));
        EXPECT_TRUE(Finite(p));
        // The jitter changes the direction of the spin and not its length, so a flame that does
        // not spin must not be set spinning by it.
        EXPECT_NEAR(glm::length(p.spin), rate, 1e-6) << "the rate is kept";
        // These steps draw fresh jitter and add 0.1 s, which leaves the flame well inside its life
        // of 0.8 s. A bad value that stays hidden for one step would show up here.
        for (int i = 0; i < 100; ++i) fire.Advance(p, 0.001f);
        EXPECT_TRUE(Finite(p));
    }
}

TEST(ParticleAdvance, FreeFlightMovesTurnsRisesShrinksAndAges) {
    struct Case {
        const char* name;
        float age, lifetime, a;
        glm::vec3 velocity;
        // Each step adds 6 * a to the upward speed, 0.1 in a sixtieth, and then limits the whole
        // speed to 10.
        glm::vec3 velocityAfter;
        float size;  // from the age before the step
        bool lives;
    };
    // In the sideways row (8, 6.2) rises to (8, 6.5), whose length is 10.3078; scaling by 10 /
    // 10.3078 gives (7.76114, 6.30593). Limiting the upward part alone would miss this. The last
    // row ends at 0.25 + 0.25 = 0.5, so an age equal to the lifetime already counts as dead.
    const Case cases[] = {
        {"one step", 0.1f, 0.5f, kStep, {0.3f, 1, -0.2f}, {0.3f, 1.1f, -0.2f}, 0.64f, true},
        {"a step of nothing", 0.1f, 0.5f, 0, {0.3f, 1, -0.2f}, {0.3f, 1, -0.2f}, 0.64f, true},
        {"rising is capped at 10", 0, 0.5f, kStep, {0, 9.95f, 0}, {0, 10, 0}, 0.8f, true},
        {"speed at exactly 10 stays", 0, 0.5f, 0.05f, {8, 5.7f, 0}, {8, 6, 0}, 0.8f, true},
        {"a fast sideways flame is capped along its way", 0, 0.5f, 0.05f, {8, 6.2f, 0}, {7.76114f, 6.30593f, 0}, 0.8f,
         true},
        {"the last step of a life", 0.49f, 0.5f, kStep, {0, 1, 0}, {0, 1.1f, 0}, 0.016f, false},
        {"a step ending exactly at the lifetime", 0.25f, 0.5f, 0.25f, {0, 1, 0}, {0, 2.5f, 0}, 0.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle p = Flame({1, 2, 3}, c.velocity, c.age, c.lifetime);
        p.spin = glm::vec3(0.4f, -0.3f, 1.2f);
        // Taken before Advance changes the spin: the turn of this step uses the old spin, whose
        // length is sqrt(0.16 + 0.09 + 1.44) = 1.3.
        const std::array<glm::vec3, 3> rows = Turned(p.orientation, p.spin, 1.3f * c.a);
        SeedRandom(5);
        FireLcg lcg(5);
        const std::array<int, 3> d = lcg.Three(100);
        // The jitter is not scaled by the step, so even a step of 0 seconds changes the direction
        // of the spin. The length goes back to 1.3.
        const glm::vec3 wandered = glm::normalize(p.spin + glm::vec3(0.02f * d[2], 0.02f * d[1], 0.02f * d[0])) * 1.3f;

        CParticleSystem fire;
        EXPECT_EQ(fire.Advance(p, c.a), c.lives);

        EXPECT_EQ(Rand(), lcg.Next()) << "three draws without a collider";
        // The flame moves with the velocity it had at the start of the step; the rise counts from
        // the next step on.
        ExpectVec(p.position, glm::vec3(1, 2, 3) + c.velocity * c.a);
        ExpectVec(p.velocity, c.velocityAfter);
        for (int r = 0; r < 3; ++r) ExpectVec(p.orientation[r], rows[r]);
        ExpectVec(p.spin, wandered);
        EXPECT_NEAR(p.size, c.size, 1e-6);
        // Vertex 1 is the tip, so its height follows the size. The vertices must be rebuilt in
        // each step, not just at the spawn.
        EXPECT_NEAR(p.vertices[1].z, c.size, 1e-6);
        EXPECT_NEAR(p.age, c.age + c.a, 1e-7);
        EXPECT_EQ(p.contactCollider, nullptr);
    }
}

TEST(ParticleAdvance, SizeShrinksLinearlyToNothingOverTheLife) {
    SeedRandom(3);
    Particle p = Flame({0, 0, 0}, {0, 1, 0}, 0, 0.59f);
    CParticleSystem fire;
    float last = p.maxSize;
    int steps = 0;
    // The counter also goes up for the step that ends the life.
    for (bool lives = true; lives; ++steps) {
        const float ageBefore = p.age;
        lives = fire.Advance(p, kStep);
        EXPECT_NEAR(p.size, (0.59f - ageBefore) / 0.59f * 0.8f, 1e-5);
        EXPECT_LE(p.size, last);
        last = p.size;
    }
    // After 35 steps the age is 0.5833, still under 0.59; the 36th takes it to 0.6. The size comes
    // from the age before the step, so the dying step still has a small one.
    EXPECT_EQ(steps, 36);
    // Drawn last at 35 sixtieths of age, a sliver of the full size.
    EXPECT_NEAR(last, (0.59 - 35 / 60.0) / 0.59 * 0.8, 1e-5);
}

struct Deflection {
    const char* name;
    // Compared by address further on to find the expected normal, so it has to point at kFloorDown
    // or kFloorUp and not at a copy.
    const std::vector<std::uint16_t>* winding;
    glm::vec3 velocity;
    // Set when the speed along the surface is 0.01 or less, too little to give the flame a
    // direction of its own.
    bool headOn;
};

// The next but one test picks rows 0, 1 and 4 by index, so new rows belong at the end.
const Deflection kDeflections[] = {
    {"slanting in, normal down", &kFloorDown, {0.6f, 1.2f, 0.3f}, false},
    {"slanting in, normal up", &kFloorUp, {0.6f, 1.2f, 0.3f}, false},
    {"just over 0.01 along the surface", &kFloorDown, {0.0101f, 1, 0}, false},
    {"exactly 0.01 along the surface", &kFloorDown, {0.01f, 1, 0}, true},
    {"head-on, normal down", &kFloorDown, {0, 1.5f, 0}, true},
    {"head-on, normal up", &kFloorUp, {0, 1.5f, 0}, true},
};

TEST(ParticleCollision, AHitFromBelowThrowsTheFlameAlongTheSurfaceAtTheSameSpeed) {
    for (const Deflection& c : kDeflections) {
        SCOPED_TRACE(c.name);
        CParticleSystem fire;
        const ParticleCollider* floor = AddMesh(fire, kFloor, *c.winding);
        // Starts 0.01 under the floor. With an upward speed of at least 1 a step covers more than
        // 0.0166, so each row reaches it.
        const glm::vec3 start(0.5f, 0.99f, -0.2f);
        Particle p = Flame(start, c.velocity);
        SeedRandom(11);
        fire.Advance(p, kStep);

        FireLcg lcg(11);
        lcg.Three(100);
        // The draw for the hit follows the three jitter draws and has 1001 outcomes, so both ends
        // of the range can occur.
        const int pick = lcg.Next() % 1001;
        EXPECT_EQ(Rand(), lcg.Next()) << "one more draw for the hit";
        const glm::vec3 n = c.winding == &kFloorDown ? glm::vec3(0, -1, 0) : glm::vec3(0, 1, 0);
        // Head-on there is no direction along the surface, so the first side of the triangle
        // serves as the zero angle. It depends on the winding.
        const glm::vec3 first = kFloor[(*c.winding)[0]] - kFloor[(*c.winding)[1]];
        const glm::vec3 along(c.velocity.x, 0, c.velocity.z);
        const glm::vec3 A = glm::normalize(c.headOn ? first : along);
        const glm::vec3 B = glm::normalize(glm::cross(A, n));
        // Head-on, a pick of 0 to 1000 covers the full circle. Otherwise it runs from -30 to +30
        // degrees about the flame's own direction, and 500 means straight on.
        const float phi = c.headOn ? pick * 6.2831855f * 0.001f : -0.52359879f + pick * 1.04719758f * 0.001f;
        const float speed = glm::length(c.velocity);
        // A and B are perpendicular unit vectors in the surface, so the thrown direction has no
        // part along the normal and keeps the full incoming speed.
        const glm::vec3 thrown = glm::normalize(A * std::cos(phi) + B * std::sin(phi)) * speed;
        const float hit = 0.01f / c.velocity.y;

        EXPECT_EQ(p.contactCollider, floor);
        EXPECT_EQ(p.contactTriangle, 0);
        // Thrown, then risen by one step's worth.
        ExpectVec(p.velocity - glm::vec3(0, 6 * kStep, 0), thrown);
        // The step is split at the hit. For an upward speed of 1.2 it comes after 0.00833 s, and
        // the other half of the sixtieth is flown with the new velocity.
        ExpectVec(p.position, start + c.velocity * hit + thrown * (kStep - hit));
        EXPECT_NEAR(p.position.y, 1.0f, 1e-6);
    }
}

TEST(ParticleCollision, DeflectionsStayWithinThirtyDegreesUnlessHeadOn) {
    for (const Deflection& c : {kDeflections[0], kDeflections[1], kDeflections[4]}) {
        SCOPED_TRACE(c.name);
        // The tiny x keeps the head-on row from normalising a zero vector; there it becomes (1, 0,
        // 0). For the slanting rows it is too small to matter.
        const glm::vec3 in = glm::normalize(glm::vec3(c.velocity.x, 0, c.velocity.z) + glm::vec3(1e-9f, 0, 0));
        float lowest = 10, highest = -10;
        // Runs 300 seeds, spaced by 7919, with a new system for each.
        for (std::uint32_t seed = 1; seed < 300 * 7919; seed += 7919) {
            CParticleSystem fire;
            AddMesh(fire, kFloor, *c.winding);
            Particle p = Flame({0.5f, 0.99f, -0.2f}, c.velocity);
            SeedRandom(seed);
            fire.Advance(p, kStep);
            // Takes off the rise that follows the collision, leaving the velocity as the hit set
            // it.
            const glm::vec3 out = p.velocity - glm::vec3(0, 6 * kStep, 0);
            ASSERT_NEAR(out.y, 0.0f, 1e-5);
            ASSERT_NEAR(glm::length(out), glm::length(c.velocity), 1e-5);
            // Signed angle about the y axis: the cross product gives the sine, the dot product the
            // cosine. A plain arc cosine could not tell left from right.
            const float angle = std::atan2(glm::cross(in, out).y, glm::dot(in, out));
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
        if (c.headOn) {
            // 0.9 of pi is 162 degrees, so the throws must come close to straight back on both
            // sides.
            EXPECT_LT(lowest, -kPi * 0.9f) << "any direction along the surface";
            EXPECT_GT(highest, kPi * 0.9f);
        } else {
            // 0.5236 is 30 degrees with a little room for rounding.
            EXPECT_GE(lowest, -0.5236f);
            EXPECT_LE(highest, 0.5236f);
            // 0.45 is about 26 degrees; without this bound, throws that hardly turned would pass
            // as well.
            EXPECT_LT(lowest, -0.45f) << "both sides are used";
            EXPECT_GT(highest, 0.45f);
        }
    }
}

TEST(ParticleCollision, TouchesAndMissesAreNotHits) {
    struct Case {
        const char* name;
        glm::vec3 position, velocity;
        float a;
    };
    // The rows fail for different reasons. (9, 9) is inside the floor's bounding box, but at z = 9
    // the triangle is just 0.5 wide to either side, so the edge planes must refuse it. x = 40 is
    // outside the box altogether.
    const Case cases[] = {
        {"the step ends exactly on the plane", {0, 0.5f, 0}, {0, 1, 0}, 0.5f},
        {"the step starts on the plane", {0, 1, 0}, {0, 1, 0}, kStep},
        {"crosses the plane beside the triangle", {9, 0.99f, 9}, {0, 1, 0}, kStep},
        {"stops short of the plane", {0, 0.9f, 0}, {0, 1, 0}, kStep},
        {"crosses far outside the collider", {40, 0.99f, 0}, {0, 1, 0}, kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParticleSystem fire;
        AddMesh(fire, kFloor, kFloorDown);
        Particle p = Flame(c.position, c.velocity);
        SeedRandom(8);
        fire.Advance(p, c.a);
        FireLcg lcg(8);
        lcg.Three(100);
        // A hit would have taken a fourth number for its angle.
        EXPECT_EQ(Rand(), lcg.Next()) << "no draw for a hit";
        EXPECT_EQ(p.contactCollider, nullptr);
        // Exact, because a miss must leave the plain sum of position and velocity times step
        // untouched.
        ExpectVec(p.position, c.position + c.velocity * c.a, 0);
        ExpectVec(p.velocity, c.velocity + glm::vec3(0, 6 * c.a, 0), 1e-6f);
    }
}

TEST(ParticleCollision, TheNearestHitWinsAndTheFirstFoundOnATie) {
    CParticleSystem fire;
    // The higher floor comes first in the list, but is reached later.
    const std::vector<glm::vec3> stacked = {{-10, 1.2f, -10}, {10, 1.2f, -10}, {0, 1.2f, 10},
                                            {-10, 1, -10},    {10, 1, -10},    {0, 1, 10}};
    const ParticleCollider* two = AddMesh(fire, stacked, {0, 1, 2, 3, 4, 5});
    // The step ends at 0.9 + 20 / 60 = 1.233 and so crosses both floors: y = 1 after 0.005 s, y =
    // 1.2 after 0.015 s. Taking the first triangle found would give index 0.
    Particle p = Flame({0, 0.9f, 0}, {0.3f, 20, 0});
    fire.Advance(p, kStep);
    EXPECT_EQ(p.contactCollider, two);
    EXPECT_EQ(p.contactTriangle, 1);

    CParticleSystem twins;
    // The same triangle three times, twice here and once in a second collider, so the hit times
    // are equal. A later one may replace the first just by being strictly earlier.
    const ParticleCollider* first = AddMesh(twins, kFloor, {0, 1, 2, 0, 1, 2});
    AddMesh(twins, kFloor, kFloorDown);
    Particle q = Flame({0, 0.99f, 0}, {0.3f, 1, 0});
    twins.Advance(q, kStep);
    EXPECT_EQ(q.contactCollider, first);
    EXPECT_EQ(q.contactTriangle, 0);
}

TEST(ParticleCollision, LeaveTimeTakesTheEarliestEdgeAhead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // Seconds until the flame crosses the plane of each edge. Negative means the edge is
        // behind, NaN and minus infinity that no time could be found.
        float t0, t1, t2;
        float expected;  // negative: none
    };
    // An edge at 0 counts as ahead, so a flame right on it leaves at once. NaN has to be passed
    // over: it compares false with everything, and one kept as the smallest so far would block the
    // real times after it.
    const Case cases[] = {
        {"the first edge is reached first", 0.1f, 0.2f, 0.3f, 0.1f},
        {"the second", 0.2f, 0.1f, 0.3f, 0.1f},
        {"the third", 0.3f, 0.2f, 0.1f, 0.1f},
        {"at once", 0, 0.2f, 0.3f, 0},
        // Sliding inside, it always moves away from some edge; that edge is
        // behind it and must not keep it from leaving across another.
        {"one edge behind, the others ahead", -0.1f, 0.2f, 0.3f, 0.2f},
        {"moving away from an edge it runs parallel to", 0.2f, -inf, 0.3f, 0.2f},
        {"through a corner: two edges at once", 0.1f, 0.1f, 0.3f, 0.1f},
        {"no time for one edge", nan, 0.2f, 0.3f, 0.2f},
        {"every edge behind", -0.1f, -0.2f, -inf, -1},
        {"no edge ahead at all", nan, -inf, nan, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float t = CParticleSystem::LeaveTime(c.t0, c.t1, c.t2);
        // When nothing lies ahead, the sign is the whole answer; the exact negative number is left
        // open.
        if (c.expected < 0) EXPECT_LT(t, 0.0f);
        else EXPECT_EQ(t, c.expected);
    }
}

// The triangle (0,1,0), (2,1,0), (0,1,2) and a wall at x = 0.505 beside it.
struct ContactRig {
    // Both meshes go into this rig's own system, and floor and wall point into it. A copied rig
    // would still point at the colliders of the original, so tests make a new one.
    ContactRig() {
        floor = AddMesh(fire, {{0, 1, 0}, {2, 1, 0}, {0, 1, 2}}, {0, 1, 2});
        wall = AddMesh(fire, {{0.505f, -5, -5}, {0.505f, 5, -5}, {0.505f, 0, 5}}, {0, 1, 2});
    }
    CParticleSystem fire;
    const ParticleCollider* floor;
    const ParticleCollider* wall;
};

TEST(ParticleContact, AFlameCrossingAnEdgePlaneLetsGoWithAPush) {
    ContactRig rig;
    // Beside the edge x = 0 and heading back over it: the edge times are
    // 0.01 (x = 0), 5 (z = 0) and about 1.68 (the long edge).
    Particle p = Flame({-0.01f, 1, 0.5f}, {1, 0, -0.1f});
    p.contactCollider = rig.floor;
    SeedRandom(2);
    rig.fire.Advance(p, kStep);
    EXPECT_EQ(p.contactCollider, nullptr);
    // Moved the whole step and a thousandth of a second's worth more.
    ExpectVec(p.position, glm::vec3(-0.01f, 1, 0.5f) + glm::vec3(1, 0, -0.1f) * (kStep + 0.001f), 1e-6f);
    // Letting go does not deflect the flame; just the usual rise is added.
    ExpectVec(p.velocity, {1, 6 * kStep, -0.1f}, 1e-6f);
    FireLcg lcg(2);
    lcg.Three(100);
    EXPECT_EQ(Rand(), lcg.Next()) << "leaving draws nothing";
}

TEST(ParticleContact, AFlameSlidingInsideLeavesAcrossTheEdgeAhead) {
    ContactRig rig;
    // Inside, close to the long edge x + z = 2 and running at it: the edge
    // behind (x = 0) must not keep it on the triangle.
    const glm::vec3 start{1.9f, 1, 0.05f}, velocity{6, 0, 0};
    Particle p = Flame(start, velocity);
    p.contactCollider = rig.floor;
    rig.fire.Advance(p, kStep);
    EXPECT_EQ(p.contactCollider, nullptr);
    ExpectVec(p.position, start + velocity * (kStep + 0.001f), 1e-5f);
}

TEST(ParticleContact, WhileInContactNothingElseIsHit) {
    struct Case {
        const char* name;
        bool inContact;
        glm::vec3 position, velocity;
    };
    // The wall is 0.005 s away in the first and third rows, well within the step, so the contact
    // alone makes the difference. In the second the edge takes 0.02 s against a step of 0.0167 s.
    const Case cases[] = {
        // The edge ahead is reached only after the step, so it keeps
        // sliding; the wall across its way is not looked at.
        {"inside, heading for the wall", true, {0.5f, 1, 0.5f}, {1, 0, 0}},
        {"beside the edge, reaching it after the step", true, {-0.02f, 1, 0.5f}, {1, 0, -0.1f}},
        {"free, heading for the wall", false, {0.5f, 1, 0.5f}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactRig rig;
        Particle p = Flame(c.position, c.velocity);
        if (c.inContact) p.contactCollider = rig.floor;
        rig.fire.Advance(p, kStep);
        if (c.inContact) {
            EXPECT_EQ(p.contactCollider, rig.floor);
            ExpectVec(p.position, c.position + c.velocity * kStep, 1e-6f);
        } else {
            EXPECT_EQ(p.contactCollider, rig.wall);
            // The wall stands upright and is hit head-on, so the throw runs along it and x stays
            // where the hit was.
            EXPECT_NEAR(p.position.x, 0.505f, 1e-6);
        }
    }
}

// Records the steps an update is cut into.
class SteppingFire : public CParticleSystem {
public:
    // Replaces the real step, so nothing moves or dies and the list holds just the slices Update
    // asked for.
    void Step(float a) override { steps.push_back(a); }
    std::vector<float> steps;
};

TEST(ParticleUpdate, CutsTimeIntoStepsOfASixtiethAndTheRest) {
    struct Case {
        const char* name;
        float seconds;
        int fullSteps;
        float rest;  // 0: none
    };
    // The rests come from taking full steps off one by one in single precision. 0.05 less two
    // steps leaves 0.0166666657, just under a full step, so it becomes a rest and not a third full
    // step.
    const Case cases[] = {
        {"nothing", 0, 0, 0},
        {"negative time", -0.5f, 0, 0},
        {"a short frame", 0.01f, 0, 0.01f},
        {"exactly a sixtieth", kStep, 1, 0},
        // A sixtieth in single precision is a little over 1/60, so 0.05 s
        // leaves a last step a little under it.
        {"0.05 s", 0.05f, 2, 0.0166666657f},
        {"0.06 s", 0.06f, 3, 0.01f},
        // Sixty single-precision sixtieths subtract to a little less than a
        // second; the sliver left is a step of its own.
        {"a stalled second", 1.0f, 60, 2.794e-7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppingFire fire;
        fire.Update(c.seconds);
        const std::size_t count = c.fullSteps + (c.rest > 0 ? 1 : 0);
        // Has to stop on a wrong count, because the lines below index the list and read its last
        // entry.
        ASSERT_EQ(fire.steps.size(), count);
        // Full steps must be the constant itself, bit for bit, not a computed share of the time.
        for (int i = 0; i < c.fullSteps; ++i) EXPECT_EQ(fire.steps[i], kStep);
        if (c.rest > 0) {
            // The sliver in the last row is smaller than this tolerance, so for that row the count
            // above is the real check.
            EXPECT_NEAR(fire.steps.back(), c.rest, 2e-6);
            EXPECT_LE(fire.steps.back(), kStep);
        }
    }
}

TEST(ParticleUpdate, ZeroSecondsChangeNothing) {
    CParticleSystem fire;
    // The last two numbers are the time elapsed and the fraction of a flame carried over. Both
    // start above zero so that a reset by the empty update would show.
    fire.AddEmitter({glm::vec3(0, 0, 0), 1000, 0.25f, 0.5f});
    SeedRandom(1);
    // Fills the list first: about 50 flames are born, so back() below has something to read.
    fire.Update(0.05f);
    const std::size_t flames = fire.particles.size();
    const glm::vec3 where = fire.particles.back().position;
    const float carry = fire.emitters[0].carry;
    const float elapsed = fire.emitters[0].elapsed;
    SeedRandom(6);
    fire.Update(0);
    EXPECT_EQ(fire.particles.size(), flames);
    EXPECT_EQ(fire.particles.back().position, where);
    EXPECT_EQ(fire.emitters[0].carry, carry);
    EXPECT_EQ(fire.emitters[0].elapsed, elapsed);
    FireLcg lcg(6);
    EXPECT_EQ(Rand(), lcg.Next()) << "no draw";
}

TEST(ParticleEmit, SixteenOrSeventeenASixtiethWithTheFractionCarried) {
    CParticleSystem fire;
    fire.AddEmitter({glm::vec3(-2.2f, -1.5f, 10), 1000, 0, 0});
    SeedRandom(10);
    std::vector<int> born;
    // Nothing dies within the first half second, so the list's growth is the births.
    for (int step = 0; step < 29; ++step) {
        const std::size_t before = fire.particles.size();
        fire.Update(kStep);
        born.push_back(static_cast<int>(fire.particles.size() - before));
        EXPECT_TRUE(born.back() == 16 || born.back() == 17) << "step " << step;
        ASSERT_GE(fire.emitters[0].carry, 0.0f);
        ASSERT_LT(fire.emitters[0].carry, 1.0f);
        // 1000 / 60 is 16.667, so 16 are born and 2/3 is carried. The next step has 17.333 and the
        // third again reaches 17, which gives the 16, 17, 17 checked below.
        if (step == 0) EXPECT_NEAR(fire.emitters[0].carry, 2.0 / 3.0, 2e-6);
    }
    EXPECT_EQ(born[0], 16);
    EXPECT_EQ(born[1], 17);
    EXPECT_EQ(born[2], 17);
    // 29 * 16.667 is 483.3. Dropping the fraction in each step would give 29 * 16 = 464.
    EXPECT_EQ(fire.particles.size(), 483u) << "29 sixtieths at 1000 a second";
    EXPECT_NEAR(fire.emitters[0].elapsed, 29 * kStep, 1e-5);
}

TEST(ParticleEmit, OneStepsFlamesAreSpreadOverTheStep) {
    CParticleSystem fire;
    // A local emitter, not one of the system's own. Emit works on whatever it is given and writes
    // carry and elapsed back to it.
    ParticleEmitter emitter{glm::vec3(1, 2, 3), 1000, 0, 0.5f};
    SeedRandom(21);
    fire.Emit(emitter, kStep);
    // 16.67 + 0.5: seventeen flames, each already advanced by its share.
    ASSERT_EQ(fire.particles.size(), 17u);
    EXPECT_NEAR(emitter.carry, 0.1666675f, 1e-6);
    EXPECT_FLOAT_EQ(emitter.elapsed, kStep);
    FireLcg lcg(21);
    for (std::size_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        const Particle& p = fire.particles[i];
        // Flame i of 17 starts i/17 of a step old: the first is 0, the last 0.0157 s. Without this
        // the flames of one step would rise in a single clump.
        EXPECT_FLOAT_EQ(p.age, static_cast<float>(i) / 17.0f * kStep);
        EXPECT_EQ(p.maxSize, 0.8f);
        // The rise starts at 1 a second and the first advance moves with that speed, so height
        // gained and age are the same number.
        EXPECT_NEAR(p.position.y, 2 + p.age, 1e-6) << "rising from the emitter";
        // The first flame also goes through an advance, of 0 seconds, and that draws its jitter
        // too. Seventeen flames take 17 * 14 = 238 draws.
        for (int k = 0; k < 11 + 3; ++k) lcg.Next();  // spawn, then the first advance
    }
    EXPECT_EQ(Rand(), lcg.Next());
}

TEST(ParticleUpdate, TheDeadLeaveTheListAndTheLivingKeepTheirOrder) {
    CParticleSystem fire;
    for (const float age : {0.1f, 0.49f, 0.2f, 0.495f, 0.3f}) {
        // There is no sideways speed, so x keeps the starting age and serves as a name tag.
        fire.particles.push_back(Flame({age, 0, 0}, {0, 1, 0}, age, 0.5f));
    }
    // The second and fourth flames pass 0.5 and die. No emitter was added, so nothing new can fill
    // the gaps.
    fire.Update(kStep);
    ASSERT_EQ(fire.particles.size(), 3u);
    // Filling a gap with the last flame would give 0.1, 0.3, 0.2 instead.
    EXPECT_EQ(fire.particles[0].position.x, 0.1f);
    EXPECT_EQ(fire.particles[1].position.x, 0.2f);
    EXPECT_EQ(fire.particles[2].position.x, 0.3f);
}

TEST(ParticleColour, GreyThirtyTwoFadingToBlackAfterFadeStart) {
    struct Case {
        float age;
        std::uint32_t colour;
    };
    // Up to fadeStart the grey is 32, then it falls in a straight line to 0 at the lifetime and is
    // cut down to a whole number. Age 0.51 gives 32 * 0.49 / 0.5 = 31.36, so 31 or 0x1F in the
    // three channels; 0.99 gives 0.64, so 0.
    const Case cases[] = {
        {0, 0x202020}, {0.49f, 0x202020}, {0.5f, 0x202020},       {0.51f, 0x1F1F1F},
        {0.515625f, 0x1F1F1F}, {0.75f, 0x101010}, {0.875f, 0x080808}, {0.99f, 0},
    };
    Particle p = Flame({0, 0, 0}, {0, 1, 0}, 0, 1.0f);
    // Replaces the 0.6 set by Flame, so that the fade takes exactly half a second and the expected
    // greys come out even.
    p.fadeStart = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        p.age = c.age;
        EXPECT_EQ(CParticleSystem::Colour(p), c.colour);
    }
}

}  // namespace
