// The cauldron: its mesh, the camera that sees it, and a small software
// renderer so the background can paint the cauldron exactly where the
// invisible mesh writes its depth.
#include <array>
#include <limits>

#include "Noise.h"
#include "WitchScene.h"

namespace witch {

namespace {

// The program's camera: eye (0, 4, -10) looking at (0, 3, 0) with +z as the
// up hint, left-handed; vertical field of view pi / (3 x aspect), near 1,
// far 1000, on the 4:3 canvas.
struct Camera {
    Vec3 eye{0, 4, -10};
    Vec3 xAxis, yAxis, zAxis;
    float xScale = 1, yScale = 1, zNear = 1, zFar = 1000;
    Camera() {
        const Vec3 at{0, 3, 0}, up{0, 0, 1};
        zAxis = Normalize(at - eye);
        // The up hint lies within about 6 degrees of the view direction, so this cross product is
        // short, about (0.1, 0, 0), and has to be normalised. It comes out as (1, 0, 0), and yAxis
        // then as (0, 0.995, 0.0995), which is upward in the world. A view direction exactly along
        // z would make it zero.
        xAxis = Normalize(Cross(up, zAxis));
        yAxis = Cross(zAxis, xAxis);
        const float aspect = float(kCanvasWidth) / kCanvasHeight;
        // On a 4:3 canvas this is pi / 4, or 45 degrees, which gives a yScale of about 2.414 and
        // an xScale of about 1.811.
        const float fovY = 3.141592f / (3 * aspect);
        yScale = 1 / std::tan(fovY / 2);
        xScale = yScale / aspect;
    }
};

// Built on the first call and shared afterwards, so mesh, painting and flames all project through
// identical axes.
const Camera& TheCamera() {
    static const Camera camera;
    return camera;
}

// A point of the outline: r is the distance from the vertical axis, y the height. CauldronMesh
// also uses the type for 2D normals in the same plane.
struct ProfilePoint {
    float r, y;
};
// Bottom centre, round belly, narrow neck, rolled lip, then the brew surface
// back to the axis. The mesh origin is the belly's middle.
constexpr std::array<ProfilePoint, 13> kProfile{{{0.00f, -0.80f},
                                                 {0.40f, -0.76f},
                                                 {0.68f, -0.66f},
                                                 {0.89f, -0.48f},
                                                 {1.03f, -0.25f},
                                                 {1.08f, 0.00f},
                                                 {1.04f, 0.20f},
                                                 {0.95f, 0.35f},
                                                 {0.90f, 0.43f},
                                                 {1.00f, 0.50f},
                                                 {0.99f, 0.57f},
                                                 {0.86f, 0.55f},
                                                 {0.00f, 0.52f}}};
// Slices around the axis. With 13 profile points this gives 1 + 11 * 20 + 1 = 222 vertices and 20
// + 10 * 40 + 20 = 440 faces.
constexpr int kSegments = 20;

}  // namespace

// Moves the point into camera axes, divides by the distance along the view direction, then maps
// -1..1 to pixels with y flipped so that it grows downward. The point has to lie in front of the
// eye, because vz is the divisor.
Projected ProjectToCanvas(Vec3 world) {
    const Camera& c = TheCamera();
    const Vec3 d = world - c.eye;
    const float vx = Dot(d, c.xAxis), vy = Dot(d, c.yAxis), vz = Dot(d, c.zAxis);
    Projected p;
    p.w = vz;
    const float ndcX = c.xScale * vx / vz, ndcY = c.yScale * vy / vz;
    // Gives 0 at the near plane and 1 at the far plane, and is far from linear between them: vz =
    // 10 already yields about 0.901.
    p.depth = (c.zFar / (c.zFar - c.zNear) * vz - c.zNear * c.zFar / (c.zFar - c.zNear)) / vz;
    p.x = (ndcX + 1) * 0.5f * kCanvasWidth;
    p.y = (1 - ndcY) * 0.5f * kCanvasHeight;
    return p;
}

MeshData CauldronMesh() {
    MeshData mesh;
    mesh.frameName = "Cauldron";
    mesh.meshName = "CauldronMesh";
    const int n = static_cast<int>(kProfile.size());
    // Outward normal of a profile segment: the travel direction (bottom, up
    // the outside, over the lip, back to the axis) turned to the right.
    auto segmentNormal = [&](int i) {
        // For the first segment (dr, dy) is (0.40, 0.04), so the normal is about (0.10, -0.995),
        // pointing down out of the base. Neighbouring profile points must differ, or l is zero.
        const float dr = kProfile[i + 1].r - kProfile[i].r, dy = kProfile[i + 1].y - kProfile[i].y;
        const float l = std::sqrt(dr * dr + dy * dy);
        return ProfilePoint{dy / l, -dr / l};
    };
    auto pointNormal = [&](int i) {
        // Averages the normals of the two segments that meet at point i, so shading runs smoothly
        // across the ring. It reads segments i - 1 and i, which limits it to inner points.
        ProfilePoint a = segmentNormal(i - 1), b = segmentNormal(i);
        const float l = std::sqrt((a.r + b.r) * (a.r + b.r) + (a.y + b.y) * (a.y + b.y));
        return ProfilePoint{(a.r + b.r) / l, (a.y + b.y) / l};
    };
    // Vertices: the bottom centre, one ring per inner profile point, the top centre.
    mesh.vertices.push_back({0, kProfile[0].y, 0, 0, -1, 0, 0.5f, 1});
    for (int i = 1; i + 1 < n; ++i) {
        const ProfilePoint normal = pointNormal(i);
        for (int j = 0; j < kSegments; ++j) {
            const float a = 6.2831853f * j / kSegments, c = std::cos(a), s = std::sin(a);
            mesh.vertices.push_back({kProfile[i].r * c, kProfile[i].y, kProfile[i].r * s, normal.r * c, normal.y,
                                     normal.r * s, float(j) / kSegments, 1 - float(i) / (n - 1)});
        }
    }
    const int top = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back({0, kProfile[n - 1].y, 0, 0, 1, 0, 0.5f, 0});
    // Index of a ring vertex, for i from 1 to n - 2; ring(2, 3) is 1 + 20 + 3 = 24. The modulo
    // joins the last slice to the first, so callers may pass j + 1 unchecked.
    auto ring = [&](int i, int j) { return 1 + (i - 1) * kSegments + (j % kSegments); };

    // Each triangle is wound so that (b - a) x (c - b), the loader's face
    // normal, points out of the cauldron: clockwise seen from outside.
    auto addTriangle = [&](int a, int b, int c, Vec3 outward) {
        auto pos = [&](int k) { return Vec3{mesh.vertices[k].x, mesh.vertices[k].y, mesh.vertices[k].z}; };
        const Vec3 normal = Cross(pos(b) - pos(a), pos(c) - pos(b));
        // Swapping two corners reverses the normal, so callers can list corners in either order as
        // long as the outward vector is right.
        if (Dot(normal, outward) < 0) std::swap(b, c);
        mesh.faces.push_back({a, b, c});
    };
    // Segments are emitted from bottom to top, which leaves the brew disc as the last kSegments
    // faces. CauldronBrewFirstFace and Render both count back from the end and depend on this
    // order.
    for (int i = 0; i + 1 < n; ++i) {
        const ProfilePoint sn = segmentNormal(i);
        for (int j = 0; j < kSegments; ++j) {
            // The angle at the middle of the slice, where the outward direction represents the
            // whole flat face rather than one of its edges.
            const float a = 6.2831853f * (j + 0.5f) / kSegments;
            const Vec3 outward{sn.r * std::cos(a), sn.y, sn.r * std::sin(a)};
            // The first and last segments touch the axis, where a ring would collapse to a point,
            // so they become fans of one triangle per slice. The others are quads, split in two
            // along a shared diagonal.
            if (i == 0) {
                addTriangle(0, ring(1, j), ring(1, j + 1), outward);
            } else if (i + 2 == n) {
                addTriangle(top, ring(i, j + 1), ring(i, j), outward);
            } else {
                addTriangle(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), outward);
                addTriangle(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1), outward);
            }
        }
    }
    return mesh;
}

// With the current profile this is 440 - 20 = 420. Each call builds the whole mesh again just to
// count it.
int CauldronBrewFirstFace() { return static_cast<int>(CauldronMesh().faces.size()) - kSegments; }

namespace {

struct ScreenVertex {
    float x, y, depth;
    Vec3 world, normal;
};

CauldronView Render() {
    const MeshData mesh = CauldronMesh();
    const int brewFirst = static_cast<int>(mesh.faces.size()) - kSegments;
    std::vector<ScreenVertex> points;
    CauldronView view;
    // The bounds start inside out, so the first vertex sets all four sides.
    view.left = 1e9f;
    view.top = 1e9f;
    view.right = -1e9f;
    view.bottom = -1e9f;
    for (const MeshVertex& v : mesh.vertices) {
        // The offset is a pure translation, so the normals can be used as they are.
        const Vec3 world = Vec3{v.x, v.y, v.z} + kCauldronOffset;
        const Projected p = ProjectToCanvas(world);
        points.push_back({p.x, p.y, p.depth, world, {v.nx, v.ny, v.nz}});
        view.left = std::min(view.left, p.x);
        view.right = std::max(view.right, p.x);
        view.top = std::min(view.top, p.y);
        view.bottom = std::max(view.bottom, p.y);
    }
    // Supersampled over the bounding box only.
    constexpr int kSub = 4;
    // One pixel of margin on each side; x1 and y1 are exclusive. The box may reach past the canvas
    // here and is clipped when the samples are averaged.
    const int x0 = static_cast<int>(std::floor(view.left)) - 1, y0 = static_cast<int>(std::floor(view.top)) - 1;
    const int x1 = static_cast<int>(std::ceil(view.right)) + 1, y1 = static_cast<int>(std::ceil(view.bottom)) + 1;
    const int sw = (x1 - x0) * kSub, sh = (y1 - y0) * kSub;
    std::vector<float> depth(static_cast<std::size_t>(sw) * sh, std::numeric_limits<float>::max());
    std::vector<Color> colour(depth.size(), Color{0, 0, 0, 0});
    std::vector<float> brew(depth.size(), 0);

    const Vec3 fireLight = kEmitterPosition + Vec3{0, 0.1f, -0.3f};
    const Vec3 moonDirection = Normalize(Vec3{-0.8f, 0.7f, -0.4f});
    // Colours one sample. sx and sy are canvas pixels, not sample indices, so the noise keeps its
    // scale if kSub changes.
    auto shade = [&](Vec3 world, Vec3 normal, bool isBrew, float sx, float sy) {
        // Blending the corner normals shortens them, and the dot products below need unit length.
        normal = Normalize(normal);
        if (isBrew) {
            // Murky green brew with brighter bubbles.
            const float murk = 0.5f + 0.5f * Fbm(sx * 0.12f, sy * 0.4f, 3, 71);
            const float bubble = SmoothStep(0.35f, 0.6f, Fbm(sx * 0.35f, sy * 1.1f, 2, 73));
            const float k = 0.4f + 0.3f * murk + 0.45f * bubble;
            return Color{0.20f * k + 0.12f * bubble, 0.46f * k + 0.05f * bubble, 0.16f * k, 1};
        }
        const Vec3 toFire = fireLight - world;
        const float d = Length(toFire);
        const float lambert = std::max(0.0f, Dot(normal, toFire * (1 / d)));
        // Flames lick up the sides: the belly glows from below, fading
        // toward the shoulder.
        const float height = world.y - kCauldronOffset.y;
        // The edges run downward: the glow is full 0.75 below the belly's middle, half at 0.25
        // below and gone 0.25 above.
        const float lick = SmoothStep(0.25f, -0.75f, height) * (0.6f + 0.4f * Fbm(sx * 0.15f, sy * 0.08f, 2, 74));
        const float fall = 1.0f / (1.0f + 0.35f * d * d);
        // The lick term skips the lambert and distance factors, so the underside glows even where
        // it faces away from the light point.
        const float fire = 2.2f * lambert * fall + 2.6f * lick;
        const float moon = std::max(0.0f, Dot(normal, moonDirection));
        // Repeats Camera's eye position; the two have to change together or highlights and rim
        // drift from the view.
        const Vec3 toEye = Normalize(Vec3{0, 4, -10} - world);
        const Vec3 half = Normalize(toEye + toFire * (1 / d));
        const float glint = std::pow(std::max(0.0f, Dot(normal, half)), 18.0f) * fall * 1.5f;
        // The brew's green light catches the lip; the room's glow rims the shoulder.
        const float lip = SmoothStep(0.42f, 0.56f, height);
        // Zero where the surface faces the eye and 1 at the silhouette; a dot product of 0.5 gives
        // 0.125.
        const float rim = std::pow(1 - std::fabs(Dot(normal, toEye)), 3.0f);
        const float grain = 0.75f + 0.25f * Fbm(sx * 0.3f, sy * 0.3f, 3, 72);
        const float iron = 0.22f * grain;
        return Color{iron * (0.10f + fire * 1.0f + moon * 0.15f + rim * 0.6f) + glint * 1.0f + lip * 0.05f,
                     iron * (0.08f + fire * 0.42f + moon * 0.18f + rim * 0.3f) + glint * 0.5f + lip * 0.16f,
                     iron * (0.10f + fire * 0.12f + moon * 0.28f + rim * 0.12f) + glint * 0.2f + lip * 0.06f, 1};
    };

    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const ScreenVertex& a = points[mesh.faces[f][0]];
        const ScreenVertex& b = points[mesh.faces[f][1]];
        const ScreenVertex& c = points[mesh.faces[f][2]];
        const bool isBrew = static_cast<int>(f) >= brewFirst;
        auto sxOf = [&](float x) { return (x - x0) * kSub; };
        auto syOf = [&](float y) { return (y - y0) * kSub; };
        const float ax = sxOf(a.x), ay = syOf(a.y), bx = sxOf(b.x), by = syOf(b.y), cx = sxOf(c.x), cy = syOf(c.y);
        // Twice the signed area. Dividing by it makes the weights positive inside for either
        // winding, so faces turned away are drawn as well and the depth test sorts them out.
        const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (std::fabs(area) < 1e-9f) continue;
        const int minX = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
        const int maxX = std::min(sw - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
        const int minY = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
        const int maxY = std::min(sh - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float w0 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
                const float w1 = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // Depth is linear across the screen, so these plain screen weights give it
                // exactly. World position and normal below use the same weights without
                // perspective correction, which is an approximation.
                const float z = w0 * a.depth + w1 * b.depth + w2 * c.depth;
                const std::size_t k = static_cast<std::size_t>(y) * sw + x;
                if (z >= depth[k]) continue;
                depth[k] = z;
                const Vec3 world = a.world * w0 + b.world * w1 + c.world * w2;
                const Vec3 normal = a.normal * w0 + b.normal * w1 + c.normal * w2;
                colour[k] = shade(world, normal, isBrew, px / kSub + x0, py / kSub + y0);
                // Written for iron too, so a nearer iron face clears the mark left by brew drawn
                // earlier.
                brew[k] = isBrew ? 1.0f : 0.0f;
            }
        }
    }

    view.colour = Image(kCanvasWidth, kCanvasHeight);
    view.brew = Image(kCanvasWidth, kCanvasHeight);
    for (int y = std::max(0, y0); y < std::min(kCanvasHeight, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(kCanvasWidth, x1); ++x) {
            Color sum{0, 0, 0, 0};
            float brewSum = 0;
            for (int j = 0; j < kSub; ++j) {
                for (int i = 0; i < kSub; ++i) {
                    const std::size_t k = static_cast<std::size_t>((y - y0) * kSub + j) * sw + (x - x0) * kSub + i;
                    const Color& c = colour[k];
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                    brewSum += brew[k];
                }
            }
            // Averages over the covered samples and puts the coverage in alpha: 4 of 16 samples
            // give their own mean colour with alpha 0.25, without darkening toward black.
            // Uncovered pixels are skipped, which avoids dividing by zero.
            if (sum.a > 0) view.colour.At(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (kSub * kSub)};
            view.brew.At(x, y) = {1, 1, 1, brewSum / (kSub * kSub)};
        }
    }
    return view;
}

}  // namespace

// The picture is rendered on the first call and kept until the program ends, so later calls cost
// nothing and the reference stays valid.
const CauldronView& RenderCauldron() {
    static const CauldronView view = Render();
    return view;
}

}  // namespace witch
