// The witch's head, the hanging cage and the front of the fire pit: painted
// with vector shapes, lit by the fire that sits below and to one side.
#include "Noise.h"
#include "Painter.h"
#include "WitchScene.h"

namespace witch {

namespace {

void LinearSource(cairo_t* cr, double x0, double y0, double x1, double y1, Color a, Color b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void RadialSource(cairo_t* cr, double x, double y, double r, Color a, Color b) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double a0 = 0, double a1 = 6.2831853) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
}

// Multiplies colour by a little noise so painted areas are not flat.
void Grain(Image& image, float scale, float amount, int seed) {
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            Color& c = image.At(x, y);
            const float k = 1 + amount * Fbm(x * scale, y * scale, 3, seed);
            c.r = Clamp01(c.r * k);
            c.g = Clamp01(c.g * k);
            c.b = Clamp01(c.b * k);
        }
    }
}

}  // namespace

Image PaintCage() {
    // Drawn for a mirrored quad: the hook sits at 61% across so that it lands
    // on the pivot, and the fire's light comes from the texture's left.
    const int w = 128, h = 192;
    const double cx = 78, rx = 34, ry = 7, top = 62, bottom = 174;
    Painter painter(w, h);
    cairo_t* cr = painter.Context();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const Color lit = Rgb(0x8a5a36), dark = Rgb(0x141012), mid = Rgb(0x3a2a24);
    auto ironSource = [&]() { LinearSource(cr, cx - rx, 0, cx + rx, 0, lit, dark); };
    auto bar = [&](double angle, double width) {
        const double x = cx + rx * std::cos(angle);
        const double dy = ry * std::sin(angle);
        cairo_move_to(cr, x, top + dy);
        cairo_line_to(cr, x, bottom + dy);
        // Dome rib from the ring up to the crown.
        cairo_move_to(cr, x, top + dy);
        cairo_curve_to(cr, x, top - 26 + dy * 0.5, cx + (x - cx) * 0.35, 24, cx, 22);
        cairo_set_line_width(cr, width);
        ironSource();
        cairo_stroke(cr);
    };
    // Back bars first, then what is inside, then the front bars.
    for (int k = 0; k < 12; ++k) {
        const double a = 6.2831853 * (k + 0.5) / 12;
        if (std::sin(a) < 0) bar(a, 2.0);
    }
    // Floor of the cage.
    Ellipse(cr, cx, bottom + 2, rx + 3, ry + 2);
    LinearSource(cr, cx - rx, 0, cx + rx, 0, Rgb(0x5a3a26), dark);
    cairo_fill(cr);
    // A little skull and a bone left inside.
    cairo_save(cr);
    cairo_new_path(cr);
    Ellipse(cr, cx - 4, bottom - 14, 11, 10);
    cairo_rectangle(cr, cx - 11, bottom - 10, 13, 9);
    RadialSource(cr, cx - 10, bottom - 20, 20, Rgb(0xe0c49a), Rgb(0x5a4632));
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.05, 0.03, 0.03, 1);
    Ellipse(cr, cx - 9, bottom - 14, 3, 3.2);
    cairo_fill(cr);
    Ellipse(cr, cx + 0.5, bottom - 14, 3, 3.2);
    cairo_fill(cr);
    cairo_move_to(cr, cx + 8, bottom - 3);
    cairo_line_to(cr, cx + 26, bottom - 9);
    cairo_set_line_width(cr, 3);
    LinearSource(cr, cx, 0, cx + 26, 0, Rgb(0xc8aa80), Rgb(0x4a3828));
    cairo_stroke(cr);
    cairo_restore(cr);
    // Rings.
    for (double y : {top, (top + bottom) / 2, bottom}) {
        Ellipse(cr, cx, y, rx, ry);
        cairo_set_line_width(cr, y == bottom ? 3.5 : 2.5);
        ironSource();
        cairo_stroke(cr);
    }
    for (int k = 0; k < 12; ++k) {
        const double a = 6.2831853 * (k + 0.5) / 12;
        if (std::sin(a) >= 0) bar(a, 2.6);
    }
    // Crown, hook and chain link.
    Ellipse(cr, cx, 22, 6, 3);
    cairo_set_source_rgba(cr, mid.r, mid.g, mid.b, 1);
    cairo_fill(cr);
    cairo_move_to(cr, cx, 20);
    cairo_line_to(cr, cx, 12);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Ellipse(cr, cx, 7, 4, 5);
    cairo_set_line_width(cr, 2.5);
    ironSource();
    cairo_stroke(cr);
    Image image = painter.ToImage();
    Grain(image, 0.3f, 0.25f, 41);
    image.BleedColor();
    return image;
}

Image PaintWitchHead() {
    // Profile facing the cauldron (to the left). The quad's pivot, the base
    // of the neck, is at (188, 214) of this 256 x 256 picture.
    const int size = 256;
    Painter painter(size, size);
    cairo_t* cr = painter.Context();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // Hair behind the head: long grey strands falling to the back.
    Random random(51);
    for (int i = 0; i < 60; ++i) {
        const double sx = 160 + random.Range(0, 55), sy = 112 + random.Range(0, 30);
        const double ex = 190 + random.Range(0, 62), ey = 190 + random.Range(0, 64);
        cairo_move_to(cr, sx, sy);
        cairo_curve_to(cr, sx + random.Range(10, 40), sy + 40, ex - random.Range(-10, 20), ey - 40, ex, ey);
        cairo_set_line_width(cr, random.Range(1.5, 4.0));
        const float shade = random.Range(0.35f, 0.7f);
        LinearSource(cr, 150, 0, 250, 0, Color{0.75f * shade + 0.2f, 0.62f * shade + 0.12f, 0.6f * shade + 0.1f, 0.9f},
                     Color{0.2f * shade, 0.18f * shade, 0.24f * shade, 0.85f});
        cairo_stroke(cr);
    }
    // Neck, down to the collar in the room picture.
    cairo_move_to(cr, 150, 196);
    cairo_curve_to(cr, 156, 220, 164, 240, 168, 256);
    cairo_line_to(cr, 206, 256);
    cairo_curve_to(cr, 202, 230, 200, 200, 196, 178);
    cairo_close_path(cr);
    LinearSource(cr, 150, 0, 205, 0, Rgb(0x6e6a3c), Rgb(0x1c2218));
    cairo_fill(cr);

    // Face and skull, lit from the lower left by the fire.
    auto facePath = [&]() {
        cairo_move_to(cr, 196, 108);
        cairo_curve_to(cr, 170, 104, 146, 108, 134, 122);   // forehead
        cairo_curve_to(cr, 128, 128, 126, 134, 124, 140);   // brow
        cairo_curve_to(cr, 112, 150, 96, 164, 84, 178);     // long nose
        cairo_curve_to(cr, 82, 182, 86, 184, 92, 182);      // hooked tip
        cairo_curve_to(cr, 100, 180, 106, 178, 110, 178);   // under the nose
        cairo_curve_to(cr, 108, 184, 112, 186, 116, 188);   // lip
        cairo_curve_to(cr, 110, 192, 108, 196, 112, 198);   // mouth
        cairo_curve_to(cr, 104, 206, 100, 214, 98, 220);    // jutting chin
        cairo_curve_to(cr, 112, 224, 130, 218, 146, 208);   // jaw
        cairo_curve_to(cr, 168, 198, 190, 190, 204, 176);   // under the ear
        cairo_curve_to(cr, 214, 158, 212, 124, 196, 108);   // back of the head
        cairo_close_path(cr);
    };
    facePath();
    RadialSource(cr, 96, 200, 130, Rgb(0xb8b070), Rgb(0x23301f));
    cairo_fill_preserve(cr);
    // Warm rim along the front of the face.
    LinearSource(cr, 80, 0, 140, 0, Color{1.0f, 0.55f, 0.2f, 0.55f}, Color{1.0f, 0.5f, 0.2f, 0});
    cairo_fill(cr);
    // Wart, nostril, mouth line.
    Ellipse(cr, 104, 160, 3.2, 3);
    cairo_set_source_rgba(cr, 0.45, 0.42, 0.22, 1);
    cairo_fill(cr);
    cairo_move_to(cr, 112, 190);
    cairo_curve_to(cr, 120, 192, 128, 192, 134, 188);
    cairo_set_line_width(cr, 1.6);
    cairo_set_source_rgba(cr, 0.12, 0.08, 0.06, 0.9);
    cairo_stroke(cr);
    cairo_move_to(cr, 104, 178);
    cairo_curve_to(cr, 108, 174, 112, 174, 114, 176);
    cairo_stroke(cr);
    // Deep eye socket with a glowing eye.
    Ellipse(cr, 136, 146, 11, 7);
    RadialSource(cr, 136, 146, 12, Rgb(0x101808), Color{0.1f, 0.12f, 0.05f, 0});
    cairo_fill(cr);
    Ellipse(cr, 133, 146, 4.5, 3);
    RadialSource(cr, 133, 146, 5, Rgb(0xfff27a), Rgb(0xd8a21a));
    cairo_fill(cr);
    Ellipse(cr, 133, 146, 11, 9);
    RadialSource(cr, 133, 146, 11, Color{1, 0.85f, 0.3f, 0.35f}, Color{1, 0.8f, 0.3f, 0});
    cairo_fill(cr);
    // Heavy brow.
    cairo_move_to(cr, 122, 137);
    cairo_curve_to(cr, 130, 132, 142, 132, 150, 138);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0.14, 0.14, 0.08, 0.9);
    cairo_stroke(cr);

    // Hair in front, over the temple.
    for (int i = 0; i < 18; ++i) {
        const double sx = 150 + random.Range(0, 40), sy = 114 + random.Range(0, 8);
        cairo_move_to(cr, sx, sy);
        cairo_curve_to(cr, sx + random.Range(-6, 10), sy + 30, sx + random.Range(0, 20), sy + 60, sx + random.Range(5, 30),
                       sy + random.Range(70, 100));
        cairo_set_line_width(cr, random.Range(1.2, 2.6));
        cairo_set_source_rgba(cr, 0.62, 0.58, 0.6, 0.8);
        cairo_stroke(cr);
    }

    // Hat: a wide brim tipped toward the cauldron and a tall crooked cone.
    cairo_save(cr);
    cairo_translate(cr, 162, 112);
    cairo_rotate(cr, -0.12);
    Ellipse(cr, 0, 0, 100, 15);
    cairo_restore(cr);
    LinearSource(cr, 60, 100, 260, 120, Rgb(0x4a2a3a), Rgb(0x0c0810));
    cairo_fill(cr);
    // Brim's underside edge catches the firelight.
    cairo_save(cr);
    cairo_translate(cr, 162, 112);
    cairo_rotate(cr, -0.12);
    Ellipse(cr, 0, 2, 100, 15, 0.3, 2.9);
    cairo_restore(cr);
    cairo_set_line_width(cr, 2.5);
    LinearSource(cr, 60, 0, 200, 0, Color{1.0f, 0.55f, 0.22f, 0.9f}, Color{0.6f, 0.3f, 0.2f, 0.0f});
    cairo_stroke(cr);
    cairo_move_to(cr, 118, 110);
    cairo_curve_to(cr, 132, 80, 150, 50, 160, 20);
    cairo_curve_to(cr, 166, 8, 180, 4, 196, 12);
    cairo_curve_to(cr, 210, 18, 222, 30, 232, 24);
    cairo_curve_to(cr, 222, 40, 204, 34, 194, 30);
    cairo_curve_to(cr, 190, 50, 196, 80, 208, 100);
    cairo_close_path(cr);
    LinearSource(cr, 120, 0, 210, 0, Rgb(0x3e2436), Rgb(0x08060c));
    cairo_fill(cr);
    // Hat band with a tarnished buckle.
    cairo_move_to(cr, 124, 98);
    cairo_curve_to(cr, 150, 92, 180, 88, 204, 90);
    cairo_line_to(cr, 207, 100);
    cairo_curve_to(cr, 182, 98, 150, 102, 120, 108);
    cairo_close_path(cr);
    LinearSource(cr, 120, 0, 210, 0, Rgb(0x6a2a78), Rgb(0x1a0a22));
    cairo_fill(cr);
    cairo_rectangle(cr, 140, 93, 12, 11);
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgba(cr, 0.85, 0.6, 0.25, 1);
    cairo_stroke(cr);

    Image image = painter.ToImage();
    Grain(image, 0.12f, 0.18f, 52);
    image.BleedColor();
    return image;
}

Image PaintFireplace() {
    // The front of the fire pit, drawn over the flames' roots: glowing ember
    // bed, charred logs and the stones that ring it. Canvas (337, 512) -
    // (492, 576); the flames rise from about (155, 60) here.
    const int w = 320, h = 128;
    Image image(w, h);
    // Ember bed.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - 160) / 150, dy = (y + 0.5f - 108) / 26;
            const float r = dx * dx + dy * dy * (dy < 0 ? 1.0f : 0.3f);
            const float a = SmoothStep(1.0f, 0.7f, r + 0.15f * Fbm(x * 0.05f, y * 0.1f, 2, 61));
            if (a <= 0) continue;
            const float heat = 0.35f + 0.45f * (0.5f + 0.5f * Fbm(x * 0.08f, y * 0.16f, 4, 62)) * (1 - 0.6f * r);
            const float coal = SmoothStep(0.1f, 0.5f, Fbm(x * 0.12f, y * 0.25f, 3, 63));
            Color c = FireRamp(heat * (1 - 0.55f * coal) + 0.12f);
            c.a = a;
            image.At(x, y) = c;
        }
    }
    Painter painter(w, h);
    painter.FromImage(image);
    cairo_t* cr = painter.Context();
    // Charred logs: rim-lit on top by the flames, glowing from beneath.
    struct Log {
        double x0, y0, x1, y1, r;
    };
    const Log logs[] = {{38, 96, 206, 70, 11}, {116, 74, 288, 98, 12}, {62, 116, 262, 112, 9}};
    for (const Log& l : logs) {
        const double ang = std::atan2(l.y1 - l.y0, l.x1 - l.x0);
        const double nx = -std::sin(ang) * l.r, ny = std::cos(ang) * l.r;
        AppendPolygon(cr, {{l.x0 - nx, l.y0 - ny}, {l.x1 - nx, l.y1 - ny}, {l.x1 + nx, l.y1 + ny},
                           {l.x0 + nx, l.y0 + ny}});
        // Bark: charred and dark, its top lit by the flames, its belly
        // glowing where it lies in the embers.
        cairo_pattern_t* bark = cairo_pattern_create_linear((l.x0 + l.x1) / 2 - nx, (l.y0 + l.y1) / 2 - ny,
                                                            (l.x0 + l.x1) / 2 + nx, (l.y0 + l.y1) / 2 + ny);
        cairo_pattern_add_color_stop_rgba(bark, 0.0, 0.85, 0.45, 0.18, 1);
        cairo_pattern_add_color_stop_rgba(bark, 0.25, 0.30, 0.14, 0.07, 1);
        cairo_pattern_add_color_stop_rgba(bark, 0.7, 0.08, 0.04, 0.03, 1);
        cairo_pattern_add_color_stop_rgba(bark, 1.0, 0.75, 0.25, 0.04, 1);
        cairo_set_source(cr, bark);
        cairo_pattern_destroy(bark);
        cairo_fill(cr);
        // Cut ends.
        for (int e = 0; e < 2; ++e) {
            const double ex = e ? l.x1 : l.x0, ey = e ? l.y1 : l.y0;
            Ellipse(cr, ex, ey, l.r * 0.45, l.r);
            RadialSource(cr, ex, ey, l.r, Rgb(0xff8a2a), Rgb(0x3a1408));
            cairo_fill(cr);
        }
    }
    // Ring stones at both ends.
    Random random(64);
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 3; ++k) {
            const double cx = side ? 300 - k * 14 + random.Range(-3, 3) : 20 + k * 14 + random.Range(-3, 3);
            const double cy = 112 - k * 6 + random.Range(-2, 2), r = random.Range(12, 17);
            Ellipse(cr, cx, cy, r, r * 0.75);
            RadialSource(cr, cx + (side ? -r * 0.5 : r * 0.5), cy - r * 0.5, r * 1.6, Rgb(0x9a6a48), Rgb(0x1a1212));
            cairo_fill(cr);
        }
    }
    image = painter.ToImage();
    // Bark texture and a few glowing cracks along the logs.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color& c = image.At(x, y);
            if (c.a < 0.5f) continue;
            const float bark = 0.8f + 0.35f * Fbm(x * 0.25f, y * 0.06f, 3, 66);
            const float crack = SmoothStep(0.035f, 0.0f, std::fabs(Fbm(x * 0.03f, y * 0.22f, 3, 65))) * 0.7f;
            c.r = Clamp01(c.r * bark + crack * 1.0f);
            c.g = Clamp01(c.g * bark + crack * 0.38f);
            c.b = Clamp01(c.b * bark + crack * 0.06f);
        }
    }
    image.BleedColor();
    return image;
}

}  // namespace witch
