// The lights of the crypt scene: the chapel's two windows and the
// jack-o'-lantern, each drawn exactly over its unlit counterpart.
#include <cmath>

#include "CryptLayout.h"

namespace cryptart {

// Appends two arcs from the left springing point over the apex to the right one and leaves the
// path open. cairo_arc draws a line from any current point to the arc's start, so callers stand at
// (left, spring) already or begin a new sub-path. The span must be above zero, since r divides by
// it.
void AppendPointedArch(cairo_t* cr, double left, double right, double spring, double apexY) {
    const double half = (right - left) / 2, rise = spring - apexY, mid = (left + right) / 2;
    // Each side is an arc centred on the springing line; its radius follows
    // from the span and the rise.
    const double r = (rise * rise + half * half) / (2 * half);
    // For a span of 20 and a rise of 20, half is 10 and r is (400 + 100) / 20 = 25. Measured from
    // left, the centres lie at 25 and -5, and both are 25 from the apex. A rise equal to half
    // gives a semicircle.
    const double leftCentre = left + r, rightCentre = right - r;
    const double apexAngleLeft = std::atan2(apexY - spring, mid - leftCentre) + 2 * M_PI;
    // The apex is above the springing line and y grows downwards, so atan2 is negative. The added
    // turn matters: without it the right arc of that example would run from -0.93 to 6.28, more
    // than a full circle.
    const double apexAngleRight = std::atan2(apexY - spring, mid - rightCentre) + 2 * M_PI;
    cairo_arc(cr, leftCentre, spring, r, M_PI, apexAngleLeft);
    cairo_arc(cr, rightCentre, spring, r, apexAngleRight, 2 * M_PI);
}

namespace {

constexpr float kMullion = 5.0f;
constexpr float kLancetSpring = 318, kLancetApex = 284;

// Returns the left edge of light i. Three lights and two mullions fill the span, so a span of 100
// gives a width of 30 and edges 0, 35 and 70 from the left jamb.
float LancetEdge(int i) {
    // Edges of the three lights between the jambs, mullions between them.
    const float width = (kArchRight - kArchLeft - 2 * kMullion) / 3;
    return kArchLeft + i * (width + kMullion);
}

}  // namespace

void AppendGreatWindow(cairo_t* cr) {
    cairo_move_to(cr, kArchLeft, kArchSill);
    cairo_line_to(cr, kArchLeft, kArchSpring);
    AppendPointedArch(cr, kArchLeft, kArchRight, kArchSpring, kArchApex);
    cairo_line_to(cr, kArchRight, kArchSill);
    cairo_close_path(cr);
}

// PaintWindow02 cuts these bars out of the glass coverage, so strokes that run outside the window
// outline don't show, such as the outer feet of the first and last lancets.
void StrokeGreatWindowTracery(cairo_t* cr) {
    const float width = (kArchRight - kArchLeft - 2 * kMullion) / 3;
    cairo_set_line_width(cr, kMullion);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 1; i < 3; ++i) {
        const double x = LancetEdge(i) - kMullion / 2;
        cairo_move_to(cr, x, kArchSill);
        cairo_line_to(cr, x, kLancetSpring);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 3; ++i) {
        const double l = LancetEdge(i) - kMullion / 2;
        const double r = l + width + kMullion;
        cairo_new_sub_path(cr);
        AppendPointedArch(cr, l, r, kLancetSpring, kLancetApex);
        cairo_stroke(cr);
    }
    // The roundel in the head of the arch, with four foils.
    cairo_set_line_width(cr, kMullion);
    const double rx = (kArchLeft + kArchRight) / 2, ry = 259, rr = 20;
    cairo_new_sub_path(cr);
    cairo_arc(cr, rx, ry, rr, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2 + M_PI / 4;
        cairo_new_sub_path(cr);
        // The foil's stroke reaches 9 + 8 + 1.5 = 18.5 from the middle, past the ring's inner edge
        // at 17.5, so foil and ring join without a gap.
        cairo_arc(cr, rx + std::cos(a) * 9, ry + std::sin(a) * 9, 8, a - 1.6, a + 1.6);
        cairo_stroke(cr);
    }
    // Two small eyes either side of the roundel, over the outer lancets.
    cairo_set_line_width(cr, 4);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, rx + side * 52, 272, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
}

void StrokeGreatWindowLeads(cairo_t* cr) {
    cairo_save(cr);
    // The diagonals run far past the window and this clip trims them; the restore at the end lifts
    // it again.
    AppendGreatWindow(cr);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.1);
    const double step = 21;
    // Starting at -200 lets lines from outside the jamb enter higher up: the first goes from 200
    // left of it to 20 right of it while climbing 198. The mirrored pair makes the lattice.
    for (double k = -200; k < 400; k += step) {
        cairo_move_to(cr, kArchLeft + k, kArchSill);
        cairo_line_to(cr, kArchLeft + k + 220, kArchSill - 220 * 0.9);
        cairo_move_to(cr, kArchRight - k, kArchSill);
        cairo_line_to(cr, kArchRight - k - 220, kArchSill - 220 * 0.9);
    }
    // Cairo reads the line width when it strokes, so the lattice must be stroked before the width
    // changes for the bars.
    cairo_stroke(cr);
    // Saddle bars across the lights.
    cairo_set_line_width(cr, 1.8);
    for (double y = 340; y < kArchSill; y += 26) {
        cairo_move_to(cr, kArchLeft, y);
        cairo_line_to(cr, kArchRight, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void AppendRoseWindow(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, kRoseX, kRoseY, kRoseRadius, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void StrokeRoseTracery(cairo_t* cr) {
    cairo_set_line_width(cr, 3.2);
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2;
        cairo_new_sub_path(cr);
        // The centre is one radius out, so the full circle would pass through the middle of the
        // rose. Neighbouring foils cross on the diagonals, where the spokes run.
        cairo_arc(cr, kRoseX + std::cos(a) * 11, kRoseY + std::sin(a) * 11, 11, a - 2.0, a + 2.0);
        cairo_stroke(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, kRoseX, kRoseY, 4, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2 + M_PI / 4;
        cairo_move_to(cr, kRoseX + std::cos(a) * 4, kRoseY + std::sin(a) * 4);
        cairo_line_to(cr, kRoseX + std::cos(a) * kRoseRadius, kRoseY + std::sin(a) * kRoseRadius);
    }
    cairo_stroke(cr);
}

Image PaintWindow01() {
    const Frame& f = kWindow01Frame;
    Image out(f.w, f.h);
    // Candlelight behind old glass: hottest in the middle, with uneven panes.
    const Image glass = Coverage(f, [](cairo_t* cr) {
        AppendRoseWindow(cr);
        cairo_fill(cr);
    });
    const Image bars = Coverage(f, [](cairo_t* cr) { StrokeRoseTracery(cr); });
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const float cx = f.Cx(x), cy = f.Cy(y);
            const float d = std::hypot(cx - kRoseX, cy - kRoseY) / kRoseRadius;
            const float n = Fbm(cx * 0.15f, cy * 0.15f, 3, 301);
            // Without noise, heat is clamped to 1 at the centre and is 0.35 at the rim. Both
            // colour ramps give the warm tone at 0.5, so no step shows where they meet.
            const float heat = Clamp01(1.1f - 0.75f * d + 0.18f * n);
            const Color hot = Rgb(0xfff0b0), warm = Rgb(0xff9a2a), deep = Rgb(0xb0400c);
            Color c = heat > 0.5f ? Mix(warm, hot, (heat - 0.5f) * 2) : Mix(deep, warm, heat * 2);
            float a = glass.At(x, y).a * (1.0f - bars.At(x, y).a);
            // Light spilling onto the stone ring around the window.
            const float spill = 0.45f * Clamp01(1.0f - (d - 1.0f) / 0.18f) * (d > 1.0f ? 1.0f : 0.0f);
            // Spill starts at 0.45 just outside the rim and reaches zero at 1.18 radii. It
            // replaces the glass colour where it is stronger, and the max keeps a bar from
            // lowering alpha below what the glass already gave.
            if (a < spill) {
                c = Rgb(0xff9a3a);
                a = std::max(a, spill * (1.0f - bars.At(x, y).a));
            }
            out.At(x, y) = {c.r, c.g, c.b, a};
        }
    }
    out.BleedColor();
    return out;
}

Image PaintWindow02() {
    const Frame& f = kWindow02Frame;
    Image out(f.w, f.h);
    const Image glass = Coverage(f, [](cairo_t* cr) {
        AppendGreatWindow(cr);
        cairo_fill(cr);
    });
    const Image bars = Coverage(f, [](cairo_t* cr) { StrokeGreatWindowTracery(cr); });
    const Image leads = Coverage(f, [](cairo_t* cr) { StrokeGreatWindowLeads(cr); });
    const float mx = (kArchLeft + kArchRight) / 2, my = 330;
    // Pale, nearly white light: the scene tints it from white to blood red, so
    // the colour comes from the tint and the picture only gives the shading.
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const float cx = f.Cx(x), cy = f.Cy(y);
            const float d = std::hypot((cx - mx) / 110, (cy - my) / 110);
            const float n = Fbm(cx * 0.06f, cy * 0.06f, 3, 311);
            const float pane = 0.5f + 0.5f * Noise2(std::floor(cx / 13) * 0.9f, std::floor(cy / 13) * 0.9f, 313);
            float v = Clamp01(0.98f - 0.32f * d + 0.06f * n - 0.12f * pane);
            // Leads darken the pane by up to 30 percent but leave it opaque, while the stone bars
            // take its alpha away below.
            v *= 1.0f - 0.3f * leads.At(x, y).a;
            Color c{v, v * 0.96f, v * 0.88f, 1};
            const float a = glass.At(x, y).a * (1.0f - bars.At(x, y).a);
            out.At(x, y) = {c.r, c.g, c.b, a};
        }
    }
    out.BleedColor();
    return out;
}

namespace {

struct PumpkinParts {
    // Lobes from the outside in, so the middle ones overlap the outer ones.
    static void Lobe(cairo_t* cr, double cx, double rx) {
        const double cy = kPumpkinBase - 34, ry = 34;
        // The circle is scaled into an ellipse 68 high standing on the base line. Restoring
        // afterwards keeps the path but drops the scale for what follows.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    }
    static void Face(cairo_t* cr) {
        const double x = kPumpkinX, b = kPumpkinBase;
        for (int side = -1; side <= 1; side += 2) {
            AppendPolygon(cr, {{x + side * 8, b - 39}, {x + side * 21, b - 55}, {x + side * 31, b - 37}});
        }
        AppendPolygon(cr, {{x - 5, b - 29}, {x, b - 38}, {x + 5, b - 29}});
        // A ragged grin with two teeth.
        cairo_move_to(cr, x - 34, b - 27);
        cairo_curve_to(cr, x - 22, b - 21, x + 22, b - 21, x + 34, b - 27);
        cairo_curve_to(cr, x + 30, b - 14, x + 18, b - 7, x + 8, b - 7);
        // The path steps up, across and down twice, leaving two notches 6 wide outside the mouth;
        // they stay skin and read as teeth.
        cairo_line_to(cr, x + 8, b - 14);
        cairo_line_to(cr, x + 2, b - 14);
        cairo_line_to(cr, x + 2, b - 7);
        cairo_line_to(cr, x - 10, b - 7);
        cairo_line_to(cr, x - 10, b - 15);
        cairo_line_to(cr, x - 16, b - 15);
        cairo_line_to(cr, x - 16, b - 8);
        cairo_curve_to(cr, x - 24, b - 9, x - 31, b - 16, x - 34, b - 27);
        cairo_close_path(cr);
    }
    static void Stem(cairo_t* cr) {
        const double x = kPumpkinX, b = kPumpkinBase;
        cairo_move_to(cr, x - 5, b - 64);
        cairo_curve_to(cr, x - 5, b - 70, x - 2, b - 76, x + 5, b - 78);
        cairo_line_to(cr, x + 7, b - 74);
        cairo_curve_to(cr, x + 3, b - 72, x + 4, b - 68, x + 5, b - 64);
        cairo_close_path(cr);
    }
};

const float kLobeX[] = {-30, 30, -17, 17, 0};
// Paired by index with kLobeX, and the loop in PaintPumpkin counts five of both. The outer pair
// spans -50 to 50, the 50 that normalises dx there.
const float kLobeR[] = {20, 20, 24, 24, 25};

}  // namespace

void PaintPumpkin(Image& target, const Frame& f, bool lit) {
    const Light moon = MoonLightAt(kPumpkinX, kPumpkinBase - 34, 0.6f);
    Light inner = moon;
    if (lit) {
        // Lit from within: the skin glows, brightest in the middle.
        inner.ambient = {0.35f, 0.18f, 0.05f, 1};
        inner.color = {0.75f, 0.42f, 0.14f, 1};
        inner.x = 0;
        inner.y = 0;
        inner.z = 1;
    } else {
        inner.ambient = {0.12f, 0.10f, 0.16f, 1};
        inner.color = {0.55f, 0.55f, 0.72f, 1};
    }
    // The pumpkin gets its own image so that the rounding below scales its pixels and not what
    // target already holds.
    Image body(f.w, f.h);
    for (int i = 0; i < 5; ++i) {
        Stone skin;
        skin.albedo = lit ? Rgb(0xff9a3c) : Rgb(0xb85a1c);
        skin.bevel = 7;
        skin.grain = 0.15f;
        skin.seed = 401 + i;
        PaintStone(body, f, [&](cairo_t* cr) { PumpkinParts::Lobe(cr, kPumpkinX + kLobeX[i], kLobeR[i]); }, skin,
                   inner);
    }
    // Round it off: a lantern is brightest round its candle, a dark pumpkin
    // only along the top where the moon catches it.
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            Color& p = body.At(x, y);
            if (p.a <= 0) continue;
            const float dx = (f.Cx(x) - kPumpkinX) / 50, dy = (f.Cy(y) - (kPumpkinBase - 30)) / 36;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Lit, k is 1.3 at the centre, which needs the clamp, and about 0.7 at d = 1. Dark, it
            // is 1 in the middle and falls towards 0.4 low on the rim.
            const float k = lit ? (0.5f + 0.8f * std::exp(-d * d * 1.4f)) * (1.0f - 0.2f * SmoothStep(0.3f, 1.0f, dy))
                                : 1.0f - 0.4f * SmoothStep(0.5f, 1.05f, d) - 0.2f * SmoothStep(0.0f, 1.0f, dy);
            p = {Clamp01(p.r * k), Clamp01(p.g * k), Clamp01(p.b * k), p.a};
        }
    // Added after the rounding, so that pass doesn't darken it. Its foot at 64 above the base lies
    // below the lobes' top at 68, so no gap opens between them.
    Stone stem;
    stem.albedo = Rgb(0x4a5a2a);
    stem.bevel = 2;
    stem.seed = 411;
    PaintStone(body, f, [](cairo_t* cr) { PumpkinParts::Stem(cr); }, stem, moon);
    target.DrawOver(body, 0, 0);
    // The carved face: a dark hollow, or candlelight pouring out of it.
    Image face = Coverage(f, [](cairo_t* cr) {
        PumpkinParts::Face(cr);
        cairo_fill(cr);
    });
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            Color& p = face.At(x, y);
            if (p.a <= 0) continue;
            if (lit) {
                const float t = Clamp01((f.Cy(y) - (kPumpkinBase - 58)) / 50.0f);
                const Color c = Mix(Rgb(0xfff4b8), Rgb(0xffa020), t);
                p = {c.r, c.g, c.b, p.a};
            } else {
                p = {0.04f, 0.025f, 0.02f, p.a};
            }
        }
    }
    target.DrawOver(face, 0, 0);
}

Image PaintPumpkinGlow() {
    const Frame& f = kPumpkinFrame;
    Image out(f.w, f.h);
    // Warm light thrown around the lantern: onto the tomb's lid, the crypt
    // wall behind and the air; it dies out before the edges of the quad.
    const float cx = kPumpkinX, cy = kPumpkinBase - 30;
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const float dx = (f.Cx(x) - cx) / 84.0f, dy = (f.Cy(y) - cy) / 68.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float edge = std::min({f.Cx(x) - f.left, f.right - f.Cx(x), f.Cy(y) - f.top, f.bottom - f.Cy(y)});
            const float fade = SmoothStep(0.0f, 10.0f, edge);
            // Clamping comes first because a negative base with the exponent 1.25 would give NaN
            // beyond d = 1.
            float a = 0.9f * std::pow(Clamp01(1.0f - d), 1.25f) * fade;
            // The lid of the tomb catches more of it.
            const float lid = std::fabs(f.Cy(y) - (kPumpkinBase + 3));
            // Straight below the lantern the round glow is about 0.39 and the lid band 0.55, so
            // the band wins; max leaves the glow alone where it is stronger.
            if (lid < 7) a = std::max(a, 0.55f * (1.0f - lid / 7) * Clamp01(1.0f - std::fabs(dx) * 0.95f) * fade);
            const Color c = Mix(Rgb(0xffc060), Rgb(0xe05a14), Clamp01(d * 1.2f));
            out.At(x, y) = {c.r, c.g, c.b, a};
        }
    }
    // The pumpkin goes in after the loop, which assigns pixels outright and would wipe it out.
    PaintPumpkin(out, f, true);
    out.BleedColor();
    return out;
}

}  // namespace cryptart
