// The sculptor's tools for the visitors: outlines, domes, skin noise, the
// moonlight they are lit by and the smoke they trail.
#include "VisitorKit.h"

#include <cmath>

#include "Noise.h"

// Fractal noise over the whole picture. Smooth noise is evaluated on a coarse
// grid and interpolated: the pictures are large and the grain is not.
Field NoiseField(float scaleX, float scaleY, int octaves, int seed) {
    const int step = std::max(1, static_cast<int>(std::min(scaleX, scaleY) / 6));
    const int cw = N / step + 2, ch = N / step + 2;
    Field coarse(cw, ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) coarse.At(x, y) = Fbm(x * step / scaleX, y * step / scaleY, octaves, seed);
    Field out(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) out.At(x, y) = coarse.Sample((x + 0.5f) / step, (y + 0.5f) / step);
    return out;
}

// Mirrors points given for the left half across the vertical centre line.
Points Mirrored(const Points& left) {
    Points out;
    for (const auto& p : left) out.emplace_back(N - p.first, p.second);
    return out;
}
// A closed outline from the left half: down the left side, back up the right.
Points Symmetric(const Points& leftTopToBottom) {
    Points out = leftTopToBottom;
    for (auto it = leftTopToBottom.rbegin(); it != leftTopToBottom.rend(); ++it) {
        if (std::fabs(it->first - N / 2.0) < 0.5) continue;  // points on the centre line appear once
        out.emplace_back(N - it->first, it->second);
    }
    return out;
}

Field Shape(const Points& points, bool closed, double strokeWidth) {
    return CoverageField(N, N, [&](cairo_t* cr) {
        SmoothPath(cr, points, closed);
        if (strokeWidth > 0) {
            cairo_set_line_width(cr, strokeWidth);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    });
}

Field Ellipses(const std::vector<std::array<double, 5>>& list) {
    return CoverageField(N, N, [&](cairo_t* cr) {
        for (const auto& e : list) EllipsePath(cr, e[0], e[1], e[2], e[3], e[4]);
        cairo_fill(cr);
    });
}

// Height from a mask: a broad dome plus a tighter edge, so forms are round in
// the middle and still crisp at their outline.
Field Dome(const Field& mask, float height, float broad, float edge) {
    Field h = Blurred(mask, broad);
    h.Scale(height * 0.7f);
    h.Add(Blurred(mask, edge), height * 0.3f);
    return h;
}

// Wandering cracks for bone and porcelain.
Field Cracks(int seed, int count, double cx, double cy, double reach, double width) {
    Random rng(static_cast<std::uint64_t>(seed));
    return CoverageField(N, N, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int i = 0; i < count; ++i) {
            double x = cx + rng.Range(-reach, reach), y = cy + rng.Range(-reach * 0.6f, reach * 0.6f);
            double angle = rng.Range(0, 6.283f);
            double w = width;
            const int steps = rng.Int(6, 14);
            for (int s = 0; s < steps; ++s) {
                cairo_move_to(cr, x, y);
                angle += rng.Range(-0.7f, 0.7f);
                const double len = rng.Range(6, 16);
                x += std::cos(angle) * len;
                y += std::sin(angle) * len;
                cairo_line_to(cr, x, y);
                cairo_set_line_width(cr, w);
                cairo_stroke(cr);
                w *= 0.9;
                if (rng.Uniform() < 0.15f) {  // a short branch
                    const double ba = angle + rng.Range(-1.2f, 1.2f);
                    cairo_move_to(cr, x, y);
                    cairo_line_to(cr, x + std::cos(ba) * 14, y + std::sin(ba) * 14);
                    cairo_set_line_width(cr, w * 0.6);
                    cairo_stroke(cr);
                }
            }
        }
    });
}

Image Filled(const Field& alpha, const Color& base) {
    Image image(N, N, base);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) image.At(x, y).a = Clamp01(alpha.At(x, y));
    return image;
}

// Mottles the albedo with two colours by low-frequency noise.
void Mottle(Image& image, const Color& dark, const Color& light, float scale, float amount, int seed) {
    if (amount <= 0) return;
    const Field noise = NoiseField(scale, scale, 5, seed);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const float n = noise.At(x, y);
            Color& c = image.At(x, y);
            const Color target = n < 0 ? dark : light;
            const float k = Clamp01(std::fabs(n) * 2 * amount);
            c.r += (target.r - c.r) * k;
            c.g += (target.g - c.g) * k;
            c.b += (target.b - c.b) * k;
        }
    }
}

void AddGrain(Field& height, float amount, float scale, int seed) {
    const Field noise = NoiseField(scale, scale, 4, seed);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) height.At(x, y) += noise.At(x, y) * amount;
}

// The moon is up to the left: colour falls off towards the lower right, where
// the creature sinks into the night.
void Shadowed(Image& image, double lightX, double lightY, double reach) {
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const double d = std::hypot(x - lightX, y - lightY) / reach;
            const float k = static_cast<float>(1.0 / (1.0 + d * d * 0.9));
            Color& c = image.At(x, y);
            c.r *= k;
            c.g *= k;
            c.b *= k;
        }
    }
}

ReliefLook MoonLook(Color under) {
    ReliefLook look;
    look.lights.push_back({-0.55f, -0.7f, 0.55f, {0.95f, 0.98f, 1.1f, 1}, 0.25f, 0.35f});
    look.lights.push_back({0.55f, 0.75f, 0.25f, under, 0.1f, 0.0f});
    look.ambient = {0.05f, 0.045f, 0.07f, 1};
    look.occlusion = 0.05f;
    look.occlusionRadius = 22;
    look.shininess = 24;
    look.shadowReach = 140;
    look.shadowSoftness = 10;
    return look;
}

// A soft dark smoke behind the creature: it separates the figure from the
// night behind it and gives the edge a trailing, ghostly look.
Image Aura(const Field& alpha, float radius, float strength, int seed) {
    Field smoke = Blurred(alpha, radius);
    Image aura(N, N, Rgb(0x05040a, 0));
    const Field noise = NoiseField(60, 90, 4, seed);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const float wisp = 0.65f + 0.35f * noise.At(x, y);
            aura.At(x, y).a = Clamp01(smoke.At(x, y) * strength * wisp);
        }
    }
    return aura;
}

void GlowingEyes(Image& image, double lx, double ly, double rx, double ry, double size, const Color& core,
                 const Color& halo) {
    const Field point = Ellipses({{lx, ly, size, size * 0.8, 0}, {rx, ry, size, size * 0.8, 0}});
    Glow(image, Blurred(point, size * 3.5f), halo, 1.4f);
    Glow(image, Blurred(point, size * 0.6f), core, 1.6f);
    const Field hot = Ellipses({{lx, ly, size * 0.35, size * 0.3, 0}, {rx, ry, size * 0.35, size * 0.3, 0}});
    Glow(image, Blurred(hot, 2), {1, 0.95f, 0.8f, 1}, 1.0f);
}

Field Both(const Points& left) {
    Field f = Shape(left);
    f.Max(Shape(Mirrored(left)));
    return f;
}

Field Strokes(const std::vector<Points>& lines, double width) {
    return CoverageField(N, N, [&](cairo_t* cr) {
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (const Points& l : lines) {
            SmoothPath(cr, l, false);
            cairo_stroke(cr);
        }
    });
}

// Tapering strokes (hair, veins): each line is drawn in short pieces that
// thin towards its end.
Field Tapered(const std::vector<Points>& lines, double width) {
    return CoverageField(N, N, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (const Points& l : lines) {
            for (std::size_t i = 0; i + 1 < l.size(); ++i) {
                cairo_move_to(cr, l[i].first, l[i].second);
                cairo_line_to(cr, l[i + 1].first, l[i + 1].second);
                cairo_set_line_width(cr, width * (1.0 - 0.85 * i / l.size()));
                cairo_stroke(cr);
            }
        }
    });
}

// The picture is stretched to a square on screen: nothing may touch its
// edges, or the square's border would show as a cut.
void FadeEdges(Image& image, float margin) {
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float d = static_cast<float>(std::min(std::min(x, N - 1 - x), std::min(y, N - 1 - y)));
            image.At(x, y).a *= SmoothStep(0, margin, d);
        }
}

Image Finish(const Image& aura, const Image& creature) {
    Image out = aura;
    out.DrawOver(creature, 0, 0);
    FadeEdges(out, 48);
    return out;
}
