/*
 * Grids of floats used as heights and masks, and the lighting that shades a picture with them.
 * LightRelief first prepares the light directions, then marches the first light's shadow into a
 * field, and last shades each pixel from its slope, a blurred copy of the heights and an optional
 * gloss mask. Tint and Glow recolour a picture in place through a mask. Heights are measured in
 * pixels, like x and y, because slopes come from neighbouring pixels.
 */
#include "Relief.h"

#include <cmath>


Field::Field(int w, int h, float fill) : width(w), height(h), values(static_cast<std::size_t>(w) * h, fill) {}

// Points outside take the nearest edge value, so the field must not be empty.
float Field::AtClamped(int x, int y) const {
    return At(std::min(width - 1, std::max(0, x)), std::min(height - 1, std::max(0, y)));
}

// Blends four neighbours, with pixel centres at halves: Sample(2.5, 0.5) is the value at (2, 0),
// and Sample(3, 0.5) is midway between columns 2 and 3.
float Field::Sample(float x, float y) const {
    const float fx = std::floor(x - 0.5f), fy = std::floor(y - 0.5f);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = x - 0.5f - fx, ty = y - 0.5f - fy;
    const float a = AtClamped(x0, y0) + (AtClamped(x0 + 1, y0) - AtClamped(x0, y0)) * tx;
    const float b = AtClamped(x0, y0 + 1) + (AtClamped(x0 + 1, y0 + 1) - AtClamped(x0, y0 + 1)) * tx;
    return a + (b - a) * ty;
}

// Three rounds of box averaging come close to a Gaussian. Edge values repeat outside the grid, so
// borders don't darken.
void Field::Blur(float radius) {
    if (radius <= 0 || width == 0 || height == 0) return;
    // A radius of 5 gives a box of 4, which averages 9 pixels; a tiny positive radius still
    // averages 3.
    const int box = std::max(1, static_cast<int>(std::lround(radius * 0.8f)));
    const float norm = 1.0f / (2 * box + 1);
    // Running sums keep the cost independent of the radius; the vertical
    // pass sums whole rows at a time so it walks memory in order.
    std::vector<float> line(static_cast<std::size_t>(width)), sum(static_cast<std::size_t>(width));
    std::vector<float> out(values.size());
    auto row = [&](int y) { return &values[static_cast<std::size_t>(std::min(height - 1, std::max(0, y))) * width]; };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y) {
            float* r = &values[static_cast<std::size_t>(y) * width];
            auto at = [&](int x) { return r[std::min(width - 1, std::max(0, x))]; };
            float s = 0;
            for (int k = -box; k <= box; ++k) s += at(k);
            for (int x = 0; x < width; ++x) {
                // Results wait in line because the sliding sum still needs the row's old values.
                line[x] = s * norm;
                // With box 1 at x = 0, column 2 enters and column -1, clamped to 0, leaves.
                s += at(x + box + 1) - at(x - box);
            }
            std::copy(line.begin(), line.end(), r);
        }
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = -box; k <= box; ++k) {
            const float* r = row(k);
            for (int x = 0; x < width; ++x) sum[x] += r[x];
        }
        for (int y = 0; y < height; ++y) {
            float* o = &out[static_cast<std::size_t>(y) * width];
            const float* add = row(y + box + 1);
            const float* drop = row(y - box);
            for (int x = 0; x < width; ++x) {
                o[x] = sum[x] * norm;
                sum[x] += add[x] - drop[x];
            }
        }
        // This round's output becomes the next round's input; row reads through values, so it
        // follows the swap.
        values.swap(out);
    }
}

// Add, Max and Multiply pair values by index, so both fields must have the same size.
Field& Field::Add(const Field& other, float scale) {
    for (std::size_t i = 0; i < values.size(); ++i) values[i] += other.values[i] * scale;
    return *this;
}

Field& Field::Max(const Field& other, float scale) {
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::max(values[i], other.values[i] * scale);
    return *this;
}

Field& Field::Multiply(const Field& other) {
    for (std::size_t i = 0; i < values.size(); ++i) values[i] *= other.values[i];
    return *this;
}

void Field::Scale(float k) {
    for (float& v : values) v *= k;
}

Field Blurred(Field field, float radius) {
    field.Blur(radius);
    return field;
}

// The height, albedo and shine grids must share one size. A null shine means no highlights.
Image LightRelief(const Field& height, const Image& albedo, const Field* shine, const ReliefLook& look) {
    const int w = height.Width(), h = height.Height();
    const Field around = Blurred(height, look.occlusionRadius);
    struct Dir {
        float x, y, z, hx, hy, hz;
    };
    std::vector<Dir> dirs;
    for (const ReliefLight& l : look.lights) {
        // Each light needs a vector of non-zero length, since it is divided by that length.
        const float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
        Dir d{l.x / len, l.y / len, l.z / len, 0, 0, 0};
        // The half vector between the light and a viewer straight above, at (0, 0, 1), for the
        // highlights.
        const float hl = std::sqrt(d.x * d.x + d.y * d.y + (d.z + 1) * (d.z + 1));
        d.hx = d.x / hl;
        d.hy = d.y / hl;
        d.hz = (d.z + 1) / hl;
        dirs.push_back(d);
    }
    // Shadow of the first light: march towards it over the height field and
    // see whether the ground rises above the ray.
    Field lit(w, h, 1.0f);
    if (look.shadowReach > 0 && !dirs.empty()) {
        const Dir& d = dirs[0];
        const float flat = std::sqrt(d.x * d.x + d.y * d.y);
        // A light from straight overhead gives no direction to march in, so everything stays lit.
        if (flat > 1e-3f) {
            // rise is the climb per pixel travelled sideways: a light at (0.6, 0, 0.8) climbs
            // about 1.33.
            const float sx = d.x / flat, sy = d.y / flat, rise = d.z / flat;
            const int steps = 32;
            const float stride = look.shadowReach / steps;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const float h0 = height.At(x, y);
                    float open = 1.0f;
                    for (int s = 1; s <= steps; ++s) {
                        const float t = s * stride;
                        // Positive where the ray clears the ground. Before distance is added, zero
                        // clearance counts as half open, and half the softness above or below as
                        // fully open or shut.
                        const float above = h0 + t * rise - height.Sample(x + 0.5f + sx * t, y + 0.5f + sy * t);
                        // Far blockers shade less, so the shadow fades out
                        // before the end of the search instead of ending in a line.
                        open = std::min(open, Clamp01(0.5f + above / look.shadowSoftness) + t / look.shadowReach);
                        // open can only fall, so a blocked pixel needs no further steps.
                        if (open <= 0) break;
                    }
                    lit.At(x, y) = open;
                }
            }
        }
    }
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color& a = albedo.At(x, y);
            const float gx = (height.AtClamped(x + 1, y) - height.AtClamped(x - 1, y)) * 0.5f;
            const float gy = (height.AtClamped(x, y + 1) - height.AtClamped(x, y - 1)) * 0.5f;
            const float nl = std::sqrt(gx * gx + gy * gy + 1);
            // The normal is (-gx, -gy, 1) scaled to length 1, so flat ground faces straight up.
            const float nx = -gx / nl, ny = -gy / nl, nz = 1 / nl;
            // Ground lower than its blurred surroundings counts as a hollow; higher ground gives 0
            // and isn't dimmed.
            const float cavity = std::max(0.0f, around.At(x, y) - height.At(x, y));
            const float ao = std::exp(-cavity * look.occlusion);
            float r = look.ambient.r, g = look.ambient.g, b = look.ambient.b;
            float sr = 0, sg = 0, sb = 0;
            const float gloss = shine ? shine->At(x, y) : 0.0f;
            for (std::size_t i = 0; i < dirs.size(); ++i) {
                // dirs was filled in the order of look.lights, so one index fits both.
                const ReliefLight& l = look.lights[i];
                const Dir& d = dirs[i];
                const float lambert = nx * d.x + ny * d.y + nz * d.z;
                const float shadow = i == 0 ? lit.At(x, y) : 1.0f;
                // wrap carries light past the edge of shade: at 0.5, a surface side-on to the
                // light (lambert 0) still gets a third.
                const float diffuse = std::max(0.0f, (lambert + l.wrap) / (1 + l.wrap)) * shadow;
                r += diffuse * l.colour.r;
                g += diffuse * l.colour.g;
                b += diffuse * l.colour.b;
                if (l.specular > 0 && gloss > 0 && lambert > 0) {
                    const float s = std::pow(std::max(0.0f, nx * d.hx + ny * d.hy + nz * d.hz), look.shininess) *
                                    l.specular * gloss * shadow;
                    sr += s * l.colour.r;
                    sg += s * l.colour.g;
                    sb += s * l.colour.b;
                }
            }
            // Highlights skip the albedo, so dark surfaces can shine too, while hollows dim both
            // parts.
            out.At(x, y) = {Clamp01(a.r * r * ao + sr * ao), Clamp01(a.g * g * ao + sg * ao),
                            Clamp01(a.b * b * ao + sb * ao), a.a};
        }
    }
    return out;
}

void Tint(Image& image, const Field& mask, const Color& colour, float strength) {
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            // Held to 1 so that a strong mask stops at the tint colour instead of passing it.
            const float k = Clamp01(mask.At(x, y) * strength * colour.a);
            if (k <= 0) continue;
            Color& c = image.At(x, y);
            c.r += (colour.r - c.r) * k;
            c.g += (colour.g - c.g) * k;
            c.b += (colour.b - c.b) * k;
        }
    }
}

void Glow(Image& image, const Field& mask, const Color& colour, float strength) {
    const float peak = std::max(colour.r, std::max(colour.g, colour.b));
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const float k = mask.At(x, y) * strength;
            if (k <= 0) continue;
            Color& c = image.At(x, y);
            // Light is added to colour multiplied by alpha, so it shows on transparent pixels too.
            const float pr = c.r * c.a + colour.r * k, pg = c.g * c.a + colour.g * k, pb = c.b * c.a + colour.b * k;
            // Alpha grows with the glow's brightest channel: on an empty pixel, colour (1, 0.5, 0)
            // with k 0.4 gives that same colour at alpha 0.4.
            const float alpha = std::max(c.a, std::min(1.0f, c.a + k * peak));
            // A black glow on an empty pixel leaves alpha at 0, which can't be divided by.
            if (alpha <= 0) continue;
            c = {Clamp01(pr / alpha), Clamp01(pg / alpha), Clamp01(pb / alpha), alpha};
        }
    }
}
