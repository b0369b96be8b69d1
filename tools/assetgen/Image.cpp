/*
 * Does the pixel work on float pictures: sampling, compositing, blurring, resizing and packing
 * into bytes. Drawing and blurring change the picture in place, while resizing and packing return
 * new data. Colours are stored straight, so Blur and the shrinking path of Resized weight them by
 * alpha while summing and divide that weight out again. The bilinear samplers mix straight values,
 * so there even a transparent pixel's colour counts. BleedColor supplies that colour and belongs
 * after shrinking, which leaves fully transparent pixels black.
 */
#include "Image.h"

#include <limits>

#include "PaintKit.h"

Image::Image(int w, int h, Color fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

namespace {
// a and b are the upper pair, c and d the lower; fx blends within each pair, fy between the two
// results.
Color Lerp4(const Color& a, const Color& b, const Color& c, const Color& d, float fx, float fy) {
    return Mix(Mix(a, b, fx), Mix(c, d, fx), fy);
}
int Wrap(int v, int n) {
    // The remainder takes the sign of v, so -1 with n = 8 gives -1 here and needs n added to
    // become 7.
    int r = v % n;
    return r < 0 ? r + n : r;
}
}  // namespace

Color Image::SampleWrap(float x, float y) const {
    // Pixel centres lie at half coordinates: x = 0.5 hits column 0 exactly, while x = 0 blends the
    // last and first columns equally.
    const float fx = std::floor(x - 0.5f), fy = std::floor(y - 0.5f);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = x - 0.5f - fx, ty = y - 0.5f - fy;
    return Lerp4(At(Wrap(x0, width), Wrap(y0, height)), At(Wrap(x0 + 1, width), Wrap(y0, height)),
                 At(Wrap(x0, width), Wrap(y0 + 1, height)), At(Wrap(x0 + 1, width), Wrap(y0 + 1, height)), tx, ty);
}

Color Image::SampleClamp(float x, float y) const {
    const float fx = std::floor(x - 0.5f), fy = std::floor(y - 0.5f);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = x - 0.5f - fx, ty = y - 0.5f - fy;
    // Both neighbours are clamped separately, so past an edge they become the same pixel and the
    // blend returns the edge colour.
    auto cx = [&](int v) { return std::min(width - 1, std::max(0, v)); };
    auto cy = [&](int v) { return std::min(height - 1, std::max(0, v)); };
    return Lerp4(At(cx(x0), cy(y0)), At(cx(x0 + 1), cy(y0)), At(cx(x0), cy(y0 + 1)), At(cx(x0 + 1), cy(y0 + 1)), tx,
                 ty);
}

void Image::DrawOver(const Image& source, int ox, int oy, float opacity) {
    for (int y = 0; y < source.height; ++y) {
        const int ty = oy + y;
        // Offsets may be negative or run past the far side; with oy = -3 the first three source
        // rows are skipped.
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < source.width; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= width) continue;
            const Color& s = source.At(x, y);
            Color& d = At(tx, ty);
            // Where nothing is left, leave no colour behind either.
            if (!Over(d, s, s.a * opacity)) d = {0, 0, 0, 0};
        }
    }
}

void Image::DrawAdd(const Image& source, int ox, int oy, float opacity) {
    for (int y = 0; y < source.height; ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < source.width; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= width) continue;
            const Color& s = source.At(x, y);
            Color& d = At(tx, ty);
            // The target's alpha is left as it was, so light added to a fully transparent pixel
            // does not make it visible.
            const float w = s.a * opacity;
            d.r = Clamp01(d.r + s.r * w);
            d.g = Clamp01(d.g + s.g * w);
            d.b = Clamp01(d.b + s.b * w);
        }
    }
}

void Image::Fill(const Color& color) { std::fill(pixels.begin(), pixels.end(), color); }

void Image::Blur(float radius, bool wrap) {
    if (radius <= 0 || width == 0 || height == 0) return;
    // Three box passes approximate a Gaussian of this radius.
    const int box = std::max(1, static_cast<int>(std::lround(radius * 0.8f)));
    std::vector<Color> line;
    // Blurs count lines of the given length; get returns a reference to a pixel, used both to read
    // the line and to write the result back.
    auto pass = [&](int count, int length, auto get) {
        line.resize(static_cast<std::size_t>(length));
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j) line[j] = get(i, j);
            // Premultiply so transparent pixels do not darken their neighbours.
            for (Color& c : line) c = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
            std::vector<Color> out(static_cast<std::size_t>(length));
            // The window spans 2 * box + 1 pixels: radius 10 gives box 8 and 17 samples. Indices
            // outside the line are wrapped or clamped, so the divisor stays the same at the edges.
            const float norm = 1.0f / (2 * box + 1);
            for (int j = 0; j < length; ++j) {
                Color sum{0, 0, 0, 0};
                for (int k = -box; k <= box; ++k) {
                    int idx = j + k;
                    idx = wrap ? Wrap(idx, length) : std::min(length - 1, std::max(0, idx));
                    const Color& c = line[idx];
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
                out[j] = {sum.r * norm, sum.g * norm, sum.b * norm, sum.a * norm};
            }
            for (int j = 0; j < length; ++j) {
                Color c = out[j];
                // Back to straight colour; the threshold avoids dividing by an alpha near zero.
                if (c.a > 1e-6f) c = {c.r / c.a, c.g / c.a, c.b / c.a, c.a};
                get(i, j) = c;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int row, int col) -> Color& { return At(col, row); });
        pass(width, height, [&](int col, int row) -> Color& { return At(col, row); });
    }
}

void Image::BleedColor() {
    // Repeatedly spread colour from pixels that have some into those that
    // have none; a few dozen rounds cover every edge a filter can reach.
    std::vector<char> known(pixels.size());
    // The threshold lies just above 1/255, so pixels that would round to alpha 0 or 1 in eight
    // bits count as having no colour of their own.
    for (std::size_t i = 0; i < pixels.size(); ++i) known[i] = pixels[i].a > 0.004f;
    for (int round = 0; round < 24; ++round) {
        // New pixels are marked in a copy, so each round reads only colours known before it and
        // spreads by one pixel in every direction, regardless of scan order. After 24 rounds,
        // pixels farther away keep what they had.
        std::vector<char> next = known;
        bool changed = false;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                if (known[i]) continue;
                float r = 0, g = 0, b = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const std::size_t j = static_cast<std::size_t>(ny) * width + nx;
                        if (!known[j]) continue;
                        r += pixels[j].r;
                        g += pixels[j].g;
                        b += pixels[j].b;
                        ++n;
                    }
                }
                if (n == 0) continue;
                // Only the colour is replaced; alpha stays, so the picture's visible shape does
                // not change.
                pixels[i].r = r / n;
                pixels[i].g = g / n;
                pixels[i].b = b / n;
                next[i] = 1;
                changed = true;
            }
        }
        known.swap(next);
        if (!changed) break;
    }
}

Image Image::Resized(int newWidth, int newHeight) const {
    Image out(newWidth, newHeight);
    const float sx = static_cast<float>(width) / newWidth, sy = static_cast<float>(height) / newHeight;
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            // Shrinking on either axis sends both through the box filter below.
            if (sx <= 1.0f && sy <= 1.0f) {
                out.At(x, y) = SampleClamp((x + 0.5f) * sx, (y + 0.5f) * sy);
                continue;
            }
            // Halving 512 to 256 makes sx 2, so column 3 averages source columns 6 and 7. The max
            // keeps at least one source pixel on an axis that grows while the other shrinks.
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            Color sum{0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < std::min(y1, height); ++yy) {
                for (int xx = x0; xx < std::min(x1, width); ++xx) {
                    const Color& c = At(xx, yy);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                    ++n;
                }
            }
            // Colour is divided by the summed alpha but alpha by the pixel count, so one opaque
            // red pixel among four gives pure red at alpha 0.25. With practically no alpha the
            // output keeps its transparent black.
            if (sum.a > 1e-6f) out.At(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n};
        }
    }
    return out;
}

namespace {
// Clamping comes first because a value above 255 would wrap round in the cast; 0.5 becomes 128.
std::uint8_t To8(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }
}  // namespace

std::vector<std::uint8_t> ToBgra8(const Image& image) {
    std::vector<std::uint8_t> out;
    out.reserve(image.Pixels().size() * 4);
    // Pixels go out row by row from the top, four bytes each, with no padding between rows.
    for (const Color& c : image.Pixels()) {
        out.push_back(To8(c.b));
        out.push_back(To8(c.g));
        out.push_back(To8(c.r));
        out.push_back(To8(c.a));
    }
    return out;
}

std::vector<std::uint8_t> ToRgb8(const Image& image) {
    std::vector<std::uint8_t> out;
    out.reserve(image.Pixels().size() * 3);
    // Alpha is dropped, not blended in, so transparent pixels show their stored colour.
    for (const Color& c : image.Pixels()) {
        out.push_back(To8(c.r));
        out.push_back(To8(c.g));
        out.push_back(To8(c.b));
    }
    return out;
}
