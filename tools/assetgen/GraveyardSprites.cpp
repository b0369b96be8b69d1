// The graveyard's sprites: the grave in the middle ground, the old tree in
// front, the apparition that rises in the lightning and the little walker.
#include <cmath>

#include "GraveyardArt.h"
#include "Painter.h"

namespace graveyardart {

namespace {

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Moonlight on a surface whose shape the relief describes: dark core, cold
// rim on the side that faces the moon.
Color Moonlit(const Color& shadow, const Color& rim, float facing, float strength) {
    return Mix(shadow, rim, Clamp01(facing) * strength);
}

}  // namespace

Image PaintGrave() {
    // 200 x 200 canvas pixels; painted at twice the texture size and shrunk.
    const int big = 512, n = 256;
    const float s = big / 200.0f;
    Image grave(big, big);

    // Soft shadow falling away from the moon, to the lower right.
    for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x) {
            const float ex = (x / s - 142) / 58, ey = (y / s - 184) / 11;
            const float a = (1 - SmoothStep(0.35f, 1.0f, Len(ex, ey))) * 0.65f;
            grave.At(x, y) = {0.02f, 0.02f, 0.05f, a};
        }

    auto slab = [&](cairo_t* cr, float dx, float dy) {
        cairo_save(cr);
        cairo_scale(cr, s, s);
        cairo_translate(cr, 100 + dx, 172 + dy);
        cairo_rotate(cr, -0.06);
        cairo_move_to(cr, -46, 0);
        cairo_line_to(cr, -46, -112);
        cairo_curve_to(cr, -46, -146, -22, -152, 0, -152);
        cairo_curve_to(cr, 22, -152, 46, -146, 46, -112);
        cairo_line_to(cr, 46, 0);
        cairo_close_path(cr);
        cairo_restore(cr);
    };
    // The slab's thickness shows on its shadowed right side.
    const Image side = CoverageImage(big, big, [&](cairo_t* cr) {
        slab(cr, 7, -3);
        cairo_fill(cr);
    });
    Lay(grave, side, [&](int x, int y) {
        const float grain = Fbm(x * 0.03f, y * 0.03f, 3, 7401);
        return Mix(Rgb(0x1a1c2c), Rgb(0x2b2e44), 0.5f + grain);
    });
    const Image front = CoverageImage(big, big, [&](cairo_t* cr) {
        slab(cr, 0, 0);
        cairo_fill(cr);
    });
    const Relief relief = MakeRelief(front, 10);
    Lay(grave, front, [&](int x, int y) {
        const float cx = x / s, cy = y / s;
        // Brighter towards the upper left, with weathered blotches and lichen.
        const float light = Clamp01(0.75f - (cx - 60) * 0.004f - (cy - 40) * 0.0035f);
        const float grain = Fbm(x * 0.02f, y * 0.02f, 5, 7402);
        const float blotch = SmoothStep(0.1f, 0.5f, Fbm(x * 0.008f, y * 0.008f, 4, 7403));
        Color c = Mix(Rgb(0x262a3e), Rgb(0x7d84a4), light + grain * 0.22f);
        c = Mix(c, Rgb(0x2d3a34), blotch * 0.45f * SmoothStep(60, 170, cy));
        c = Moonlit(c, Rgb(0xc6d0f4), relief.Facing(x, y), 0.9f);
        c = Mix(c, Rgb(0x151726), Clamp01(-relief.Facing(x, y)) * 0.6f);
        return c;
    });

    // Engraving: a cross and lines of worn lettering, cut into the stone (dark
    // groove, a lit lower right lip).
    auto engraving = [&](cairo_t* cr, float dx, float dy) {
        cairo_save(cr);
        cairo_scale(cr, s, s);
        cairo_translate(cr, 100 + dx, 172 + dy);
        cairo_rotate(cr, -0.06);
        cairo_rectangle(cr, -3, -136, 6, 42);
        cairo_rectangle(cr, -15, -124, 30, 6);
        Random random(7404);
        for (int line = 0; line < 3; ++line) {
            const float y = -80 + line * 14, half = line == 0 ? 28 : (line == 1 ? 22 : 16);
            for (float x = -half; x < half;) {
                const float word = random.Range(5, 12);
                cairo_rectangle(cr, x, y, std::min(word, half - x), 2.2);
                x += word + random.Range(3, 5);
            }
        }
        cairo_restore(cr);
    };
    const Image lip = CoverageImage(big, big, [&](cairo_t* cr) {
        engraving(cr, 0.8f, 0.8f);
        cairo_fill(cr);
    });
    Lay(grave, lip, [](int, int) { return Rgb(0x9aa3c8); }, 0.4f);
    const Image groove = CoverageImage(big, big, [&](cairo_t* cr) {
        engraving(cr, 0, 0);
        cairo_fill(cr);
    });
    Lay(grave, groove, [](int, int) { return Rgb(0x1a1c30); }, 0.7f);

    // A crack running down from the shoulder.
    const Image crack = CoverageImage(big, big, [&](cairo_t* cr) {
        cairo_scale(cr, s, s);
        cairo_set_line_width(cr, 1.1);
        AppendPolyline(cr, {{134, 44}, {126, 60}, {130, 72}, {121, 92}, {124, 104}});
        cairo_stroke(cr);
    });
    Lay(grave, crack, [](int, int) { return Rgb(0x0d0e18); }, 0.9f);

    // Earth heaped at the foot, and grass in front of it.
    const Image mound = CoverageImage(big, big, [&](cairo_t* cr) {
        cairo_scale(cr, s, s);
        SmoothPath(cr, {{18, 196}, {40, 176}, {80, 168}, {125, 167}, {165, 174}, {188, 196}}, false);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
    Lay(grave, mound, [&](int x, int y) {
        const float grain = Fbm(x * 0.05f, y * 0.05f, 3, 7405);
        return Mix(Rgb(0x2a2d40), Rgb(0x0c0d16), Clamp01((y / s - 168) / 26 + grain * 0.3f + (x / s - 60) * 0.003f));
    });
    Random random(7406);
    const Image grass = CoverageImage(big, big, [&](cairo_t* cr) {
        cairo_scale(cr, s, s);
        for (int i = 0; i < 140; ++i) {
            const float x = random.Range(16, 190), arch = std::sin((x - 16) / 174 * 3.14159f);
            const float base = 199 - random.Range(0, 20) * arch;
            const float height = random.Range(8, 26) * (0.5f + 0.5f * arch);
            const float lean = random.Range(-8, 8), wdt = random.Range(0.8f, 1.6f);
            cairo_move_to(cr, x - wdt, base);
            cairo_curve_to(cr, x - wdt * 0.5f, base - height * 0.6f, x + lean * 0.6f, base - height * 0.9f, x + lean,
                           base - height);
            cairo_curve_to(cr, x + lean * 0.5f, base - height * 0.8f, x + wdt * 0.5f, base - height * 0.5f, x + wdt,
                           base);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    });
    Lay(grave, grass, [&](int x, int y) {
        const float h = Clamp01((199 - y / s) / 26);
        return Mix(Rgb(0x090a12), Mix(Rgb(0x3b4666), Rgb(0x5c6a8e), Clamp01(0.7f - (x / s) * 0.004f)), h * h);
    });

    Image small = Downsampled(grave, n, n);
    small.BleedColor();
    return small;
}

Image PaintOldTree() {
    // Canvas 750 x 350 at the bottom right, texture 1024 x 512: the tree is
    // painted in canvas units and scaled on the way.
    const int w = 1024, h = 512;
    const float sx = w / 750.0f, sy = h / 350.0f;
    std::vector<Limb> limbs;
    TreeStyle style;
    style.right = 750;
    style.bottom = 400;
    style.minWidth = 0.45f;
    Random random(7501);

    // The trunk twists up out of the ground, leaning towards the graves.
    limbs.push_back({{668, 390, 58}, {664, 350, 52}, {662, 330, 46}, {652, 300, 42}, {655, 268, 40}, {644, 240, 37},
                     {628, 214, 33}, {606, 196, 29}, {584, 184, 26}});
    // The long arm that reaches out over the graves.
    style.rise = 0.0f;
    style.gnarl = 0.11f;
    GrowLimb(random, limbs, 590, 188, -2.98f, 250, 19, 4, style);
    // Upward limbs.
    style.rise = 0.03f;
    style.gnarl = 0.2f;
    GrowLimb(random, limbs, 604, 196, -2.05f, 110, 15, 4, style);
    GrowLimb(random, limbs, 640, 236, -1.1f, 105, 13, 4, style);
    // Dead stubs, broken off.
    limbs.push_back({{646, 262, 12}, {626, 258, 10}, {610, 262, 8.5f}, {602, 258, 7}});
    limbs.push_back({{664, 296, 11}, {684, 284, 9}, {698, 280, 7.5f}});
    // Roots clawing into the ground.
    limbs.push_back({{640, 330, 18}, {614, 338, 13}, {588, 344, 9}, {566, 350, 6}, {552, 356, 4}});
    limbs.push_back({{690, 326, 16}, {714, 334, 12}, {734, 342, 9}, {752, 352, 7}});
    limbs.push_back({{656, 336, 14}, {640, 350, 10}, {632, 360, 8}});

    // Find a place on the long arm for the raven: a thick enough spot two
    // thirds of the way out.
    Limb arm;
    for (const Limb& limb : limbs)
        if (limb.front().x == 590 && limb.front().y == 188) arm = limb;
    const Knot perch = arm[arm.size() * 3 / 5];

    const Image wood = CoverageImage(w, h, [&](cairo_t* cr) {
        cairo_scale(cr, sx, sy);
        for (const Limb& limb : limbs) AppendLimb(cr, limb);
        cairo_fill(cr);
        // The raven, turned towards the moon, on the arm.
        const float size = 58;
        cairo_save(cr);
        AppendIcon(cr, "raven", perch.x - size * 0.45f, perch.y - size + perch.w * 0.5f, size, size, true);
        cairo_fill(cr);
        cairo_restore(cr);
        // Earth mounded round the foot of the trunk.
        SmoothPath(cr, {{420, 352}, {470, 336}, {540, 326}, {620, 320}, {700, 318}, {752, 314}, {752, 352}}, true);
        cairo_fill(cr);
    });
    const Relief relief = MakeRelief(wood, 5);
    Image tree(w, h);
    Lay(tree, wood, [&](int x, int y) {
        const float cx = x / sx, cy = y / sy;
        const float bark = Fbm(cx * 0.07f, cy * 0.05f, 4, 7502) * 0.5f + Fbm(cx * 0.02f, cy * 0.02f, 3, 7503) * 0.5f;
        Color c = Mix(Rgb(0x07070f), Rgb(0x1a1a2c), Clamp01(0.45f + bark));
        const float f = relief.Facing(x, y);
        c = Moonlit(c, Rgb(0x8797cc), f > 0 ? std::pow(f, 1.3f) : 0.0f, 0.9f);
        // The ground at the foot sinks into darkness.
        c = Mix(c, Rgb(0x05050a), SmoothStep(300, 350, cy) * 0.8f);
        return c;
    });
    // A hollow in the trunk, the darkest place in the picture.
    const Image hollow = CoverageImage(w, h, [&](cairo_t* cr) {
        cairo_scale(cr, sx, sy);
        cairo_translate(cr, 652, 282);
        cairo_rotate(cr, 0.2);
        cairo_scale(cr, 8, 15);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    Lay(tree, hollow, [](int, int) { return Rgb(0x000002); });
    // Grass on the mound, against the sky of the fog.
    Random grassRandom(7504);
    const Image grass = CoverageImage(w, h, [&](cairo_t* cr) {
        cairo_scale(cr, sx, sy);
        for (int i = 0; i < 420; ++i) {
            const float x = grassRandom.Range(420, 750);
            const float ground = 352 - 34 * SmoothStep(420, 620, x) + grassRandom.Range(0, 6);
            const float height = grassRandom.Range(6, 22) * (0.4f + 0.6f * SmoothStep(420, 560, x));
            const float lean = grassRandom.Range(-9, 7), wd = grassRandom.Range(0.6f, 1.4f);
            cairo_move_to(cr, x - wd, ground);
            cairo_curve_to(cr, x, ground - height * 0.5f, x + lean * 0.5f, ground - height * 0.9f, x + lean,
                           ground - height);
            cairo_curve_to(cr, x + lean * 0.4f, ground - height * 0.7f, x + wd, ground - height * 0.4f, x + wd, ground);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    });
    Lay(tree, grass, [&](int x, int y) {
        const float cy = y / sy;
        const float tip = SmoothStep(340, 305, cy);
        return Mix(Rgb(0x05050a), Rgb(0x2e3654), tip * (1 - x / float(w) * 0.5f));
    });
    tree.BleedColor();
    return tree;
}

}  // namespace graveyardart
