#pragma once
// A picture being painted: straight (not premultiplied) RGBA in floats, 0..1,
// row 0 at the top. Everything the generator paints passes through here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Color Mix(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Color Rgb(int hex, float alpha = 1.0f) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}
inline float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
inline float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = {0, 0, 0, 0});

    int Width() const { return width; }
    int Height() const { return height; }
    Color& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Color& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Bilinear sample with wrap-around, for tiling textures.
    Color SampleWrap(float x, float y) const;
    // Bilinear sample clamped to the edges.
    Color SampleClamp(float x, float y) const;

    // Source-over compositing of another picture at (x, y), scaled by opacity.
    void DrawOver(const Image& source, int x, int y, float opacity = 1.0f);
    // Adds the source's colour weighted by its alpha (light, glows).
    void DrawAdd(const Image& source, int x, int y, float opacity = 1.0f);
    void Fill(const Color& color);

    // Gaussian-like blur (three box passes), optionally wrapping at the edges.
    void Blur(float radius, bool wrap = false);
    // Gives fully transparent pixels the colour of their nearest visible
    // neighbours, so filtering at alpha edges never pulls in black.
    void BleedColor();
    // Resized copy (box filter when shrinking, bilinear when growing).
    Image Resized(int newWidth, int newHeight) const;

    std::vector<Color>& Pixels() { return pixels; }
    const std::vector<Color>& Pixels() const { return pixels; }

private:
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;
};

// 8-bit BGRA rows (as DDS and the painting library store them), alpha straight.
std::vector<std::uint8_t> ToBgra8(const Image& image);
std::vector<std::uint8_t> ToRgb8(const Image& image);
