/*
 * Simulates flames as single spinning triangles that rise, shrink, fade and slide over collider
 * meshes, then draws them additively. Update cuts the time into short steps; each Step emits new
 * flames and then advances all of them, dropping those whose life is over. Advance turns a flame
 * and has Move carry it along, which looks for triangles in the way and calls Deflect on a hit.
 * Flames keep a raw pointer to the collider they touch, so colliders must not move in memory while
 * flames are alive.
 */
#include "scenes/witch/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "scenes/Random.h"

namespace {

constexpr float kHalfCone = 0.52359879f;  // 30 degrees either side of the way in
constexpr float kFullTurn = 6.2831855f;
constexpr float kMaxSpeed = 10.0f;
constexpr float kRise = 6.0f;  // units a second, every second
constexpr float kEdgePush = 0.001f;
constexpr float kEmitSize = 0.8f;

// A zero vector stays zero: degenerate triangles then get planes that nothing
// ever crosses instead of NaNs.
glm::vec3 SafeNormalise(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

// The part of a that runs along b, which need not be of unit length.
glm::vec3 Projection(const glm::vec3& a, const glm::vec3& b) {
    const float bb = glm::dot(b, b);
    return bb > 0.0f ? b * (glm::dot(a, b) / bb) : glm::vec3(0.0f);
}

// The second value is chosen so that normal . x + d is 0 at the given point.
ParticlePlane PlaneThrough(const glm::vec3& normal, const glm::vec3& point) {
    return ParticlePlane{normal, -glm::dot(normal, point)};
}

// Starts from the first point, so the list must not be empty.
ParticleBox BoxOf(std::initializer_list<glm::vec3> points) {
    ParticleBox box{*points.begin(), *points.begin()};
    for (const glm::vec3& p : points) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

// Three draws, each rand() mod n - half, in the order d1, d2, d3; the result
// holds them backwards, (d3, d2, d1), scaled.
glm::vec3 ReversedDraws(int n, float scale) {
    // Separate statements fix the order of the draws, which C++ leaves open between function
    // arguments. With n = 100 each lies between -50 and 49.
    const int d1 = Rand() % n - n / 2;
    const int d2 = Rand() % n - n / 2;
    const int d3 = Rand() % n - n / 2;
    return glm::vec3(scale * d3, scale * d2, scale * d1);
}

}  // namespace

// Only the pointers are kept. Without a device Draw does nothing, but the simulation still runs.
void CParticleSystem::SetDevice(Device3D* newDevice, Surface* newTexture) {
    device = newDevice;
    texture = newTexture;
}

// The pointer goes on to BuildCollider, and flames later compare and store the same address.
ParticleCollider* CParticleSystem::AddCollider() {
    colliders.emplace_back();
    return &colliders.back();
}

// Replaces the whole collider: it moves the points into world space, then works out for each
// triangle its box, its plane and three inward directions that Move uses to test hits and edges.
void CParticleSystem::BuildCollider(ParticleCollider* collider, const float rotation[3][3], const glm::vec3& offset,
                                    const glm::vec3* points, std::uint32_t pointCount,
                                    const std::uint16_t* indices, std::uint32_t triangleCount) {
    // A rebuilt collider may hold fewer triangles than a flame's contact names.
    for (Particle& p : particles)
        if (p.contactCollider == collider) p.contactCollider = nullptr;

    collider->vertices.assign(pointCount, glm::vec3(0.0f));
    for (std::uint32_t k = 0; k < pointCount; ++k) {
        const glm::vec3& p = points[k];
        glm::vec3& v = collider->vertices[k];
        // Row-vector order: the point multiplies the matrix from the left, and the offset is added
        // after the rotation.
        for (int c = 0; c < 3; ++c) v[c] = p.x * rotation[0][c] + p.y * rotation[1][c] + p.z * rotation[2][c];
        v += offset;
    }
    collider->vertexCount = static_cast<std::uint16_t>(pointCount);

    collider->triangles.clear();
    // A flame stores its triangle as a 16-bit number, so no more are kept than that can index.
    for (std::uint32_t j = 0; j < triangleCount && collider->triangles.size() < 0xFFFF; ++j) {
        const std::uint16_t* index = indices + 3 * static_cast<std::size_t>(j);
        // A triangle naming a point that does not exist is left out, so later ones move down and
        // may not keep their place from the index list.
        if (index[0] >= pointCount || index[1] >= pointCount || index[2] >= pointCount) continue;
        ParticleTriangle t;
        t.i0 = index[0];
        t.i1 = index[1];
        t.i2 = index[2];
        const glm::vec3 v0 = collider->vertices[t.i0];
        const glm::vec3 v1 = collider->vertices[t.i1];
        const glm::vec3 v2 = collider->vertices[t.i2];
        t.bounds = BoxOf({v0, v1, v2});
        // What remains after the projection stands at right angles to the edge and points into the
        // triangle. With v0 = (0,0,0), v1 = (4,0,0) and v2 = (1,3,0), e0 is (1,3,0) - (1,0,0) =
        // (0,3,0).
        t.e0 = (v2 - v0) - Projection(v2 - v0, v1 - v0);
        t.e1 = (v0 - v1) - Projection(v0 - v1, v2 - v1);
        t.e2 = (v1 - v2) - Projection(v1 - v2, v0 - v2);
        // The same directions as planes through the edges, positive inside, from which Move gets
        // the time until a sliding flame leaves.
        t.E0 = PlaneThrough(SafeNormalise(t.e0), v0);
        t.E1 = PlaneThrough(SafeNormalise(t.e1), v1);
        t.E2 = PlaneThrough(SafeNormalise(t.e2), v2);
        // Which way this normal faces does not matter: Move accepts crossings from both sides and
        // Deflect only removes the part of the velocity along it.
        t.P = PlaneThrough(SafeNormalise(glm::cross(v0 - v2, v1 - v2)), v0);
        collider->triangles.push_back(t);
    }
    collider->triangleCount = static_cast<std::uint32_t>(collider->triangles.size());

    // One box around all points lets Move skip the whole collider with a single test. Without
    // points it stays at its default.
    collider->bounds = ParticleBox{};
    for (std::uint32_t k = 0; k < pointCount; ++k) {
        const glm::vec3& v = collider->vertices[k];
        collider->bounds.min = k == 0 ? v : glm::min(collider->bounds.min, v);
        collider->bounds.max = k == 0 ? v : glm::max(collider->bounds.max, v);
    }
}

void CParticleSystem::AddEmitter(const ParticleEmitter& emitter) { emitters.push_back(emitter); }

// Splits the time into steps of at most kStep, the last taking the remainder: 2.5 steps' worth
// runs two full ones and a half. Zero or negative time does nothing.
void CParticleSystem::Update(float seconds) {
    while (seconds > 0.0f) {
        const float a = seconds <= kStep ? seconds : kStep;
        Step(a);
        seconds -= a;
    }
}

void CParticleSystem::Step(float a) {
    // Emission comes first, so the loop below also advances the flames born in this step.
    for (ParticleEmitter& emitter : emitters) Emit(emitter, a);
    // Compacted in place, so the survivors keep their order and the array its size.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        if (!Advance(particles[i], a)) continue;
        if (kept != i) particles[kept] = particles[i];
        ++kept;
    }
    particles.resize(kept);
}

void CParticleSystem::Emit(ParticleEmitter& emitter, float a) {
    // The fraction of a flame is carried over, so the rate holds over time whatever the step
    // length. If each step is worth 1.5 flames, the first emits 1 and keeps 0.5, and the next
    // emits 2.
    const float c = a * emitter.rate + emitter.carry;
    const float k = std::floor(c);
    emitter.carry = c - k;
    const int count = static_cast<int>(k);
    for (int i = 0; i < count; ++i) {
        particles.emplace_back();
        Spawn(particles.back(), emitter.position, kEmitSize);
        // Spread over the step, so one step's flames do not start in a clump.
        Advance(particles.back(), static_cast<float>(i) / static_cast<float>(count) * a);
    }
    emitter.elapsed += a;
}

// Sets every field a flame starts with, using eleven random draws. Moving one would change all
// flames that follow from the same random sequence.
void CParticleSystem::Spawn(Particle& p, const glm::vec3& position, float maxSize) {
    p.contactCollider = nullptr;
    p.contactTriangle = 0;
    p.age = 0;
    p.maxSize = maxSize;
    p.orientation = {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    p.position = position;
    // From 0.5 to just under 0.9 seconds.
    p.lifetime = static_cast<float>(Rand() % 1000) * 0.001f * 0.4f + 0.5f;
    const glm::vec3 axis = ReversedDraws(100, 0.01f);
    const float angle = static_cast<float>(Rand() % 100) * 0.0628318548f;
    Turn(p.orientation, axis, angle);
    // Fading starts between 50 and about 75 percent of the lifetime. It always comes before the
    // end, so Colour never divides by zero.
    p.fadeStart = static_cast<float>(Rand() % 100) * p.lifetime * 0.25f * 0.01f + p.lifetime * 0.5f;
    const int d1 = Rand() % 100 - 50;
    const int d2 = Rand() % 100 - 50;
    // Straight up at 1 with a sideways drift of at most a sixth.
    p.velocity = glm::vec3(static_cast<float>(d2) / 300.0f, 1.0f, static_cast<float>(d1) / 300.0f);
    // The direction is the axis of the spin and the length its rate in radians a second.
    p.spin = ReversedDraws(1000, 0.002f);
    SetSize(p, maxSize);
    p.vertices[0].u = 1;
    p.vertices[0].v = 1;
    p.vertices[1].u = 0.5f;
    p.vertices[1].v = 0;
    p.vertices[2].u = 0;
    p.vertices[2].v = 1;
    p.flag = 0;
}

// Rebuilds the triangle from the given size instead of scaling the old corners, so rounding does
// not build up as the flame shrinks. All three corners lie s away from the flame's position: at
// 0.8 the tip is at z = 0.8 and the base at z = 0.4, x = +/-0.69.
void CParticleSystem::SetSize(Particle& p, float s) {
    const float across = s * std::cos(0.52359879f);
    const float back = s * std::sin(0.52359879f);
    p.size = s;
    // The tip (top of the texture) leads; the base corners trail.
    p.vertices[0].x = across;
    p.vertices[0].y = 0;
    p.vertices[0].z = back;
    p.vertices[1].x = 0;
    p.vertices[1].y = 0;
    p.vertices[1].z = s;
    p.vertices[2].x = -across;
    p.vertices[2].y = 0;
    p.vertices[2].z = back;
}

void CParticleSystem::Turn(std::array<glm::vec3, 3>& orientation, const glm::vec3& axis, float angle) {
    const float length = glm::length(axis);
    // No axis, no turn; a NaN axis would poison the orientation for good.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    const glm::vec3 u = axis / length;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Each vector is split into a part along the axis, which stays, and a part across it, which
    // turns. The same rotation for all three keeps them at right angles.
    for (glm::vec3& v : orientation) {
        const glm::vec3 p = glm::dot(u, v) * u;
        v = p + c * (v - p) + s * glm::cross(u, v - p);
    }
}

float CParticleSystem::LeaveTime(float t0, float t1, float t2) {
    // The earliest edge ahead. A flame sliding inside its triangle always
    // moves away from at least one edge, whose time is negative; letting
    // that one veto the others would keep every flame stuck to the first
    // triangle it touched and rising through the cauldron.
    float best = -1.0f;
    // Times of -0.2, 0.5 and 0.3 give 0.3; with none ahead the result is -1. A NaN, from a flame
    // lying on an edge and moving along it, fails the comparison and is skipped.
    for (const float t : {t0, t1, t2})
        if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
    return best;
}

// Runs one flame through a step of a seconds and answers whether it is still alive. The move uses
// the velocity from before this step's rise, and the three jitter draws are taken even when a is
// 0.
bool CParticleSystem::Advance(Particle& p, float a) const {
    const float rate = glm::length(p.spin);
    Turn(p.orientation, p.spin, rate * a);

    // The axis wanders, the rate stays. A jitter that cancels the spin
    // exactly leaves no axis to rescale; the old one stays then.
    const glm::vec3 jittered = p.spin + ReversedDraws(100, 0.02f);
    const float jitteredLength = glm::length(jittered);
    if (jitteredLength > 0.0f) p.spin = jittered * (rate / jitteredLength);

    if (a > 0.0f) Move(p, a);

    p.velocity.y += kRise * a;
    const float speed = glm::length(p.velocity);
    // Scales the whole vector, so the cap slows a flame without changing its direction.
    if (speed > kMaxSpeed) p.velocity *= kMaxSpeed / speed;

    // Uses the age before this step is added. That age is still below the lifetime, so the size
    // stays above zero.
    SetSize(p, (p.lifetime - p.age) / p.lifetime * p.maxSize);
    p.age += a;
    return p.age < p.lifetime;
}

// Spends the time in passes, each ending at the first event: hitting a triangle while free, or
// reaching an edge while sliding on one. The limit on passes keeps a flame caught in a corner from
// looping on; whatever time is left then is dropped.
void CParticleSystem::Move(Particle& p, float a) const {
    float T = a;
    for (int pass = 0; T > 0.0f && pass < kMaxPassesPerStep; ++pass) {
        // Twice the time left stands for no event, since every accepted one lies within T.
        float best = 2.0f * T;
        const ParticleCollider* hitCollider = nullptr;
        std::uint16_t hitTriangle = 0;
        const glm::vec3 end = p.position + p.velocity * T;
        const ParticleBox path{glm::min(p.position, end), glm::max(p.position, end)};

        // A sliding flame is tested only against the edges of its own triangle; other triangles
        // count again once it has left.
        if (p.contactCollider != nullptr) {
            const ParticleTriangle& tri = p.contactCollider->triangles[p.contactTriangle];
            const auto reach = [&](const ParticlePlane& edge) {
                // Distance over closing speed: 2 units inside the edge and moving out at 4 gives
                // 0.5. Moving away from the edge gives a negative time.
                return -edge.Distance(p.position) / glm::dot(edge.normal, p.velocity);
            };
            const float c = LeaveTime(reach(tri.E0), reach(tri.E1), reach(tri.E2));
            if (c > 0.0f && c <= T) best = c;
        } else {
            for (const ParticleCollider& collider : colliders) {
                if (!collider.bounds.Overlaps(path)) continue;
                for (std::size_t j = 0; j < collider.triangles.size(); ++j) {
                    const ParticleTriangle& tri = collider.triangles[j];
                    if (!tri.bounds.Overlaps(path)) continue;
                    const float from = tri.P.Distance(p.position);
                    // Merely touching the plane is no crossing.
                    if (!(from * tri.P.Distance(end) < 0.0f)) continue;
                    // The ends of the path lie on opposite sides of the plane, so the divisor is
                    // not zero. From 2 units away, closing at 8, the hit comes after 0.25.
                    const float t = -from / glm::dot(tri.P.normal, p.velocity);
                    if (!(t >= 0.0f && t <= T && t < best)) continue;
                    const glm::vec3 m = p.position + p.velocity * t;
                    const std::vector<glm::vec3>& v = collider.vertices;
                    // The point is inside when it lies on the inner side of all three edges; a
                    // point exactly on an edge counts as a hit.
                    if (glm::dot(tri.e0, m - v[tri.i0]) >= 0.0f && glm::dot(tri.e1, m - v[tri.i1]) >= 0.0f &&
                        glm::dot(tri.e2, m - v[tri.i2]) >= 0.0f) {
                        best = t;
                        hitCollider = &collider;
                        hitTriangle = static_cast<std::uint16_t>(j);
                    }
                }
            }
        }

        if (best > T) {
            p.position = end;
            return;
        }
        if (p.contactCollider != nullptr) {
            // The extra 0.001 seconds of travel carries the flame clear of the edge. With the
            // contact dropped, the next pass searches all colliders again.
            p.position = p.position + p.velocity * best + p.velocity * kEdgePush;
            p.contactCollider = nullptr;
        } else {
            // Without a contact, only a hit brings best down to T or less, so hitCollider is set
            // here.
            p.position = p.position + p.velocity * best;
            Deflect(p, *hitCollider, hitCollider->triangles[hitTriangle]);
            p.contactCollider = hitCollider;
            p.contactTriangle = hitTriangle;
        }
        T -= best;
    }
}

// Turns a flame that hits a surface into one sliding along it. The part of the velocity into the
// surface is removed, a random direction near the rest is chosen, and the full speed from before
// the hit is kept.
void CParticleSystem::Deflect(Particle& p, const ParticleCollider& collider, const ParticleTriangle& tri) {
    const glm::vec3& n = tri.P.normal;
    const glm::vec3 along = p.velocity - glm::dot(p.velocity, n) * n;
    const float alongLength = glm::length(along);
    glm::vec3 A;
    float low, high;
    if (alongLength > 0.01f) {
        A = along / alongLength;
        low = -kHalfCone;
        high = kHalfCone;
    } else {
        // Head-on: any way along the surface, measured from the first edge.
        A = SafeNormalise(collider.vertices[tri.i0] - collider.vertices[tri.i1]);
        low = 0.0f;
        high = kFullTurn;
    }
    // A and B span the surface at right angles, so any angle phi between them gives a direction
    // that stays in it.
    const glm::vec3 B = SafeNormalise(glm::cross(A, n));
    // Taking the draw modulo 1001 lets both ends of the range come up.
    const float phi = low + static_cast<float>(Rand() % 1001) * (high - low) * 0.001f;
    const float speed = glm::length(p.velocity);
    p.velocity = SafeNormalise(A * std::cos(phi) + B * std::sin(phi)) * speed;
}

// Grey 32 until the fade starts, then falling evenly to 0 at the end of life. With a lifetime of
// 0.75 and a fade from 0.5, an age of 0.625 gives 16. The levels are low because overlapping
// flames add up.
std::uint32_t CParticleSystem::Colour(const Particle& p) {
    if (p.age < p.fadeStart) return 0x00202020u;
    const float level = (p.lifetime - p.age) / (p.lifetime - p.fadeStart) * 32.0f;
    const std::uint32_t g = static_cast<std::uint32_t>(static_cast<std::int32_t>(level)) & 0xFFu;
    return g << 16 | g << 8 | g;
}

void CParticleSystem::Draw() {
    if (device == nullptr) return;
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // Depth-tested against the cauldron, but flames never hide each other.
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Plain addition gives the same sum in any order, so the flames need no sorting.
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    device->SetTexture(0, texture);

    for (Particle& p : particles) {
        D3DMATRIX world{};
        // The rows are the flame's own axes in world space, as row-vector order wants, with the
        // position in the fourth row.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) world.m[r][c] = p.orientation[r][c];
        world.m[3][0] = p.position.x;
        world.m[3][1] = p.position.y;
        world.m[3][2] = p.position.z;
        world.m[3][3] = 1.0f;
        device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
        const std::uint32_t colour = Colour(p);
        // The colour is written into the flame's own vertices, which are handed to the device as
        // they are.
        for (ParticleVertex& v : p.vertices) v.colour = colour;
        device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, p.vertices, 3, 0);
    }

    // Only the texture, blending switch and depth writes are put back; the blend factors, stage 0
    // operations and last world matrix stay as the flames left them.
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
}
