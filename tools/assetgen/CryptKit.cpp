#include "CryptKit.h"

#include <algorithm>
#include <cmath>

namespace cryptart {

void UseCanvasSpace(Painter& painter, const Frame& frame) { UseCanvasSpace(painter.Context(), frame); }

// Cairo applies the last transform to points first, so the frame's corner moves to the origin
// before scaling. A 128-pixel frame spanning canvas x 366 to 430 has scale 2: 366 lands on 0 and
// 430 on 128. The identity reset discards any earlier transform.
void UseCanvasSpace(cairo_t* cr, const Frame& frame) {
    cairo_identity_matrix(cr);
    cairo_scale(cr, frame.Sx(), frame.Sy());
    cairo_translate(cr, -frame.left, -frame.top);
}

Image PaintVector(const Frame& frame, const PathFn& draw) {
    Painter painter(frame.w, frame.h);
    UseCanvasSpace(painter, frame);
    draw(painter.Context());
    return painter.ToImage();
}

Image Coverage(const Frame& frame, const PathFn& draw) {
    return CoverageImage(frame.w, frame.h, [&](cairo_t* cr) {
        UseCanvasSpace(cr, frame);
        draw(cr);
    });
}

void PaintStone(Image& target, const Frame& frame, const PathFn& shape, const Stone& stone, const Light& light) {
    PaintStone(target, frame, Coverage(frame, [&](cairo_t* cr) {
                   shape(cr);
                   cairo_fill(cr);
               }),
               stone, light);
}

// Coverage and target share the frame's pixel grid, and coverage must span at least frame.w by
// frame.h.
void PaintStone(Image& target, const Frame& frame, const Image& coverage, const Stone& stone, const Light& light) {
    // Work only on the box around the shape (plus room for the blur).
    int x0 = frame.w, y0 = frame.h, x1 = -1, y1 = -1;
    for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x)
            if (coverage.At(x, y).a > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // An empty mask leaves x1 at -1, so nothing is drawn.
    if (x1 < 0) return;
    // The bevel is in canvas pixels, the blur in texture pixels. At scale 1 a bevel of 2.5 gives a
    // pad of ceil(7.5) + 2 = 10.
    const float blur = std::max(0.6f, stone.bevel * frame.Sx());
    const int pad = static_cast<int>(std::ceil(blur * 3)) + 2;
    x0 = std::max(0, x0 - pad);
    y0 = std::max(0, y0 - pad);
    x1 = std::min(frame.w - 1, x1 + pad);
    y1 = std::min(frame.h - 1, y1 + pad);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    // A soft height field: the blurred shape bulges where it is solid, so its
    // gradient tilts the surface along the edges.
    Image height(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = coverage.At(x0 + x, y0 + y).a;
            height.At(x, y) = {a, a, a, 1};
        }
    height.Blur(blur);
    const float len = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    const float lx = light.x / len, ly = light.y / len, lz = light.z / len;
    // A wider blur flattens the slope, so the factor grows with it to keep the edges tilted.
    const float steep = 1.6f * std::max(1.0f, blur);
    const Color moss = {0.16f, 0.19f, 0.15f, 1};
    Image layer(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float a = coverage.At(x0 + x, y0 + y).a;
            if (a <= 0.0f) continue;
            const float gx = (height.At(std::min(w - 1, x + 1), y).r - height.At(std::max(0, x - 1), y).r) * 0.5f;
            const float gy = (height.At(x, std::min(h - 1, y + 1)).r - height.At(x, std::max(0, y - 1)).r) * 0.5f;
            // Height rises into the shape, so the negated gradient leans outwards: a left edge has
            // positive gx and faces left.
            float nx = -gx * steep, ny = -gy * steep, nz = 1.0f;
            const float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl;
            ny /= nl;
            nz /= nl;
            const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            // Noise is sampled in canvas units, so the texture's resolution doesn't change the
            // pattern's size.
            const float cx = frame.Cx(x0 + x), cy = frame.Cy(y0 + y);
            const float coarse = Fbm(cx * 0.035f, cy * 0.035f, 4, stone.seed);
            const float fine = Fbm(cx * 0.35f, cy * 0.35f, 2, stone.seed + 11);
            float shade = 1.0f + stone.grain * (0.65f * coarse + 0.35f * fine);
            Color albedo = stone.albedo;
            if (stone.grime > 0) {
                const float down = SmoothStep(stone.grimeTop, stone.grimeBottom, cy);
                // Dark runs where rain has streaked down from ledges.
                const float streak = 0.5f + 0.5f * Fbm(cx * 0.09f, cy * 0.006f, 3, stone.seed + 7);
                const float patch = SmoothStep(-0.1f, 0.45f, Fbm(cx * 0.02f, cy * 0.05f, 4, stone.seed + 5) + down * 0.5f);
                albedo = Mix(albedo, moss, Clamp01(stone.grime * patch * (0.35f + 0.65f * down)));
                shade *= 1.0f - 0.25f * stone.grime * SmoothStep(0.55f, 0.8f, streak);
            }
            if (stone.cracks > 0) {
                // Cracks follow the zero crossings of the noise, fading out by 0.012 either side;
                // the second noise confines them to some areas.
                const float c = std::fabs(Fbm(cx * 0.018f, cy * 0.018f, 4, stone.seed + 23));
                const float where = SmoothStep(0.0f, 0.4f, Fbm(cx * 0.01f, cy * 0.01f, 2, stone.seed + 29));
                shade *= 1.0f - stone.cracks * where * (1.0f - SmoothStep(0.0f, 0.012f, c));
            }
            const float l = diffuse * stone.lit;
            Color c{albedo.r * shade * (light.ambient.r + light.color.r * l),
                    albedo.g * shade * (light.ambient.g + light.color.g * l),
                    albedo.b * shade * (light.ambient.b + light.color.b * l), a};
            if (stone.haze > 0) {
                const Color hazed = Mix(c, stone.hazeColor, stone.haze);
                // Haze goes on after lighting, and the coverage alpha is put back so edges stay
                // soft.
                c = {hazed.r, hazed.g, hazed.b, a};
            }
            layer.At(x, y) = c;
        }
    }
    target.DrawOver(layer, x0, y0);
}

void PaintBranches(cairo_t* cr, Random& random, double x, double y, double angle, double length, double width,
                   int depth) {
    const int segments = 5;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    double w = width;
    const double tip = depth == 0 ? 0.25 : 0.62;
    for (int s = 0; s < segments; ++s) {
        // Besides the random bend, a limb pointing straight up gets no sag as its cosine is 0,
        // while a horizontal one turns 0.04 radians downwards.
        angle += random.Range(-0.28f, 0.28f);
        // Old wood sags a little away from vertical.
        angle += 0.04 * std::cos(angle);
        const double step = length / segments;
        const double nx = x + std::cos(angle) * step, ny = y + std::sin(angle) * step;
        // Width 10 with tip 0.62 shrinks to 9.24 after the first segment and 6.2 after the last.
        const double nw = width * (1.0 - (1.0 - tip) * (s + 1) / segments);
        // A filled quad between the two widths keeps the taper smooth.
        const double px = -std::sin(angle), py = std::cos(angle);
        AppendPolygon(cr, {{x + px * w / 2, y + py * w / 2}, {nx + px * nw / 2, ny + py * nw / 2},
                           {nx - px * nw / 2, ny - py * nw / 2}, {x - px * w / 2, y - py * w / 2}});
        cairo_fill(cr);
        // The disc covers the wedge left open where two quads meet at an angle.
        cairo_arc(cr, nx, ny, nw / 2, 0, 2 * M_PI);
        cairo_fill(cr);
        // Twigs sprout along the way on the thinner limbs.
        if (depth >= 1 && depth <= 2 && s >= 2 && random.Uniform() < 0.45f) {
            const double side = random.Uniform() < 0.5f ? -1 : 1;
            // Depth 1 and 2 both yield 0 here, so twigs never fork.
            PaintBranches(cr, random, nx, ny, angle + side * random.Range(0.5f, 1.0f), length * 0.35, nw * 0.55,
                          depth - 1 - (depth > 1));
        }
        x = nx;
        y = ny;
        w = nw;
    }
    if (depth <= 0) return;
    const int children = random.Uniform() < 0.35f ? 3 : 2;
    for (int c = 0; c < children; ++c) {
        // Two children spread at -0.5 and 0.5 times a random factor, three at -1, 0 and 1.
        const double spread = (c - (children - 1) / 2.0) * random.Range(0.45f, 0.8f);
        PaintBranches(cr, random, x, y, angle + spread + random.Range(-0.15f, 0.15f), length * random.Range(0.62f, 0.8f),
                      w * random.Range(0.75f, 0.9f), depth - 1);
    }
}

void PaintGrass(Image& target, const Frame& f, int seed, float x0, float x1, const std::function<float(float)>& base,
                float height, int count, float fadeLeft, float fadeRight) {
    Random random(seed);
    Image grass = PaintVector(f, [&](cairo_t* cr) {
        for (int i = 0; i < count; ++i) {
            const float x = random.Range(x0, x1);
            float keep = 1.0f;
            if (fadeLeft > 0) keep = std::min(keep, Clamp01((x - x0) / fadeLeft));
            if (fadeRight > 0) keep = std::min(keep, Clamp01((x1 - x) / fadeRight));
            // Grass grows in clumps, thick in some places and sparse in others.
            const float clump = Fbm(x * 0.02f, 0.5f, 3, seed + 1);
            keep *= SmoothStep(-0.35f, 0.2f, clump);
            if (random.Uniform() > keep) continue;
            const float y = base(x) + random.Range(-2, 4);
            const float h = height * random.Range(0.4f, 1.0f) * (0.65f + 0.6f * SmoothStep(-0.3f, 0.5f, clump));
            const float lean = random.Range(-0.45f, 0.45f) * h;
            const float w = random.Range(1.2f, 2.6f);
            const float shade = random.Range(0.0f, 1.0f);
            const Color dark = Mix(Rgb(0x0b0f1a), Rgb(0x1c2438), shade);
            cairo_set_source_rgba(cr, dark.r, dark.g, dark.b, 1);
            cairo_move_to(cr, x - w, y);
            cairo_curve_to(cr, x - w * 0.5, y - h * 0.5, x + lean * 0.6, y - h * 0.8, x + lean, y - h);
            cairo_curve_to(cr, x + lean * 0.5, y - h * 0.75, x + w * 0.5, y - h * 0.45, x + w, y);
            cairo_close_path(cr);
            cairo_fill(cr);
            if (random.Uniform() < 0.35f) {
                cairo_set_source_rgba(cr, 0.36, 0.42, 0.58, 0.55);
                cairo_set_line_width(cr, 0.7);
                cairo_move_to(cr, x + lean * 0.55, y - h * 0.62);
                cairo_curve_to(cr, x + lean * 0.7, y - h * 0.75, x + lean * 0.85, y - h * 0.9, x + lean, y - h);
                cairo_stroke(cr);
            }
        }
    });
    target.DrawOver(grass, 0, 0);
}

namespace {

// The texture pixels that can reach within reach x (rx, ry) of a centre: the
// only ones an elliptical patch needs to visit on a wide frame.
struct PixelBox {
    int x0, y0, x1, y1;
};
PixelBox BoxAround(const Frame& f, float cx, float cy, float rx, float ry, float reach) {
    auto clampX = [&](float v) { return std::clamp(int(v), 0, f.w); };
    auto clampY = [&](float v) { return std::clamp(int(v), 0, f.h); };
    return {clampX(std::floor((cx - rx * reach - f.left) * f.Sx()) - 1),
            clampY(std::floor((cy - ry * reach - f.top) * f.Sy()) - 1),
            clampX(std::ceil((cx + rx * reach - f.left) * f.Sx()) + 1),
            clampY(std::ceil((cy + ry * reach - f.top) * f.Sy()) + 1)};
}

}  // namespace

void PaintShadow(Image& target, const Frame& f, float cx, float cy, float rx, float ry, float strength) {
    const PixelBox box = BoxAround(f, cx, cy, rx, ry, 1.0f);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const float dx = (f.Cx(x) - cx) / rx, dy = (f.Cy(y) - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d >= 1) continue;
            Over(target.At(x, y), {0.01f, 0.01f, 0.03f, 1}, strength * (1 - d) * (1 - d));
        }
}

void PaintEarth(Image& target, const Frame& f, float cx, float cy, float rx, float ry, int seed) {
    // The noise moves the rim by at most 0.3 (fractal noise stays within 2).
    const PixelBox box = BoxAround(f, cx, cy, rx, ry, 1.3f);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const float X = f.Cx(x), Y = f.Cy(y);
            const float dx = (X - cx) / rx, dy = (Y - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy) + 0.15f * Fbm(X * 0.05f, Y * 0.05f, 3, seed);
            if (d >= 1) continue;
            const float a = SmoothStep(1.0f, 0.3f, d);
            const float n = 1 + 0.3f * Fbm(X * 0.15f, Y * 0.15f, 2, seed + 1);
            const Color c = Mix(Rgb(0x15172a), Rgb(0x0a0b16), Clamp01(dy * 0.5f + 0.5f));
            Over(target.At(x, y), {c.r * n, c.g * n, c.b * n, 1}, a);
        }
}

void Engrave(Image& target, const Frame& f, const PathFn& strokes, const Light& light, float depth) {
    Image groove = Coverage(f, strokes);
    Image lip = Coverage(f, [&](cairo_t* cr) {
        cairo_translate(cr, -light.x * 0.9, -light.y * 0.9);
        strokes(cr);
    });
    for (std::size_t i = 0; i < groove.Pixels().size(); ++i) {
        Color& g = groove.Pixels()[i];
        const float l = lip.Pixels()[i].a * (1 - g.a);
        Color c = {0.03f, 0.03f, 0.06f, g.a * depth};
        if (l > 0) c = {0.55f, 0.58f, 0.75f, l * 0.18f};
        g = c;
    }
    target.DrawOver(groove, 0, 0);
}

void FogFeet(Image& target, const Frame& f, float fogTop, float fogBottom, float strength, int seed) {
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            Color& p = target.At(x, y);
            if (p.a <= 0) continue;
            const float X = f.Cx(x), Y = f.Cy(y);
            const float k = SmoothStep(fogTop, fogBottom, Y) * strength *
                            SmoothStep(-0.3f, 0.5f, Fbm(X * 0.006f, Y * 0.03f, 4, seed));
            const Color fog = Rgb(0x4a4e7a);
            p = {p.r + (fog.r - p.r) * k, p.g + (fog.g - p.g) * k, p.b + (fog.b - p.b) * k, p.a};
        }
}

void AppendRoundedStone(cairo_t* cr, double left, double right, double top, double bottom) {
    const double r = (right - left) / 2;
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, left, top + r);
    cairo_arc(cr, left + r, top + r, r, M_PI, 2 * M_PI);
    cairo_line_to(cr, right, bottom);
    cairo_close_path(cr);
}

void AppendShoulderedStone(cairo_t* cr, double left, double right, double top, double bottom) {
    const double w = right - left;
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, left, top + w * 0.35);
    cairo_curve_to(cr, left, top + w * 0.12, left + w * 0.25, top + w * 0.2, left + w * 0.32, top + w * 0.05);
    cairo_curve_to(cr, left + w * 0.4, top - w * 0.05, left + w * 0.6, top - w * 0.05, left + w * 0.68, top + w * 0.05);
    cairo_curve_to(cr, left + w * 0.75, top + w * 0.2, right, top + w * 0.12, right, top + w * 0.35);
    cairo_line_to(cr, right, bottom);
    cairo_close_path(cr);
}

void AppendGothicStone(cairo_t* cr, double left, double right, double top, double bottom) {
    const double w = right - left;
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, left, top + w * 0.8);
    AppendPointedArch(cr, left, right, top + w * 0.8, top);
    cairo_line_to(cr, right, bottom);
    cairo_close_path(cr);
}

void AppendLatinCross(cairo_t* cr, double x, double top, double bottom, double thick) {
    const double h = bottom - top;
    cairo_rectangle(cr, x - thick / 2, top, thick, h);
    cairo_rectangle(cr, x - h * 0.24, top + h * 0.2, h * 0.48, thick * 0.9);
}

}  // namespace cryptart
