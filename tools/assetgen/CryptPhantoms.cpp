// The crypt's two apparitions: a shrouded ghost drifting among the graves and
// a screaming face that rushes at the viewer.
#include <cmath>

#include "CryptLayout.h"

namespace cryptart {

namespace {

// Inside-ness of a rotated ellipse: 0 at the centre, 1 on the rim.
float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry, float angle = 0) {
    // Turns the offset into the ellipse's own axes and divides by the radii, so the result is
    // relative: 0.1 means 1.6 across but 2.3 down for radii of 16 and 23. A positive angle lowers
    // the right end, since y grows downwards.
    const float dx = x - cx, dy = y - cy;
    const float c = std::cos(angle), s = std::sin(angle);
    const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
    return std::sqrt(u * u + v * v);
}

float BorderFade(int x, int y, int w, int h, float margin) {
    // Counts pixels to the nearest border, so the outermost ones get 0 and vanish; with a margin
    // of 6, a pixel 3 in gets one half.
    const float d = static_cast<float>(std::min({x, y, w - 1 - x, h - 1 - y}));
    return SmoothStep(0, margin, d);
}

// A hooded wraith: one sleeve reaching out, a tattered hem trailing away.
void AppendShroud(cairo_t* cr) {
    // The outline runs clockwise from the top of the hood. Each run of points continues from where
    // the curve before it ended, so moving a curve's end also moves the first edge of the next
    // tatter.
    cairo_move_to(cr, 86, 10);
    cairo_curve_to(cr, 100, 14, 114, 34, 118, 62);
    cairo_curve_to(cr, 120, 74, 126, 84, 134, 92);
    cairo_curve_to(cr, 146, 104, 156, 130, 160, 168);
    const double sleeve[][2] = {{152, 160}, {148, 178}, {140, 162}, {134, 180}};
    for (const auto& p : sleeve) cairo_line_to(cr, p[0], p[1]);
    cairo_curve_to(cr, 132, 150, 128, 130, 124, 118);
    cairo_curve_to(cr, 130, 170, 134, 230, 128, 280);
    const double hem[][2] = {{138, 322}, {124, 302}, {122, 348}, {110, 312}, {100, 354}, {92, 314},
                             {80, 342}, {76, 302}, {64, 326}, {62, 280}};
    for (const auto& p : hem) cairo_line_to(cr, p[0], p[1]);
    cairo_curve_to(cr, 56, 230, 54, 170, 60, 124);
    cairo_curve_to(cr, 52, 128, 44, 138, 36, 150);
    const double cuff[][2] = {{26, 164}, {28, 148}, {16, 158}, {20, 142}, {8, 144}};
    for (const auto& p : cuff) cairo_line_to(cr, p[0], p[1]);
    cairo_curve_to(cr, 20, 118, 34, 98, 50, 88);
    cairo_curve_to(cr, 56, 80, 58, 70, 58, 60);
    cairo_curve_to(cr, 58, 34, 72, 14, 86, 10);
    cairo_close_path(cr);
}

// Bony fingers reaching out of the sleeve.
void StrokeHand(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.2);
    const double tips[][2] = {{2, 150}, {1, 158}, {4, 166}, {10, 171}};
    for (const auto& t : tips) {
        cairo_move_to(cr, 14, 150);
        cairo_curve_to(cr, 10, 152, (14 + t[0]) / 2, (150 + t[1]) / 2 - 3, t[0], t[1]);
    }
    cairo_stroke(cr);
}

}  // namespace

Image PaintPhantom01() {
    const Frame f{256, 512, 0, 0, 178, 358};
    const Image shape = Coverage(f, [](cairo_t* cr) {
        AppendShroud(cr);
        cairo_fill(cr);
        StrokeHand(cr);
    });
    auto blurred = [&](float radius) {
        Image b(f.w, f.h);
        for (std::size_t i = 0; i < b.Pixels().size(); ++i) {
            const float a = shape.Pixels()[i].a;
            // Coverage goes into the colour channels of an opaque image, so the blurred value is
            // read back from r below.
            b.Pixels()[i] = {a, a, a, 1};
        }
        b.Blur(radius);
        return b;
    };
    // The narrow blur softens the edge and the widest feeds the halo. The rim comes from soft
    // minus inner: deep inside both are near 1 and cancel, while near the edge the wider blur
    // drops first, so 0.9 against 0.6 gives 0.3 * 2.5 = 0.75.
    const Image soft = blurred(2.5f), inner = blurred(12), glow = blurred(22);
    Image out(f.w, f.h);
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const float X = f.Cx(x), Y = f.Cy(y);
            const float body = soft.At(x, y).r;
            // Brighter at the rim than in the middle: a thin veil seen edge-on.
            const float rim = Clamp01((body - inner.At(x, y).r) * 2.5f);
            const float tail = SmoothStep(150, 350, Y);
            const float wisps = SmoothStep(-0.35f, 0.45f, Fbm(X * 0.05f, Y * 0.018f, 4, 1101));
            // The veil's alpha is 0.55 in the middle and up to 0.95 at the rim. Noise tears holes
            // only as tail grows below y = 150, and the last factor brings the hem down to a
            // fifth.
            float a = body * (0.55f + 0.4f * rim) * (1.0f - tail * (1.0f - wisps)) * (1.0f - 0.8f * SmoothStep(280, 356, Y));
            // Long folds falling from the shoulders.
            const float folds = 0.84f + 0.16f * std::sin(X * 0.2f + 6.0f * Fbm(X * 0.015f, Y * 0.008f, 3, 1103));
            Color c = Mix(Rgb(0xb8d0ff), Rgb(0xf4f8ff), Clamp01(rim * 0.8f + 0.3f * (1 - Y / 358)));
            c = {c.r * folds, c.g * folds, c.b * folds, 1};
            // A cold halo around the whole figure.
            const float halo = 0.32f * glow.At(x, y).r * (1.0f - 0.6f * tail);
            // The figure lies over the halo: with a of 0.08 and a halo of 0.32 its colour counts a
            // quarter. At equal strength the weight is 1, so the change is seamless, and halo is
            // above zero whenever this divides.
            if (halo > a) {
                c = Mix(Rgb(0x7ea4ff), c, a / halo);
                a = halo;
            }
            // Darkness inside the hood, and two cold points of light in it.
            const float hood = EllipseDistance(X, Y, 88, 60, 16, 23);
            const float hollow = 1.0f - SmoothStep(0.55f, 1.15f, hood);
            if (hollow > 0) {
                c = Mix(c, Rgb(0x040614), hollow);
                // The veil is thin, so alpha is raised here to keep the background from showing
                // through the dark hood.
                a = std::max(a, 0.93f * hollow);
            }
            // The eyes are added after the hood, which would otherwise blacken them. A narrow core
            // and a wider falloff sum to 1.3 at the centre, hence the clamps.
            const float eye = std::min(std::hypot(X - 82, Y - 57), std::hypot(X - 95, Y - 57));
            const float shine = std::exp(-eye * eye / 3.0f) + 0.3f * std::exp(-eye / 4.0f);
            c = {Clamp01(c.r + 0.75f * shine), Clamp01(c.g + 0.95f * shine), Clamp01(c.b + 1.0f * shine), 1};
            a *= BorderFade(x, y, f.w, f.h, 6);
            out.At(x, y) = {c.r, c.g, c.b, Clamp01(a)};
        }
    }
    out.BleedColor();
    return out;
}

Image PaintPhantom02() {
    const int size = 768;
    Image out(size, size);
    const float cx = 384, cy = 380;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float X = x + 0.5f, Y = y + 0.5f;
            // A long skull-like head whose jaw hangs open.
            const float jaw = SmoothStep(380, 660, Y);
            // rx narrows from 205 to 120 towards the chin. ry changes at cy, where the vertical
            // term is zero, so the two halves join without a seam.
            const float rx = 205 - 85 * jaw, ry = Y < cy ? 250 : 320;
            const float q = std::hypot((X - cx) / rx, (Y - cy) / ry);
            const float ragged = 0.07f * Fbm(X * 0.02f, Y * 0.02f, 4, 1201);
            const float face = 1.0f - SmoothStep(0.8f, 1.02f, q + ragged);

            // Skin: pale and cold, lit from above, sinking into shadow at the rim.
            const float n = Fbm(X * 0.012f, Y * 0.012f, 5, 1203);
            const float fine = Fbm(X * 0.08f, Y * 0.08f, 2, 1205);
            float light = 0.95f - 0.6f * std::pow(Clamp01(q), 2.5f) - 0.25f * SmoothStep(200, 700, Y) + 0.12f * n + 0.05f * fine;
            // Hollow cheeks, a high brow and cheekbones.
            const float cheeks = std::min(EllipseDistance(X, Y, 286, 480, 55, 85, 0.2f), EllipseDistance(X, Y, 482, 480, 55, 85, -0.2f));
            // Taking the smaller of two ellipse distances handles both sides at once. Paired
            // features mirror about x = 384 with opposite angles: 286 and 482 are both 98 away.
            // The light may leave 0 to 1 while these add up and is clamped once, in the skin mix.
            light -= 0.35f * (1.0f - SmoothStep(0.2f, 1.1f, cheeks));
            const float bones = std::min(EllipseDistance(X, Y, 270, 410, 45, 22, -0.3f), EllipseDistance(X, Y, 498, 410, 45, 22, 0.3f));
            light += 0.18f * (1.0f - SmoothStep(0.2f, 1.0f, bones));
            const float brow = EllipseDistance(X, Y, 384, 240, 170, 55);
            light += 0.05f * (1.0f - SmoothStep(0.3f, 1.0f, brow));
            const float temples = std::min(EllipseDistance(X, Y, 212, 300, 50, 90), EllipseDistance(X, Y, 556, 300, 50, 90));
            light -= 0.25f * (1.0f - SmoothStep(0.2f, 1.1f, temples));
            const float bridge = EllipseDistance(X, Y, 384, 400, 14, 70);
            light += 0.12f * (1.0f - SmoothStep(0.2f, 1.0f, bridge));
            Color skin = Mix(Rgb(0x2a3550), Rgb(0xdce4f2), Clamp01(light));
            skin = Mix(skin, Rgb(0xa8c8b8), 0.12f * (0.5f + 0.5f * n));

            // Sockets: black pits with a pinpoint of ember deep inside.
            const float eyeL = EllipseDistance(X, Y, 300, 335, 64, 56, 0.28f);
            const float eyeR = EllipseDistance(X, Y, 468, 335, 64, 56, -0.28f);
            const float socket = 1.0f - SmoothStep(0.45f, 1.15f, std::min(eyeL, eyeR));
            skin = Mix(skin, Rgb(0x04050a), socket);
            const float pupil = std::min(std::hypot(X - 306, Y - 342), std::hypot(X - 462, Y - 342));
            const float ember = std::exp(-pupil * pupil / 60.0f) + 0.35f * std::exp(-pupil / 22.0f);
            skin.r = Clamp01(skin.r + 1.0f * ember);
            skin.g = Clamp01(skin.g + 0.35f * ember);
            skin.b = Clamp01(skin.b + 0.15f * ember);
            // Nostril slits.
            const float nose = std::min(EllipseDistance(X, Y, 370, 458, 8, 18, 0.35f), EllipseDistance(X, Y, 398, 458, 8, 18, -0.35f));
            skin = Mix(skin, Rgb(0x05060c), 0.9f * (1.0f - SmoothStep(0.5f, 1.2f, nose)));
            // The scream: a deep, ragged mouth with a few broken teeth.
            const float mouthEdge = 0.06f * Fbm(X * 0.05f, Y * 0.05f, 2, 1209);
            const float mouth = EllipseDistance(X, Y, 384, 562, 62, 92) + mouthEdge;
            const float lips = 1.0f - SmoothStep(0.9f, 1.35f, mouth);
            skin = Mix(skin, Rgb(0x121626), 0.6f * lips);
            const float inside = 1.0f - SmoothStep(0.85f, 0.97f, mouth);
            Color throat = Mix(Rgb(0x170308), Rgb(0x020104), SmoothStep(480, 640, Y));
            // Broken upper teeth: pegs of uneven length hanging from the gum.
            const float slot = std::fmod(X + 1000, 22.0f);
            // slot is the place within a 22 wide tooth cell and the floor here is the cell's
            // number, so both need the same 1000 offset. At X = 384.5 the slot is 20.5, in the gap
            // between pegs.
            const float toothLength = 10 + 16 * (0.5f + 0.5f * Noise2(std::floor((X + 1000) / 22.0f) * 1.7f, 0.5f, 1211));
            const float across = Clamp01(std::fabs(X - 384) / (62 * 0.85f));
            // The gum follows the upper curve of the mouth ellipse at 0.85 of its size, about
            // where the inside mask is still full; at the centre that is y = 483.8. The clamp on
            // across keeps the root real.
            const float gum = 562 - 0.85f * 92 * std::sqrt(1 - across * across);
            const float peg = SmoothStep(2, 5, slot) * (1.0f - SmoothStep(15, 18, slot));
            const float tip = toothLength - 5 * std::pow(std::fabs(slot - 10.5f) / 7.5f, 2.0f);
            const float tooth = across < 0.8f ? peg * (1.0f - SmoothStep(tip - 4, tip, Y - gum)) : 0.0f;
            const float toothShade = 0.6f + 0.4f * std::sin((slot - 3) / 15.0f * float(M_PI));
            throat = Mix(throat, Color{0.72f * toothShade, 0.73f * toothShade, 0.64f * toothShade, 1}, tooth);
            skin = Mix(skin, throat, inside);

            float a = face;
            Color c = skin;
            // Mist and hair streaming back from the head.
            const float angle = std::atan2(Y - cy, X - cx);
            // The angle is mapped to 0 to 18 around the head, jumping where atan2 wraps on the
            // left. The same 18 is passed on to Fbm, so change the two together.
            const float streak = SmoothStep(-0.1f, 0.55f, Fbm((angle / (2 * float(M_PI)) + 0.5f) * 18, q * 0.9f, 4, 1213, 18, 0));
            const float reach = 1.0f - SmoothStep(0.9f, 1.7f, q);
            const float mist = 0.8f * streak * reach * (1.0f - face);
            if (mist > 0) {
                const Color m = Mix(Rgb(0x5a6a92), Rgb(0xc4d0ea), streak * (1.0f - SmoothStep(0.9f, 1.4f, q)));
                // The face lies over the mist: with mist 0.4 and a 0.5, outA is 0.7 and the face
                // colour weighs 0.71.
                const float outA = mist + a * (1 - mist);
                c = Mix(m, c, outA > 0 ? a / outA : 0);
                a = outA;
            }
            // At the top edge q is about 1.52, still within the mist's reach of 1.7, so without
            // this fade the square would cut it off.
            a *= BorderFade(x, y, size, size, 40);
            out.At(x, y) = {c.r, c.g, c.b, Clamp01(a)};
        }
    }
    out.BleedColor();
    return out;
}

}  // namespace cryptart
