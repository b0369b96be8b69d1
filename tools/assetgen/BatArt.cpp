// The bat, twice. Seen from above, as the flock's mesh wears it: the mesh is
// a plain body with two flat wing grids, the texture's alpha cuts the
// scalloped membrane and its colour draws the finger bones, so the silhouette
// stays detailed with a few hundred triangles. And seen from the front, big,
// as the exit visitor that flies at the viewer.
#include <cmath>
#include <functional>

#include "CommonArt.h"
#include "Noise.h"
#include "Relief.h"
#include "VisitorKit.h"

namespace {

// Bat units are drawn with (z outwards, x forward) as cairo's (x, y).
void MoveTo(cairo_t* cr, const BatJoint& j) { cairo_move_to(cr, j.z, j.x); }
void LineTo(cairo_t* cr, const BatJoint& j) { cairo_line_to(cr, j.z, j.x); }
// A membrane edge sags towards the wrist between two fingertips.
void ScallopTo(cairo_t* cr, const BatJoint& from, const BatJoint& to, float sag) {
    const float mz = (from.z + to.z) / 2, mx = (from.x + to.x) / 2;
    const float cz = mz + (kBatWrist.z - mz) * sag, cx = mx + (kBatWrist.x - mx) * sag;
    cairo_curve_to(cr, from.z + (cz - from.z) * 0.66f, from.x + (cx - from.x) * 0.66f,
                   to.z + (cz - to.z) * 0.66f, to.x + (cx - to.x) * 0.66f, to.z, to.x);
}

}  // namespace

void BatWingPath(cairo_t* cr) {
    MoveTo(cr, {0.0f, 0.04f});
    LineTo(cr, kBatShoulder);
    // The leading edge runs just ahead of the arm to the wrist, then along the
    // longest finger out to the tip.
    cairo_curve_to(cr, 0.12, 0.17, 0.26, 0.215, kBatWrist.z, kBatWrist.x + 0.025);
    cairo_curve_to(cr, 0.56, 0.15, 0.70, 0.08, kBatTips[0].z, kBatTips[0].x);
    ScallopTo(cr, kBatTips[0], kBatTips[1], 0.34f);
    ScallopTo(cr, kBatTips[1], kBatTips[2], 0.34f);
    ScallopTo(cr, kBatTips[2], kBatAnkle, 0.30f);
    // Between the legs, the tail membrane.
    cairo_curve_to(cr, 0.07, -0.24, 0.03, -0.27, kBatTail.z, kBatTail.x + 0.03);
    LineTo(cr, {0.0f, 0.04f});
    cairo_close_path(cr);
}

void BatBonePaths(cairo_t* cr) {
    MoveTo(cr, kBatShoulder);
    LineTo(cr, kBatElbow);
    LineTo(cr, kBatWrist);
    for (const BatJoint& tip : kBatTips) {
        MoveTo(cr, kBatWrist);
        // Fingers bow slightly backwards.
        const float mz = (kBatWrist.z + tip.z) / 2, mx = (kBatWrist.x + tip.x) / 2 - 0.015f;
        cairo_curve_to(cr, mz, mx, mz, mx, tip.z, tip.x);
    }
    MoveTo(cr, kBatWrist);
    LineTo(cr, {kBatWrist.x + 0.05f, kBatWrist.z + 0.02f});  // the thumb
    MoveTo(cr, {-0.08f, 0.05f});
    LineTo(cr, kBatAnkle);  // the leg
}

Image PaintBatTexture() {
    const int w = kBatTextureWidth, h = kBatTextureHeight;
    const double scale = w / (2 * kBatHalfSpan);
    auto wings = [&](cairo_t* cr, const std::function<void(cairo_t*)>& one) {
        for (int side : {1, -1}) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, h / 2.0);
            cairo_scale(cr, side * scale, -scale);
            one(cr);
            cairo_restore(cr);
        }
    };
    const Field membrane = CoverageField(w, h, [&](cairo_t* cr) {
        wings(cr, [](cairo_t* c) {
            BatWingPath(c);
            cairo_fill(c);
        });
    });
    const Field bones = CoverageField(w, h, [&](cairo_t* cr) {
        wings(cr, [](cairo_t* c) {
            BatBonePaths(c);
            cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(c, 0.009);
            cairo_stroke(c);
        });
    });
    const Field body = CoverageField(w, h, [&](cairo_t* cr) {
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, scale, -scale);
        EllipsePath(cr, 0, 0.06, 0.068, 0.15);   // the torso
        EllipsePath(cr, 0, 0.225, 0.048, 0.06);  // the head
        cairo_fill(cr);
        for (int side : {1, -1}) {  // the ears
            cairo_move_to(cr, side * 0.018, 0.25);
            cairo_curve_to(cr, side * 0.04, 0.30, side * 0.06, 0.33, side * 0.072, 0.345);
            cairo_curve_to(cr, side * 0.07, 0.29, side * 0.065, 0.25, side * 0.05, 0.215);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    });

    Image out(w, h, Rgb(0x2a2026, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Membrane: thin dark skin, a little lighter where it is stretched
            // near the bones, with a faint network of veins.
            const float vein = std::fabs(Fbm(x / 22.0f, y / 22.0f, 3, 201));
            const float m = membrane.At(x, y);
            const float sheen = Clamp01(1.0f - y / (h * 0.8f));
            Color c = Mix(Rgb(0x1c1418), Rgb(0x342830), Clamp01(0.3f - vein * 2) + sheen * 0.4f);
            c = Mix(c, Rgb(0x3e3034), bones.At(x, y) * 0.6f);
            float a = m * 0.92f;
            a = std::max(a, bones.At(x, y));
            // Fur: warm dark brown, streaked along the body.
            const float fur = Fbm(x / 3.0f, y / 9.0f, 3, 202);
            const Color furColour = Mix(Rgb(0x1c1412), Rgb(0x3a2a26), Clamp01(0.5f + fur));
            c = Mix(c, furColour, body.At(x, y));
            a = std::max(a, body.At(x, y));
            c.a = a;
            out.At(x, y) = c;
        }
    }
    out.BleedColor();
    return out;
}

Image PaintBigBat() {
    // The bat comes at the viewer head first, wings spread: its planform is
    // the flock's bat, seen from the front with the nose pointing up.
    auto wings = [](cairo_t* cr, const std::function<void(cairo_t*)>& one) {
        for (int side : {1, -1}) {
            cairo_save(cr);
            cairo_translate(cr, N / 2.0, 420);
            cairo_scale(cr, side * 440, -620);
            one(cr);
            cairo_restore(cr);
        }
    };
    const Field membrane = CoverageField(N, N, [&](cairo_t* cr) {
        wings(cr, [](cairo_t* c) {
            BatWingPath(c);
            cairo_fill(c);
        });
    });
    const Field bones = CoverageField(N, N, [&](cairo_t* cr) {
        wings(cr, [](cairo_t* c) {
            BatBonePaths(c);
            // Stroke in pixels: the wing's transform stretches unevenly.
            cairo_identity_matrix(c);
            cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(c, 9);
            cairo_stroke(c);
        });
    });
    const Field claws = CoverageField(N, N, [&](cairo_t* cr) {
        wings(cr, [](cairo_t* c) {
            AppendPolygon(c, {{kBatWrist.z + 0.01, kBatWrist.x + 0.03}, {kBatWrist.z + 0.035, kBatWrist.x + 0.085},
                              {kBatWrist.z + 0.03, kBatWrist.x + 0.03}});
            cairo_fill(c);
        });
    });
    const Field body = Ellipses({{384, 420, 64, 118, 0}});
    const Field head = Ellipses({{384, 292, 76, 68, 0}});
    const Points earLeft = {{330, 250}, {296, 170}, {282, 96}, {318, 140}, {356, 200}, {372, 236}};
    const Field ears = Both(earLeft);
    const Field earInside = Both({{334, 236}, {306, 170}, {298, 126}, {324, 160}, {350, 210}});
    const Field snout = Ellipses({{384, 322, 40, 30, 0}});
    const Field mouth = Shape({{344, 326}, {384, 336}, {424, 326}, {416, 356}, {384, 374}, {352, 356}});
    const Field fangs = CoverageField(N, N, [](cairo_t* cr) {
        for (double cx : {362.0, 406.0}) {
            AppendPolygon(cr, {{cx - 6, 330}, {cx + 6, 330}, {cx + (cx < 384 ? 2 : -2), 366}});
        }
        cairo_fill(cr);
    });

    Field height = Blurred(membrane, 6);
    height.Scale(12);
    // The membrane sags between the bones.
    height.Add(Blurred(bones, 10), 26);
    height.Add(Blurred(bones, 2), 8);
    height.Add(Dome(body, 110, 40, 10));
    height.Add(Dome(head, 120, 30, 8));
    height.Add(Dome(ears, 30, 10, 4));
    height.Add(Blurred(earInside, 6), -24);
    height.Add(Dome(snout, 40, 10, 4));
    height.Add(Blurred(mouth, 3), -50);
    height.Add(Blurred(fangs, 1.5f), 46);
    height.Add(Blurred(Ellipses({{352, 282, 20, 16, 0.3}, {416, 282, 20, 16, -0.3}}), 6), -20);
    AddGrain(height, 2.0f, 4, 121);  // fur and wrinkled skin

    Field silhouette = membrane;
    silhouette.Max(bones);
    silhouette.Max(body);
    silhouette.Max(head);
    silhouette.Max(ears);
    silhouette.Max(claws);
    Field alpha = Blurred(silhouette, 1.0f);
    // The membrane is thin: a little of the night shows through it.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float solid = std::max(std::max(body.At(x, y), head.At(x, y)), std::max(ears.At(x, y), bones.At(x, y)));
            alpha.At(x, y) *= 0.9f + 0.1f * solid;
        }
    Image albedo = Filled(alpha, Rgb(0x3a2a2e));
    Mottle(albedo, Rgb(0x241a1e), Rgb(0x5a4044), 30, 0.5f, 122);
    Tint(albedo, Blurred(bones, 1.5f), Rgb(0x6a5454), 0.8f);
    Field furry = body;
    furry.Max(head);
    Image fur(N, N, Rgb(0x3a2820));
    const Field streaks = NoiseField(2.5f, 8, 3, 123);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float streak = streaks.At(x, y);
            fur.At(x, y) = Mix(Rgb(0x22160f), Rgb(0x5a4232), Clamp01(0.5f + streak));
        }
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float k = furry.At(x, y);
            Color& c = albedo.At(x, y);
            const Color& f = fur.At(x, y);
            c = {c.r + (f.r - c.r) * k, c.g + (f.g - c.g) * k, c.b + (f.b - c.b) * k, c.a};
        }
    Tint(albedo, earInside, Rgb(0x6a3a40), 0.8f);
    Tint(albedo, snout, Rgb(0x4a3034), 0.8f);
    Tint(albedo, Blurred(mouth, 2), Rgb(0x2a0508), 1.0f);
    Tint(albedo, fangs, Rgb(0xe8e0cc), 1.0f);
    Tint(albedo, claws, Rgb(0x1a1414), 1.0f);
    Field shine = Blurred(membrane, 2);
    shine.Scale(0.3f);
    shine.Add(fangs, 1.0f);
    shine.Add(snout, 0.5f);
    Shadowed(albedo, 300, 220, 700);

    Image creature = LightRelief(height, albedo, &shine, MoonLook({0.30f, 0.08f, 0.10f, 1}));
    Image out = Finish(Aura(silhouette, 26, 0.5f, 124), creature);
    GlowingEyes(out, 350, 286, 418, 286, 9, Rgb(0xff3010), Rgb(0xb01008));
    out.BleedColor();
    return out;
}
