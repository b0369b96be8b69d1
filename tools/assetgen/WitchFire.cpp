// The fire under the cauldron, run the way the screensaver runs it, so the
// review composite shows the flames the painting has to live with, and so
// we can see that the cauldron's underside really spreads them.
#include <list>

#include "WitchScene.h"

namespace witch {

namespace {

// A fixed linear congruential generator in the 0..32767 range, like the
// program's own rand().
class Rand {
public:
    int operator()() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The result comes
        // from bits 16 to 30, as the low bits of such a generator repeat quickly.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }

private:
    // The fixed start makes every run repeat the same flames. Adding, removing or reordering a
    // draw changes all that follow.
    std::uint32_t state = 20261216u;
};

// The points q with Dot(n, q) + d = 0. Distance is signed, positive on the side n points to, and
// is a true length when n is a unit vector.
struct Plane {
    Vec3 n;
    float d = 0;
    float Distance(Vec3 q) const { return Dot(n, q) + d; }
};
// Picks d so that the given point has distance 0: normal (0, 1, 0) through (5, 2, 0) gives d = -2.
Plane PlaneThrough(Vec3 normal, Vec3 point) { return {normal, -Dot(normal, point)}; }

// Touching counts as overlapping. Flat triangles and straight paths can have boxes with no
// thickness, and strict comparisons would miss them.
struct Box {
    Vec3 lo, hi;
    bool Overlaps(const Box& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z && o.lo.z <= hi.z;
    }
};
// The list must not be empty, since its first point seeds both corners.
Box BoxOf(std::initializer_list<Vec3> points) {
    Box b{*points.begin(), *points.begin()};
    for (Vec3 p : points) {
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
    return b;
}

// e0, e1 and e2 lie in the face, each perpendicular to one edge and pointing toward the opposite
// corner. E0 to E2 are the planes standing on those edges, and P is the plane of the face.
struct Triangle {
    int i0, i1, i2;
    Box bounds;
    Vec3 e0, e1, e2;
    Plane E0, E1, E2, P;
};

struct Collider {
    std::vector<Vec3> vertices;
    std::vector<Triangle> triangles;
    Box bounds;
};

// Removes from a its part along b: (3, 4, 0) against (2, 0, 0) leaves (0, 4, 0). b must not be
// zero.
Vec3 Reject(Vec3 a, Vec3 b) { return a - b * (Dot(a, b) / Dot(b, b)); }

Collider BuildCollider(const MeshData& mesh, Vec3 offset) {
    Collider c;
    for (const MeshVertex& v : mesh.vertices) c.vertices.push_back(Vec3{v.x, v.y, v.z} + offset);
    for (const auto& face : mesh.faces) {
        Triangle t{face[0], face[1], face[2], {}, {}, {}, {}, {}, {}, {}, {}};
        const Vec3 v0 = c.vertices[t.i0], v1 = c.vertices[t.i1], v2 = c.vertices[t.i2];
        t.bounds = BoxOf({v0, v1, v2});
        t.e0 = Reject(v2 - v0, v1 - v0);
        t.e1 = Reject(v0 - v1, v2 - v1);
        t.e2 = Reject(v1 - v2, v0 - v2);
        t.E0 = PlaneThrough(Normalize(t.e0), v0);
        t.E1 = PlaneThrough(Normalize(t.e1), v1);
        t.E2 = PlaneThrough(Normalize(t.e2), v2);
        // The same direction as the (b - a) x (c - b) normal that CauldronMesh winds for, so it
        // points out of the cauldron.
        t.P = PlaneThrough(Normalize(Cross(v0 - v2, v1 - v2)), v0);
        c.triangles.push_back(t);
    }
    c.bounds = BoxOf({c.vertices[0]});
    for (Vec3 v : c.vertices) {
        c.bounds.lo = {std::min(c.bounds.lo.x, v.x), std::min(c.bounds.lo.y, v.y), std::min(c.bounds.lo.z, v.z)};
        c.bounds.hi = {std::max(c.bounds.hi.x, v.x), std::max(c.bounds.hi.y, v.y), std::max(c.bounds.hi.z, v.z)};
    }
    return c;
}

struct Particle {
    float age = 0, lifetime = 0, fadeStart = 0;
    Vec3 position;
    Vec3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Index of the collider triangle the particle is sliding on, or -1 in free flight.
    int contact = -1;
    Vec3 velocity, spin;
    float maxSize = 0, size = 0;
};

// Rotates the three rows in place. The part of a row along the axis stays put and the
// perpendicular part turns by the angle, so lengths and right angles are kept. A zero axis has no
// direction and leaves the rows alone.
void Turn(Vec3 rows[3], Vec3 axis, float angle) {
    if (Length(axis) <= 0) return;
    const Vec3 u = Normalize(axis);
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = u * Dot(u, rows[i]);
        const Vec3 r = rows[i] - p;
        rows[i] = p + r * std::cos(angle) + Cross(u, r) * std::sin(angle);
    }
}

class Fire {
public:
    explicit Fire(const MeshData& mesh) : collider(BuildCollider(mesh, kCauldronOffset)) {}

    void Update(float seconds) {
        while (seconds > 0) {
            // Long spans are cut into steps of at most 1/60 second, so the 3 seconds asked for by
            // SimulateFire take about 180 steps.
            const float a = seconds <= 1.0f / 60 ? seconds : 0.0166666675f;
            // 1000 particles per second, with the fraction carried over: a full step makes 16.67,
            // so 16 are born and 0.67 is added to the next step, which then makes 17.
            const float c = a * 1000 + carry;
            const int k = static_cast<int>(std::floor(c));
            carry = c - k;
            for (int i = 0; i < k; ++i) {
                particles.push_back(Spawn(kEmitterPosition));
                // Gives each newborn a different head start within the step, so they leave the
                // emitter as a stream and not in clumps. The first gets 0, which moves nothing but
                // still draws random numbers. The loop below then advances them again by the full
                // step.
                Advance(particles.back(), float(i) / k * a);
            }
            for (auto it = particles.begin(); it != particles.end();) it = Advance(*it, a) ? std::next(it) : particles.erase(it);
            seconds -= a;
        }
    }
    const std::list<Particle>& Particles() const { return particles; }

private:
    Particle Spawn(Vec3 q) {
        Particle p;
        p.maxSize = 0.8f;
        p.position = q;
        // Between 0.5 and just under 0.9 seconds. Fading starts between 50 and about 75 percent of
        // that.
        p.lifetime = (rand() % 1000) * 0.001f * 0.4f + 0.5f;
        const int d1 = rand() % 100 - 50, d2 = rand() % 100 - 50, d3 = rand() % 100 - 50;
        Turn(p.rows, {0.01f * d3, 0.01f * d2, 0.01f * d1}, (rand() % 100) * 0.0628318548f);
        p.fadeStart = (rand() % 100) * p.lifetime * 0.25f * 0.01f + p.lifetime * 0.5f;
        const int v1 = rand() % 100 - 50, v2 = rand() % 100 - 50;
        // Straight up at speed 1, with a sideways drift of at most 1/6 on x and z.
        p.velocity = {v2 / 300.0f, 1, v1 / 300.0f};
        const int s1 = rand() % 1000 - 500, s2 = rand() % 1000 - 500, s3 = rand() % 1000 - 500;
        p.spin = {0.002f * s3, 0.002f * s2, 0.002f * s1};
        p.size = p.maxSize;
        return p;
    }

    bool Advance(Particle& p, float a) {
        // The turning speed is saved before the axis is jittered and restored after it, so the
        // tumbling changes direction but not rate.
        const float r0 = Length(p.spin);
        Turn(p.rows, p.spin, r0 * a);
        const int d1 = rand() % 100 - 50, d2 = rand() % 100 - 50, d3 = rand() % 100 - 50;
        p.spin = p.spin + Vec3{0.02f * d3, 0.02f * d2, 0.02f * d1};
        if (Length(p.spin) > 0) p.spin = Normalize(p.spin) * r0;
        float T = a;
        while (a > 0 && T > 0) {
            // Twice the remaining time stands for no event; a real one lies within T. The test
            // after the search relies on this, and hit is a valid index whenever a free particle
            // passes it.
            float best = 2 * T;
            int hit = -1;
            const Vec3 end = p.position + p.velocity * T;
            const Box box = BoxOf({p.position, end});
            if (p.contact >= 0) {
                const Triangle& t = collider.triangles[p.contact];
                const Plane* planes[3] = {&t.E0, &t.E1, &t.E2};
                float tk[3];
                for (int k = 0; k < 3; ++k) tk[k] = -planes[k]->Distance(p.position) / Dot(planes[k]->n, p.velocity);
                float candidate = -1;
                for (int k = 0; k < 3; ++k) {
                    if (tk[k] < tk[(k + 1) % 3] && tk[k] < tk[(k + 2) % 3] && tk[k] >= 0) {
                        candidate = tk[k];
                        break;
                    }
                }
                if (candidate > 0 && candidate <= T) best = candidate;
            } else if (collider.bounds.Overlaps(box)) {
                for (std::size_t j = 0; j < collider.triangles.size(); ++j) {
                    const Triangle& t = collider.triangles[j];
                    if (!t.bounds.Overlaps(box)) continue;
                    const float ds = t.P.Distance(p.position), de = t.P.Distance(end);
                    // Both ends on one side, or an end exactly on the plane, is no crossing. Past
                    // this test the velocity has a component along the normal, so the division
                    // below is by a nonzero number.
                    if (ds * de >= 0) continue;
                    // With ds = 0.2 and a velocity of -2 along the normal, the plane is reached
                    // after 0.1 seconds.
                    const float th = -ds / Dot(t.P.n, p.velocity);
                    if (th < 0 || th > T || th >= best) continue;
                    const Vec3 m = p.position + p.velocity * th;
                    // The crossing point is inside when it lies on the inner side of all three
                    // edges.
                    if (Dot(t.e0, m - collider.vertices[t.i0]) >= 0 && Dot(t.e1, m - collider.vertices[t.i1]) >= 0 &&
                        Dot(t.e2, m - collider.vertices[t.i2]) >= 0) {
                        best = th;
                        hit = static_cast<int>(j);
                    }
                }
            }
            if (best > T) {
                p.position = end;
                break;
            }
            if (p.contact >= 0) {
                p.position = p.position + p.velocity * best + p.velocity * 0.001f;
                p.contact = -1;
            } else {
                const Triangle& t = collider.triangles[hit];
                p.position = p.position + p.velocity * best;
                const Vec3 n = t.P.n;
                // The part of the velocity that runs along the face. If there is enough of it, the
                // particle leaves within 30 degrees of that direction; after a nearly head-on hit
                // it may leave in any direction along the face.
                const Vec3 w = p.velocity - n * Dot(p.velocity, n);
                Vec3 A;
                float low, high;
                if (Length(w) > 0.01f) {
                    A = Normalize(w);
                    low = -0.52359879f;
                    high = 0.52359879f;
                } else {
                    A = Normalize(collider.vertices[t.i0] - collider.vertices[t.i1]);
                    low = 0;
                    high = 6.2831855f;
                }
                const Vec3 B = Normalize(Cross(A, n));
                const float phi = low + (rand() % 1001) * (high - low) * 0.001f;
                // Scaled back to the full speed from before the hit, so a flame striking the
                // underside squarely is turned sideways without slowing.
                p.velocity = Normalize(A * std::cos(phi) + B * std::sin(phi)) * Length(p.velocity);
                p.contact = hit;
            }
            T -= best;
        }
        // Upward acceleration for the whole step, applied after the move, so it takes effect from
        // the next one.
        p.velocity.y += 6 * a;
        if (Length(p.velocity) > 10) p.velocity = Normalize(p.velocity) * 10;
        // Shrinks linearly from maxSize, using the age before this step, so a particle still alive
        // has a size above zero.
        p.size = (p.lifetime - p.age) / p.lifetime * p.maxSize;
        p.age += a;
        return p.age < p.lifetime;
    }

    Collider collider;
    std::list<Particle> particles;
    float carry = 0;
    Rand rand;
};

}  // namespace

Image SimulateFire(const Image& flame) {
    Fire fire(CauldronMesh());
    // Longer than the longest lifetime, so births and deaths have balanced out, with about 700
    // particles alive.
    fire.Update(3.0f);
    const CauldronView& cauldron = RenderCauldron();
    Image out(kCanvasWidth, kCanvasHeight, Color{0, 0, 0, 1});
    const float c30 = std::cos(0.52359879f), s30 = std::sin(0.52359879f);
    for (const Particle& p : fire.Particles()) {
        float g = 32;
        // 32 until fading starts, then down toward 0; halfway through the fade it is 16.
        if (p.age >= p.fadeStart) g = float(static_cast<int>((p.lifetime - p.age) / (p.lifetime - p.fadeStart) * 32) & 255);
        const float s = p.size;
        // A flat triangle with corners at 30, 90 and 150 degrees on a circle of radius s. The
        // particle's position is the circle's centre, outside the triangle, so spinning swings the
        // flame around it.
        const Vec3 local[3] = {{s * c30, 0, s * s30}, {0, 0, s}, {-s * c30, 0, s * s30}};
        const float uv[3][2] = {{1, 1}, {0.5f, 0}, {0, 1}};
        Projected v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = ProjectToCanvas(p.rows[0] * local[k].x + p.rows[1] * local[k].y + p.rows[2] * local[k].z + p.position);
        const float area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
        if (std::fabs(area) < 1e-6f) continue;
        const int minX = std::max(0, int(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
        const int maxX = std::min(kCanvasWidth - 1, int(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
        const int minY = std::max(0, int(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
        const int maxY = std::min(kCanvasHeight - 1, int(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float w0 = ((v[1].x - px) * (v[2].y - py) - (v[1].y - py) * (v[2].x - px)) / area;
                const float w1 = ((v[2].x - px) * (v[0].y - py) - (v[2].y - py) * (v[0].x - px)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float depth = w0 * v[0].depth + w1 * v[1].depth + w2 * v[2].depth;
                if (depth > cauldron.depth[static_cast<std::size_t>(y) * kCanvasWidth + x]) continue;
                const float u = w0 * uv[0][0] + w1 * uv[1][0] + w2 * uv[2][0];
                const float t = w0 * uv[0][1] + w1 * uv[1][1] + w2 * uv[2][1];
                const Color c = flame.SampleClamp(u * flame.Width(), t * flame.Height());
                Color& d = out.At(x, y);
                // Light is added, at most 32/255 per particle, so it takes about eight overlapping
                // white flames to reach full brightness. Addition also makes the drawing order of
                // the particles nearly irrelevant.
                d.r = Clamp01(d.r + c.r * g / 255);
                d.g = Clamp01(d.g + c.g * g / 255);
                d.b = Clamp01(d.b + c.b * g / 255);
            }
        }
    }
    return out;
}

}  // namespace witch
