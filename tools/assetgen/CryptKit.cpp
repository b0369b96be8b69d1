/*
 * Paints crypt scene layers from shapes given in canvas coordinates, so one drawing callback
 * serves textures of differing scale. A Frame sets the cairo transform through UseCanvasSpace, and
 * Coverage turns a path into an alpha mask. PaintStone takes that mask, derives a bevelled relief
 * from it, lights and weathers each covered pixel, then draws the result over the target.
 * PaintBranches works apart from this, filling tapered limbs recursively on whatever context it is
 * given.
 */
#include "CryptKit.h"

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

}  // namespace cryptart
