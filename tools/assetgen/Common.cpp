// Pictures every scene shares: the bat's texture, the lightning bolt, the
// visitors that rush at the viewer on exit, and the title picture shown while
// loading and in the preview pane.
#include <cmath>

#include "Assets.h"
#include "CommonArt.h"
#include "Noise.h"
#include "Painter.h"
#include "Relief.h"

namespace {

// A jagged line from a to b by midpoint displacement.
void Jagged(std::vector<std::pair<double, double>>& out, double ax, double ay, double bx, double by, double rough,
            int depth, Random& rng) {
    if (depth == 0) {
        out.emplace_back(bx, by);
        return;
    }
    const double len = std::hypot(bx - ax, by - ay);
    const double mx = (ax + bx) / 2 + rng.Range(-1, 1) * len * rough;
    const double my = (ay + by) / 2 + rng.Range(-0.3f, 0.3f) * len * rough;
    Jagged(out, ax, ay, mx, my, rough, depth - 1, rng);
    Jagged(out, mx, my, bx, by, rough, depth - 1, rng);
}

// The bolt is alpha-blended over the sky, so its glow lives in the alpha: a
// white-hot core, a blue halo, transparent around it. It is drawn mirrored at
// random with wrapping coordinates, so its sides stay clear.
Image PaintFlash() {
    const int size = 256;
    Random rng(301);
    struct Branch {
        std::vector<std::pair<double, double>> points;
        double width;
    };
    std::vector<Branch> branches;
    Branch trunk{{{132, 0}}, 3.2};
    Jagged(trunk.points, 132, 0, 112, 246, 0.28, 6, rng);
    branches.push_back(trunk);
    // Forks leave the trunk downwards and sideways, thinner each time.
    for (int i = 0; i < 5; ++i) {
        const auto& from = trunk.points[static_cast<std::size_t>(rng.Int(8, 44))];
        const double dir = (i % 2 ? 1 : -1) * rng.Range(30, 75);
        Branch fork{{from}, rng.Range(1.2f, 2.0f)};
        const double ex = std::min(228.0, std::max(28.0, from.first + dir));
        Jagged(fork.points, from.first, from.second, ex, from.second + rng.Range(40, 100), 0.3, 4, rng);
        branches.push_back(fork);
        const auto& twig = fork.points[fork.points.size() / 2];
        Branch small{{twig}, 0.9};
        Jagged(small.points, twig.first, twig.second, twig.first + dir * 0.4, twig.second + rng.Range(20, 45), 0.35,
               3, rng);
        branches.push_back(small);
    }
    auto strokes = [&](double widen) {
        return CoverageField(size, size, [&](cairo_t* cr) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            for (const Branch& b : branches) {
                cairo_move_to(cr, b.points[0].first, b.points[0].second);
                for (const auto& p : b.points) cairo_line_to(cr, p.first, p.second);
                cairo_set_line_width(cr, b.width * widen);
                cairo_stroke(cr);
            }
        });
    };
    const Field core = strokes(1.0);
    const Field near = Blurred(strokes(2.0), 4);
    const Field far = Blurred(strokes(3.0), 16);
    Image out(size, size, Rgb(0x8090ff, 0));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Fade the very bottom so the bolt dissolves before the edge.
            const float fade = 1 - SmoothStep(200, 250, static_cast<float>(y));
            const float c = core.At(x, y), n = near.At(x, y), f = far.At(x, y);
            const float a = Clamp01(std::max(c, std::max(n * 0.85f, f * 0.45f)) * fade);
            Color colour = Mix(Rgb(0x5a6cff), Rgb(0xb8c8ff), Clamp01(n * 1.4f));
            colour = Mix(colour, Rgb(0xffffff), c);
            colour.a = a;
            out.At(x, y) = colour;
        }
    }
    out.BleedColor();
    return out;
}

// Lettering with a shiver: the glyph outlines are flattened and pushed about
// by noise, and drips run down from some of the letters. centreX is the
// middle of the line, y its baseline.
void ShiveringText(cairo_t* cr, const char* text, double centreX, double y, double size, int seed) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    const double x = centreX - ext.x_bearing - ext.width / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t& d = flat->data[i];
        if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
            cairo_close_path(cr);
            continue;
        }
        const double px = flat->data[i + 1].point.x, py = flat->data[i + 1].point.y;
        const double dx = Noise2(px / 9.0f, py / 9.0f, seed) * size * 0.025;
        const double dy = Noise2(px / 9.0f, py / 9.0f, seed + 7) * size * 0.025;
        if (d.header.type == CAIRO_PATH_MOVE_TO)
            cairo_move_to(cr, px + dx, py + dy);
        else
            cairo_line_to(cr, px + dx, py + dy);
    }
    cairo_path_destroy(flat);
    // Drips: narrow tongues that hang from the baseline.
    Random rng(static_cast<std::uint64_t>(seed));
    for (int i = 0; i < 7; ++i) {
        const double dx = x + ext.x_bearing + rng.Range(0.05f, 0.95f) * ext.width;
        const double len = rng.Range(0.1f, 0.35f) * size, w = rng.Range(0.02f, 0.035f) * size;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, dx - w, y - w * 2);
        cairo_curve_to(cr, dx - w * 0.4, y + len * 0.5, dx - w, y + len, dx, y + len);
        cairo_curve_to(cr, dx + w, y + len, dx + w * 0.4, y + len * 0.5, dx + w, y - w * 2);
        cairo_close_path(cr);
    }
    cairo_restore(cr);
}

// A bare tree against the sky, grown by recursion.
void Branches(cairo_t* cr, double x, double y, double angle, double length, double width, int depth, Random& rng) {
    if (depth == 0 || length < 2) return;
    const double ex = x + std::cos(angle) * length, ey = y + std::sin(angle) * length;
    const double bend = rng.Range(-0.3f, 0.3f);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + std::cos(angle + bend) * length * 0.5, y + std::sin(angle + bend) * length * 0.5, ex, ey,
                   ex, ey);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    const int forks = rng.Int(2, 3);
    for (int i = 0; i < forks; ++i)
        Branches(cr, ex, ey, angle + rng.Range(-0.75f, 0.75f), length * rng.Range(0.6f, 0.8f), width * 0.62, depth - 1,
                 rng);
}

Image PaintSplash() {
    const int w = 640, h = 480;
    Image sky(w, h);
    const double moonX = 448, moonY = 150, moonR = 74;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float t = y / float(h);
            Color c = Mix(Rgb(0x0a0a1e), Rgb(0x2a2048), t);
            const float d = static_cast<float>(std::hypot(x - moonX, y - moonY));
            const float halo = std::exp(-d / 120.0f) * 0.55f + std::exp(-d / 40.0f) * 0.3f;
            c = Mix(c, Rgb(0x9fb0e8), Clamp01(halo));
            // Thin clouds drifting across the moon.
            const float cloud = Clamp01(Fbm(x / 160.0f, y / 40.0f, 5, 311) * 1.6f + 0.05f);
            c = Mix(c, Mix(Rgb(0x1a1830), Rgb(0x6a70a0), Clamp01(halo * 1.5f)), cloud * 0.6f);
            if (Noise2(x * 0.9f, y * 0.9f, 312) > 0.86f && y < 300 && halo < 0.2f) c = Mix(c, Rgb(0xd0d8ff), 0.6f);
            sky.At(x, y) = c;
        }
    }
    Painter p(w, h);
    p.FromImage(sky);
    cairo_t* cr = p.Context();
    // The moon, with faint maria.
    cairo_pattern_t* moon = cairo_pattern_create_radial(moonX - 20, moonY - 20, 5, moonX, moonY, moonR);
    cairo_pattern_add_color_stop_rgb(moon, 0, 0.98, 0.97, 0.88);
    cairo_pattern_add_color_stop_rgb(moon, 1, 0.78, 0.78, 0.72);
    cairo_set_source(cr, moon);
    cairo_arc(cr, moonX, moonY, moonR, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(moon);
    Image withMoon = p.ToImage();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - moonX, y - moonY) < moonR) {
                const float m = Fbm(x / 30.0f, y / 30.0f, 4, 313);
                Color& c = withMoon.At(x, y);
                const float k = 1 - Clamp01(m * 0.6f + 0.1f) * 0.3f;
                c = {c.r * k, c.g * k, c.b * k, 1};
            }
    p.FromImage(withMoon);
    // Hills, far and near, and a bare tree on the near crest.
    for (int layer = 0; layer < 2; ++layer) {
        const double base = layer == 0 ? 330 : 390;
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= w; x += 4)
            cairo_line_to(cr, x, base - 40 * std::sin(x / (layer ? 140.0 : 90.0) + layer) -
                                     20 * Fbm(x / 60.0f, 0.5f, 4, 320 + layer));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        if (layer == 0)
            cairo_set_source_rgb(cr, 0.09, 0.08, 0.16);
        else
            cairo_set_source_rgb(cr, 0.025, 0.02, 0.05);
        cairo_fill(cr);
    }
    Random rng(330);
    cairo_set_source_rgb(cr, 0.025, 0.02, 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Branches(cr, 112, 400, -1.45, 70, 11, 7, rng);
    Branches(cr, 560, 380, -1.7, 40, 6, 6, rng);
    // A crooked house on the far hill, with a leaning tower and one lit window.
    cairo_set_source_rgb(cr, 0.035, 0.03, 0.07);
    const double house[][2] = {{256, 328}, {256, 300}, {250, 300}, {270, 276}, {282, 290}, {284, 262},
                               {290, 238}, {297, 262}, {298, 288}, {304, 282}, {320, 300}, {314, 300},
                               {316, 330}};
    cairo_move_to(cr, house[0][0], house[0][1]);
    for (const auto& corner : house) cairo_line_to(cr, corner[0], corner[1]);
    cairo_close_path(cr);
    cairo_rectangle(cr, 262, 278, 4, 12);  // the chimney
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.95, 0.6, 0.2);
    cairo_rectangle(cr, 288, 268, 4, 6);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.95, 0.6, 0.2, 0.8);
    cairo_rectangle(cr, 266, 306, 5, 5);
    cairo_fill(cr);
    // Bats crossing the moon.
    const double bats[][3] = {{420, 120, 16}, {470, 175, 11}, {390, 190, 8}, {520, 110, 7}, {350, 95, 6}};
    cairo_set_source_rgb(cr, 0.02, 0.015, 0.03);
    for (const auto& b : bats) {
        for (int side : {1, -1}) {
            cairo_save(cr);
            cairo_translate(cr, b[0], b[1]);
            cairo_scale(cr, side * b[2] * 1.6, -b[2] * 1.6);
            BatWingPath(cr);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
    Image scene = p.ToImage();

    // The title: a cold glow behind dripping, bone-pale letters.
    const Field letters = CoverageField(w, h, [](cairo_t* c) {
        ShiveringText(c, "Hollowmere", 320, 418, 84, 340);
        cairo_fill(c);
    });
    const Field glow = Blurred(letters, 14);
    const Field shadow = Blurred(letters, 5);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color& c = scene.At(x, y);
            const float sy = shadow.AtClamped(x - 4, y - 5);
            c = Mix(c, Rgb(0x000000), sy * 0.8f);
            c = Mix(c, Rgb(0x5a1020), Clamp01(glow.At(x, y) * 1.2f) * 0.7f);
            const float l = letters.At(x, y);
            // Pale at the top of the letters, sinking into blood red below.
            const Color ink = Mix(Rgb(0xe8e0d0), Rgb(0x8a0a14), SmoothStep(350, 440, static_cast<float>(y)));
            const float grain = 0.9f + 0.1f * Fbm(x / 4.0f, y / 4.0f, 3, 341);
            c = Mix(c, {ink.r * grain, ink.g * grain, ink.b * grain, 1}, l);
            c.a = 1;
        }
    }
    // Darken the corners.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = static_cast<float>(std::hypot((x - w / 2.0) / w, (y - h / 2.0) / h));
            const float k = 1 - SmoothStep(0.35f, 0.75f, d) * 0.6f;
            Color& c = scene.At(x, y);
            c = {c.r * k, c.g * k, c.b * k, 1};
        }
    return scene;
}

}  // namespace

void AddCommonPictures(AssetSet& set) {
    set.pictures.push_back({"bat.dds", PictureFormat::DdsDxt5, PaintBatTexture});
    set.pictures.push_back({"bat_full.dds", PictureFormat::DdsDxt5, PaintBigBat});
    set.pictures.push_back({"flash.dds", PictureFormat::DdsDxt5, PaintFlash});
    set.pictures.push_back({"witch.dds", PictureFormat::DdsDxt5, PaintWitchVisitor});
    set.pictures.push_back({"skull.dds", PictureFormat::DdsDxt5, PaintSkullVisitor});
    set.pictures.push_back({"vampire.dds", PictureFormat::DdsDxt5, PaintVampireVisitor});
    set.pictures.push_back({"mask.dds", PictureFormat::DdsDxt5, PaintMaskVisitor});
    set.pictures.push_back({"splash.jpg", PictureFormat::Jpeg, PaintSplash});
    // The preview pane is small and stretches the picture to fit.
    set.pictures.push_back({"splash_small.jpg", PictureFormat::Jpeg, [] { return PaintSplash().Resized(304, 224); }});
}
