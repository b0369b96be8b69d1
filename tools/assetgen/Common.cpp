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

Image Night(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.At(x, y) = Mix(Rgb(0x0c0c20), Rgb(0x1e1a36), y / float(h));
    return image;
}

// A small software rasteriser for the review sheet: draws a textured mesh
// (unlit, alpha-blended, as the flock draws it) seen from a tilted camera.
void DrawMesh(Image& target, const MeshData& mesh, const Image& texture, double cx, double cy, double scale,
              double yaw, double pitch) {
    struct P {
        double x, y;
    };
    std::vector<P> projected;
    for (const MeshVertex& v : mesh.vertices) {
        const double x1 = v.x * std::cos(yaw) - v.z * std::sin(yaw), z1 = v.x * std::sin(yaw) + v.z * std::cos(yaw);
        const double y2 = v.y * std::cos(pitch) - z1 * std::sin(pitch);
        projected.push_back({cx + x1 * scale, cy - y2 * scale});
    }
    auto triangle = [&](int a, int b, int c) {
        const P& pa = projected[a];
        const P& pb = projected[b];
        const P& pc = projected[c];
        const double area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
        if (area <= 0) return;  // each wing face is stored in both windings: draw it once
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({pa.x, pb.x, pc.x}))));
        const int x1 = std::min(target.Width() - 1, static_cast<int>(std::ceil(std::max({pa.x, pb.x, pc.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({pa.y, pb.y, pc.y}))));
        const int y1 = std::min(target.Height() - 1, static_cast<int>(std::ceil(std::max({pa.y, pb.y, pc.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double wa = ((pb.x - px) * (pc.y - py) - (pc.x - px) * (pb.y - py)) / area;
                const double wb = ((pc.x - px) * (pa.y - py) - (pa.x - px) * (pc.y - py)) / area;
                const double wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const MeshVertex &va = mesh.vertices[a], &vb = mesh.vertices[b], &vc = mesh.vertices[c];
                const float u = static_cast<float>(va.u * wa + vb.u * wb + vc.u * wc);
                const float v = static_cast<float>(va.v * wa + vb.v * wb + vc.v * wc);
                const Color s = texture.SampleClamp(u * texture.Width(), v * texture.Height());
                Color& d = target.At(x, y);
                d = {d.r + (s.r - d.r) * s.a, d.g + (s.g - d.g) * s.a, d.b + (s.b - d.b) * s.a, 1};
            }
        }
    };
    for (const auto& face : mesh.faces)
        for (std::size_t k = 2; k < face.size(); ++k) {
            triangle(face[0], face[k - 1], face[k]);
            triangle(face[0], face[k], face[k - 1]);  // closed body faces seen from behind
        }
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

    set.composites.push_back({"visitors", [](const PictureLookup& picture) {
        Image canvas = Night(kCanvasWidth, kCanvasHeight);
        const char* row[] = {"witch.dds", "skull.dds", "vampire.dds", "mask.dds"};
        for (int i = 0; i < 4; ++i) PlaceStretched(canvas, picture(row[i]), 8 + i * 254.0f, 8, 254 + i * 254.0f, 254);
        PlaceStretched(canvas, picture("bat_full.dds"), 8, 262, 300, 554);
        PlaceStretched(canvas, picture("flash.dds"), 20, 560, 220, 760);
        PlaceStretched(canvas, picture("bat.dds"), 320, 270, 832, 526);
        // The three wing poses as the flock draws them, seen from the side and
        // a little above, and one from below as the swarm comes at the viewer.
        for (int pose = 0; pose < 3; ++pose)
            DrawMesh(canvas, BatMeshFrame(pose), picture("bat.dds"), 380 + pose * 200.0, 640, 170, 1.2, 0.5);
        DrawMesh(canvas, BatMeshFrame(1), picture("bat.dds"), 930, 400, 110, 1.5708, -1.2);
        return canvas;
    }});
    set.composites.push_back({"splash", [](const PictureLookup& picture) {
        // Loading blits the title 640 x 480 in the middle of the screen; the
        // preview pane picture is shown at its usual size in the corner.
        Image canvas(kCanvasWidth, kCanvasHeight, Rgb(0x000000));
        PlaceStretched(canvas, picture("splash.jpg"), 192, 144, 832, 624);
        PlaceStretched(canvas, picture("splash_small.jpg"), 860, 644, 1012, 756);
        return canvas;
    }});
}
