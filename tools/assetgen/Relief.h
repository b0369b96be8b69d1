#pragma once
// Sculpted pictures: shapes become height fields, and the height fields are
// lit like clay under the moon. The visitors and the big bat are painted this
// way so that they read as solid creatures rather than flat silhouettes.
#include <cairo.h>

#include <functional>
#include <vector>

#include "Image.h"
#include "PaintKit.h"

// One float per pixel: heights, masks, coverage.
class Field {
public:
    Field() = default;
    Field(int width, int height, float fill = 0.0f);

    int Width() const { return width; }
    int Height() const { return height; }
    float& At(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }
    float At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
    float AtClamped(int x, int y) const;
    // Bilinear, clamped to the edges.
    float Sample(float x, float y) const;
    // Three box passes, a close stand-in for a Gaussian of this radius.
    void Blur(float radius);
    Field& Add(const Field& other, float scale = 1.0f);
    // Per pixel maximum of this and other x scale.
    Field& Max(const Field& other, float scale = 1.0f);
    // Per pixel product with other.
    Field& Multiply(const Field& other);
    void Scale(float k);
    std::vector<float>& Values() { return values; }
    const std::vector<float>& Values() const { return values; }

private:
    int width = 0;
    int height = 0;
    std::vector<float> values;
};

Field Blurred(Field field, float radius);

// A light seen from the picture: x to the right, y downwards, z towards the
// viewer. wrap > 0 lets the light creep round the terminator, like skin.
struct ReliefLight {
    float x, y, z;
    Color colour;
    float wrap = 0.0f;
    float specular = 0.0f;  // strength of the highlight this light makes
};

struct ReliefLook {
    std::vector<ReliefLight> lights;
    Color ambient{0.05f, 0.05f, 0.07f, 1.0f};
    float occlusion = 0.04f;       // how strongly cavities darken
    float occlusionRadius = 24.0f; // pixels: the size of a cavity
    float shininess = 30.0f;
    // The first light casts shadows across the relief: how far (pixels) to
    // look towards it, and how soft the shadow's edge is (height units).
    float shadowReach = 0.0f;
    float shadowSoftness = 8.0f;
};

// Lights the albedo (straight RGBA; alpha passes through) over the height
// field. shine (0..1 per pixel, optional) scales the highlights.
Image LightRelief(const Field& height, const Image& albedo, const Field* shine, const ReliefLook& look);

// Paints colour into the picture where the mask is set (alpha untouched).
void Tint(Image& image, const Field& mask, const Color& colour, float strength = 1.0f);
// Adds light (additive glow) where the mask is set; alpha rises to hold it.
void Glow(Image& image, const Field& mask, const Color& colour, float strength = 1.0f);
