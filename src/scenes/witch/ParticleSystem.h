#pragma once
// The fire: emitters spawn flat flame triangles that tumble, rise, shrink and
// fade; triangle-mesh colliders throw them sideways along their surface; all
// of them are drawn additively. Times are in seconds, positions in world
// units, and every random draw comes from the program's generator in the
// order the rules below make them, so a seed replays a fire exactly.
#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/Display.h"

// (normal, d): the signed distance of a point q is normal . q + d.
struct ParticlePlane {
    glm::vec3 normal{0.0f};
    float d = 0;

    float Distance(const glm::vec3& q) const { return glm::dot(normal, q) + d; }
};

// Axis-aligned box; overlap counts touching faces.
struct ParticleBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    bool Overlaps(const ParticleBox& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }
};

struct ParticleTriangle {
    std::uint16_t i0 = 0, i1 = 0, i2 = 0;
    ParticleBox bounds;
    // In the triangle's plane, at right angles to edges V0-V1, V1-V2 and
    // V2-V0, each pointing at the opposite corner; not normalised.
    glm::vec3 e0{0.0f}, e1{0.0f}, e2{0.0f};
    // The edge planes through V0, V1, V2: positive inside the triangle.
    ParticlePlane E0, E1, E2;
    ParticlePlane P;
};

struct ParticleCollider {
    std::vector<glm::vec3> vertices;  // world space
    std::uint16_t vertexCount = 0;
    std::vector<ParticleTriangle> triangles;
    std::uint32_t triangleCount = 0;
    ParticleBox bounds;
};

struct ParticleEmitter {
    glm::vec3 position{0.0f};
    float rate = 0;     // particles a second
    float elapsed = 0;  // seconds emitted so far
    float carry = 0;    // the part of a particle left over from the last step
};

// The layout XYZ|DIFFUSE|TEX1.
struct ParticleVertex {
    float x = 0, y = 0, z = 0;
    std::uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(ParticleVertex) == 24, "a flame vertex is six packed 32-bit values");

struct Particle {
    float age = 0, lifetime = 0, fadeStart = 0;
    glm::vec3 position{0.0f};
    // Rows: the particle's x, y and z axes in world space.
    std::array<glm::vec3, 3> orientation{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    // The triangle the flame is sliding along, or no collider.
    const ParticleCollider* contactCollider = nullptr;
    std::uint16_t contactTriangle = 0;
    glm::vec3 velocity{0.0f};
    // Direction is the axis, length the rate in radians a second.
    glm::vec3 spin{0.0f};
    float maxSize = 0, size = 0;
    std::uint8_t flag = 0;
    ParticleVertex vertices[3];
};

class CParticleSystem {
public:
    // Steps never exceed this, whatever the frame's length.
    static constexpr float kStep = 1.0f / 60.0f;
    // Within one step a flame may hit and leave triangles only this often;
    // the rest of such a step is dropped, so no geometry can hang the frame.
    static constexpr int kMaxPassesPerStep = 64;

    CParticleSystem() = default;
    // Particles refer to colliders by address.
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;
    virtual ~CParticleSystem() = default;

    // Both borrowed; the owner keeps them alive while the fire is drawn.
    void SetDevice(Device3D* device, Surface* texture);
    // A new empty collider at the end of the list; its address stays valid
    // for the life of the system.
    ParticleCollider* AddCollider();
    // vertices[k] = points[k] x rotation + offset, with rotation[r][c] in the
    // row-vector convention. Whatever the collider held before is dropped,
    // and flames sliding along it let go. A triangle naming a point outside
    // the array is left out; at most 65535 triangles are kept.
    void BuildCollider(ParticleCollider* collider, const float rotation[3][3], const glm::vec3& offset,
                       const glm::vec3* points, std::uint32_t pointCount, const std::uint16_t* indices,
                       std::uint32_t triangleCount);
    void AddEmitter(const ParticleEmitter& emitter);

    // Runs the fire on in steps of at most 1/60 s.
    void Update(float seconds);
    // Nothing without a device.
    void Draw();

    // One step: every emitter emits, then every flame advances and the dead
    // are dropped, in list order.
    virtual void Step(float a);
    void Emit(ParticleEmitter& emitter, float a);
    // False once the flame's age reaches its lifetime.
    bool Advance(Particle& particle, float a) const;

    static void Spawn(Particle& particle, const glm::vec3& position, float maxSize);
    static void SetSize(Particle& particle, float size);
    // Turns every row about the axis; a zero axis turns nothing.
    static void Turn(std::array<glm::vec3, 3>& orientation, const glm::vec3& axis, float angle);
    // The time at which a flame sliding along a triangle is taken to leave
    // it, from the times at which it reaches the three edge planes; negative
    // when there is none.
    static float LeaveTime(float t0, float t1, float t2);
    // The flame's diffuse colour at its age: grey 32, fading to black after fadeStart.
    static std::uint32_t Colour(const Particle& particle);

    Device3D* device = nullptr;
    Surface* texture = nullptr;
    std::vector<ParticleEmitter> emitters;
    std::vector<Particle> particles;
    std::list<ParticleCollider> colliders;

private:
    void Move(Particle& particle, float a) const;
    // Throws a flame that has just hit a triangle along its surface.
    static void Deflect(Particle& particle, const ParticleCollider& collider, const ParticleTriangle& triangle);
};
