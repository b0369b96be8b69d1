// The graveyard's two creatures: the apparition that rises from the ground
// when the lightning strikes, and the little ghoul that walks the hill (also
// seen at the crypt), a glow drawn additively.
#include <cmath>

#include "GraveyardArt.h"
#include "Painter.h"

namespace graveyardart {

namespace {

Image Softened(const Image& mask, float radius) {
    Image soft(mask.Width(), mask.Height());
    for (std::size_t i = 0; i < soft.Pixels().size(); ++i) soft.Pixels()[i] = {1, 1, 1, mask.Pixels()[i].a};
    soft.Blur(radius);
    return soft;
}

}  // namespace

Image PaintApparition() {
    // 256 x 512 canvas pixels, the bottom edge on the ground: a hooded shape
    // pulling itself up out of the earth, arms flung wide.
    const int w = 256, h = 512;
    std::vector<Limb> arms;
    // Sleeves flare towards the hands; the claws are long thin fingers.
    arms.push_back({{92, 188, 15}, {70, 168, 14}, {52, 140, 12}, {40, 112, 11}, {34, 92, 9}});
    arms.push_back({{164, 188, 15}, {188, 166, 14}, {206, 136, 12}, {218, 108, 11}, {224, 86, 9}});
    auto claws = [&](float x, float y, float dir) {
        for (int f = 0; f < 4; ++f) {
            const float a = -1.5708f + dir * (-0.55f + f * 0.32f);
            Limb finger;
            for (int k = 0; k <= 6; ++k) {
                const float t = k / 6.0f, bend = dir * 0.35f * t * t;
                const float reach = 32 * t;
                const float width = 4.2f * (1 - t) + 0.7f;
                finger.push_back({x + std::cos(a + bend) * reach, y + std::sin(a + bend) * reach, width});
            }
            arms.push_back(finger);
        }
    };
    claws(32, 90, -1);
    claws(226, 84, 1);
    const Image shape = CoverageImage(w, h, [&](cairo_t* cr) {
        // Hood, peaked and drooping.
        SmoothPath(cr, {{124, 44}, {150, 62}, {166, 100}, {170, 150}, {196, 182}, {178, 260}, {168, 360},
                        {150, 430}, {132, 512}, {112, 512}, {104, 430}, {86, 360}, {78, 260}, {60, 182},
                        {88, 150}, {90, 100}, {104, 62}},
                   true);
        for (const Limb& limb : arms) AppendLimb(cr, limb);
        cairo_fill(cr);
        // Ragged sleeves hanging from the raised arms.
        const std::vector<std::pair<float, float>> sleeve = {
            {38, 98}, {56, 140}, {72, 170}, {92, 192}, {98, 236}, {86, 266}, {80, 238}, {68, 254},
            {62, 222}, {48, 232}, {46, 196}, {34, 188}, {36, 150}, {28, 132}};
        SmoothPath(cr, sleeve, true);
        std::vector<std::pair<float, float>> mirrored;
        for (const auto& p : sleeve) mirrored.push_back({258 - p.first, p.second - 6});
        SmoothPath(cr, mirrored, true);
        cairo_fill(cr);
    });
    // Wisps: the lower it is, the more the shape is torn and blown about.
    Image torn(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = SmoothStep(150, 512, float(y));
            const float dx = Fbm(x * 0.018f, y * 0.012f, 4, 7601) * 52 * t;
            const float dy = Fbm(x * 0.02f, y * 0.02f, 3, 7602) * 10 * t;
            torn.At(x, y) = {1, 1, 1, shape.SampleClamp(x + 0.5f + dx, y + 0.5f + dy).a};
        }
    const Image soft = Softened(torn, 2.5f);
    const Image halo = Softened(torn, 16);
    const Relief relief = MakeRelief(torn, 12);
    Image ghost(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float body = soft.At(x, y).a;
            const float depth = relief.Depth(x, y);
            // Brighter and more solid at the rim, thin in the middle, and
            // dissolving into the ground.
            const float tatter = Fbm(x * 0.045f, y * 0.006f, 3, 7603) * SmoothStep(120, 300, float(y));
            const float streaks = Clamp01(0.7f + 0.6f * tatter);
            const float ground = 1 - SmoothStep(330, 505, float(y));
            float a = body * (0.5f + 0.45f * (1 - depth)) * streaks;
            a = std::max(a, halo.At(x, y).a * 0.35f);
            a *= ground;
            Color c = Mix(Rgb(0xf2f8ff), Rgb(0x8ea2e6), SmoothStep(80, 420, float(y)));
            c = Mix(c, Rgb(0xc9f6ff), Clamp01(relief.Facing(x, y)) * 0.5f);
            c.a = Clamp01(a);
            ghost.At(x, y) = c;
        }
    // Long pale claws.
    const Image talons = CoverageImage(w, h, [&](cairo_t* cr) {
        for (std::size_t i = 2; i < arms.size(); ++i) AppendLimb(cr, arms[i]);
        cairo_fill(cr);
    });
    Lay(ghost, talons, [](int, int) { return Rgb(0xe8f2ff); }, 0.75f);
    // The face: a void inside the hood, two cold lights, a gaping mouth.
    const Image face = CoverageImage(w, h, [&](cairo_t* cr) {
        SmoothPath(cr, {{127, 82}, {146, 96}, {150, 124}, {140, 156}, {127, 164}, {114, 156}, {104, 124}, {108, 96}},
                   true);
        cairo_fill(cr);
    });
    Lay(ghost, Softened(face, 3), [](int, int) { return Rgb(0x0b0d22); }, 0.92f);
    const Image eyes = CoverageImage(w, h, [&](cairo_t* cr) {
        cairo_arc(cr, 117, 112, 4.2, 0, 2 * M_PI);
        cairo_arc(cr, 138, 112, 4.2, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    Lay(ghost, Softened(eyes, 5), [](int, int) { return Rgb(0x9ff3ff); }, 0.8f);
    Lay(ghost, eyes, [](int, int) { return Rgb(0xffffff); });
    const Image mouth = CoverageImage(w, h, [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 127, 140);
        cairo_scale(cr, 7, 11);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
    });
    Lay(ghost, Softened(mouth, 1.5f), [](int, int) { return Rgb(0x000010); });
    ghost.BleedColor();
    return ghost;
}

Image PaintWalker(int frame) {
    // 50 x 100 canvas pixels, drawn additively; facing left, the way it walks
    // unmirrored. Laid out on a 256 x 512 grid, painted at 128 x 256 and
    // shrunk to the texture.
    const int big = 128, bigH = 256, w = 64, h = 128;
    const float k = big / 256.0f;
    constexpr float kDrop = 12;
    std::vector<Limb> parts;
    auto limb = [&](std::vector<Knot> knots) {
        // The layout's feet stand a little high; the ground is the bottom edge.
        for (Knot& knot : knots) knot = {knot.x * k, (knot.y + kDrop) * k, knot.w * k};
        parts.push_back(std::move(knots));
    };
    const float swing = frame == 0 ? 1.0f : -1.0f;
    // Hunched body with a knobbly spine, leaning into the walk; a thin tail.
    limb({{160, 344, 26}, {156, 304, 32}, {144, 266, 36}, {124, 234, 30}, {104, 212, 20}});
    limb({{174, 336, 8}, {204, 352, 6}, {228, 340, 5}, {238, 314, 3.5f}, {230, 298, 2.5f}});
    // Legs: a stride in one frame, feet passing in the other.
    if (frame == 0) {
        limb({{146, 356, 12}, {120, 406, 9}, {104, 452, 7}, {90, 488, 6}, {70, 494, 4.5f}});
        limb({{168, 356, 12}, {192, 410, 9}, {200, 456, 7}, {210, 488, 6}, {194, 494, 4.5f}});
    } else {
        limb({{148, 356, 12}, {132, 412, 9}, {146, 458, 7}, {140, 490, 6}, {120, 494, 4.5f}});
        limb({{166, 356, 12}, {180, 404, 9}, {168, 446, 7}, {174, 472, 6}, {156, 478, 4.5f}});
    }
    // Long arms swinging against the legs, clawed hands hanging low.
    const float hx = 58 + 30 * swing, hx2 = 118 - 26 * swing;
    limb({{116, 240, 9}, {98 + 14 * swing, 294, 7}, {76 + 24 * swing, 342, 6}, {hx, 374, 5}});
    limb({{134, 246, 8}, {144 - 12 * swing, 300, 6}, {130 - 22 * swing, 348, 5}, {hx2, 378, 4}});
    for (int f = 0; f < 3; ++f) {
        limb({{hx, 374, 3.5f}, {hx - 10 + f * 7, 392, 2.2f}, {hx - 14 + f * 9, 404, 1}});
        limb({{hx2, 378, 3}, {hx2 - 8 + f * 6, 394, 2}, {hx2 - 11 + f * 8, 404, 1}});
    }
    const Image body = CoverageImage(big, bigH, [&](cairo_t* cr) {
        for (const Limb& part : parts) AppendLimb(cr, part);
        // Big head thrust forward, a long jaw, ears swept back.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 88 * k, (176 + kDrop) * k, 36 * k, 0, 2 * M_PI);
        auto at = [&](float x, float y) { return std::pair<float, float>{x * k, (y + kDrop) * k}; };
        SmoothPath(cr, {at(56, 176), at(40, 200), at(62, 214), at(96, 206)}, true);
        SmoothPath(cr, {at(108, 154), at(152, 126), at(124, 170)}, true);
        SmoothPath(cr, {at(96, 146), at(128, 108), at(112, 156)}, true);
        cairo_fill(cr);
    });
    const Relief relief = MakeRelief(body, 5 * k * 2);
    const Image halo = Softened(body, 16 * k * 2);
    Image glow(big, bigH, {0, 0, 0, 1});
    const Color rim = Rgb(0xc4ffe8), core = Rgb(0x1f5a5a), haze = Rgb(0x2f8a84);
    for (int y = 0; y < bigH; ++y)
        for (int x = 0; x < big; ++x) {
            const float m = body.At(x, y).a, depth = relief.Depth(x, y);
            // Bright outline, a dim translucent inside, a faint haze around.
            const float edge = m * std::pow(1 - depth, 1.5f);
            const float inner = m * (0.55f + 0.45f * Fbm(x * 0.08f, y * 0.08f, 2, 7701));
            Color c{core.r * inner, core.g * inner, core.b * inner, 1};
            const float hz = halo.At(x, y).a * 0.3f;
            c.r += rim.r * edge * 0.85f + haze.r * hz;
            c.g += rim.g * edge * 0.85f + haze.g * hz;
            c.b += rim.b * edge * 0.85f + haze.b * hz;
            glow.At(x, y) = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
        }
    // Eyes burning in the face, and a dark grin along the jaw.
    const Image mouth = CoverageImage(big, bigH, [&](cairo_t* cr) {
        cairo_move_to(cr, 46 * k, (196 + kDrop) * k);
        cairo_curve_to(cr, 58 * k, (206 + kDrop) * k, 76 * k, (206 + kDrop) * k, 90 * k, (196 + kDrop) * k);
        cairo_set_line_width(cr, 4 * k);
        cairo_stroke(cr);
    });
    Lay(glow, mouth, [](int, int) { return Rgb(0x000000); }, 0.8f);
    const Image eyes = CoverageImage(big, bigH, [&](cairo_t* cr) {
        cairo_arc(cr, 62 * k, (168 + kDrop) * k, 7 * k, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 88 * k, (164 + kDrop) * k, 8 * k, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    Lay(glow, Softened(eyes, 8 * k), [](int, int) { return Rgb(0xfff2a0); }, 0.9f);
    Lay(glow, eyes, [](int, int) { return Rgb(0xffffff); });
    Image small = Downsampled(glow, w, h);
    for (Color& c : small.Pixels()) c.a = 1;
    return small;
}

}  // namespace graveyardart
