// The bat in three wing poses. The flock blends the poses vertex by vertex, so
// all three are built by one function from the same vertex list; only the
// wing angles change. Nose along +x, back along +y, wings across z.
#include <cmath>
#include <cstdio>

#include "Assets.h"
#include "CommonArt.h"

namespace {

struct WingPose {
    float rootAngle;  // radians above the horizontal at the shoulder
    float tipBend;    // extra angle gained by the tip
    float bob;        // the body sinks as the wings rise
};

// Upstroke, mid downstroke, bottom of the stroke; the flock's cycle runs
// 0 -> 1 -> 2 -> 0.
constexpr WingPose kPoses[3] = {{0.95f, 0.35f, -0.03f}, {0.05f, -0.15f, 0.0f}, {-0.85f, -0.45f, 0.03f}};

constexpr float kSpan[] = {0.0f, 0.05f, 0.13f, 0.22f, 0.32f, 0.42f, 0.54f, 0.67f, 0.80f};
constexpr float kChord[] = {0.26f, 0.12f, -0.02f, -0.16f, -0.31f};
constexpr int kSpanCount = sizeof kSpan / sizeof kSpan[0];
constexpr int kChordCount = sizeof kChord / sizeof kChord[0];

MeshVertex Planar(float x, float y, float z) {
    return {x, y, z, 0, 1, 0, (z + kBatHalfSpan) / (2 * kBatHalfSpan), (kBatHalfLength - x) / (2 * kBatHalfLength)};
}

void Normalise(float& x, float& y, float& z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0) {
        x /= len;
        y /= len;
        z /= len;
    }
}

}  // namespace

MeshData BatMeshFrame(int pose) {
    const WingPose& p = kPoses[pose];
    MeshData mesh;
    mesh.frameName = "Bat";
    mesh.meshName = "BatMesh";
    std::vector<MeshVertex>& v = mesh.vertices;

    // Wings: a flat grid per side, bent upwards or downwards along the span.
    // The texture's alpha cuts the membrane out of it.
    for (int side : {1, -1}) {
        const int first = static_cast<int>(v.size());
        // Walk out along the span: each stretch between stations leans at
        // the angle of its outer end, so the wing curves smoothly.
        float y = 0, z = kSpan[0];
        for (int s = 0; s < kSpanCount; ++s) {
            const float t = (kSpan[s] - 0.05f) / (kSpan[kSpanCount - 1] - 0.05f);
            const float angle = kSpan[s] <= 0.05f ? 0.0f : p.rootAngle + p.tipBend * t;
            if (s > 0) {
                const float d = kSpan[s] - kSpan[s - 1];
                y += std::sin(angle) * d;
                z += std::cos(angle) * d;
            }
            for (int c = 0; c < kChordCount; ++c) {
                MeshVertex vertex = Planar(kChord[c], 0, side * kSpan[s]);
                vertex.y = y + p.bob;
                vertex.z = side * z;
                vertex.nx = 0;
                vertex.ny = std::cos(angle);
                vertex.nz = -side * std::sin(angle);
                v.push_back(vertex);
            }
        }
        for (int s = 0; s + 1 < kSpanCount; ++s) {
            for (int c = 0; c + 1 < kChordCount; ++c) {
                const int a = first + s * kChordCount + c, b = a + 1, d = a + kChordCount, e = d + 1;
                // Both windings, so the membrane shows from above and below
                // whatever the culling.
                mesh.faces.push_back({a, b, e, d});
                mesh.faces.push_back({a, d, e, b});
            }
        }
    }

    // Body: a spindle from the nose to the rump, closed, so one winding is
    // enough (from any side its silhouette is the same).
    const float stations[] = {0.30f, 0.25f, 0.17f, 0.06f, -0.05f, -0.13f};
    const float radii[] = {0.0f, 0.036f, 0.046f, 0.066f, 0.052f, 0.0f};
    const int ring = 6;
    const int nose = static_cast<int>(v.size());
    v.push_back(Planar(stations[0], p.bob, 0));
    v.back().nx = 1;
    v.back().ny = 0;
    const int firstRing = static_cast<int>(v.size());
    for (int s = 1; s <= 4; ++s) {
        for (int k = 0; k < ring; ++k) {
            const float phi = k * 6.2831853f / ring;
            const float ny = std::cos(phi), nz = std::sin(phi);
            MeshVertex vertex = Planar(stations[s], p.bob + radii[s] * 0.8f * ny, radii[s] * nz);
            vertex.nx = 0;
            vertex.ny = ny;
            vertex.nz = nz;
            v.push_back(vertex);
        }
    }
    const int tail = static_cast<int>(v.size());
    v.push_back(Planar(stations[5], p.bob, 0));
    v.back().nx = -1;
    v.back().ny = 0;
    for (int k = 0; k < ring; ++k) {
        const int k1 = (k + 1) % ring;
        mesh.faces.push_back({nose, firstRing + k1, firstRing + k});
        for (int s = 0; s < 3; ++s) {
            const int a = firstRing + s * ring + k, b = firstRing + s * ring + k1;
            mesh.faces.push_back({a, b, b + ring, a + ring});
        }
        mesh.faces.push_back({tail, firstRing + 3 * ring + k, firstRing + 3 * ring + k1});
    }

    // Ears: upright, each one triangle seen from both sides.
    for (int side : {1, -1}) {
        const int e = static_cast<int>(v.size());
        v.push_back(Planar(0.25f, p.bob + 0.02f, side * 0.018f));
        v.push_back(Planar(0.215f, p.bob + 0.02f, side * 0.05f));
        // The tip stands up but keeps the texture coordinates of the ear's
        // tip as seen from above.
        MeshVertex tip = Planar(0.345f, 0, side * 0.072f);
        tip.x = 0.30f;
        tip.y = p.bob + 0.085f;
        v.push_back(tip);
        for (int i = 0; i < 3; ++i) {
            v[e + i].nx = 0;
            v[e + i].ny = 0;
            v[e + i].nz = static_cast<float>(side);
        }
        mesh.faces.push_back({e, e + 1, e + 2});
        mesh.faces.push_back({e, e + 2, e + 1});
    }
    for (MeshVertex& vertex : v) Normalise(vertex.nx, vertex.ny, vertex.nz);
    return mesh;
}

void AddMeshes(AssetSet& set) {
    for (int pose = 0; pose < 3; ++pose) {
        char path[32];
        std::snprintf(path, sizeof path, "bat_frame%02d.x", pose);
        set.meshes.push_back({path, [pose] { return BatMeshFrame(pose); }});
    }
}
