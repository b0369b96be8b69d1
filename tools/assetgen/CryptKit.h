#pragma once
// Painting helpers for the crypt scene. Every layer of the scene is painted in
// canvas coordinates (the 1024 x 768 layout the scene draws on), whatever the
// size of its texture, so a window in the background and its lit pane in a
// sprite line up by construction.
#include <functional>

#include "Image.h"
#include "Noise.h"
#include "PaintKit.h"
#include "Painter.h"

namespace cryptart {

// A texture of w x h pixels that the scene stretches over a canvas rectangle.
struct Frame {
    int w = 0, h = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    float Sx() const { return w / (right - left); }
    float Sy() const { return h / (bottom - top); }
    // Canvas position of a texture pixel's centre.
    float Cx(int x) const { return left + (x + 0.5f) / Sx(); }
    float Cy(int y) const { return top + (y + 0.5f) / Sy(); }
};

using PathFn = std::function<void(cairo_t*)>;

// Makes the painter's user space canvas pixels for this frame.
void UseCanvasSpace(Painter& painter, const Frame& frame);
void UseCanvasSpace(cairo_t* cr, const Frame& frame);
// Paints with the callback (in canvas coordinates) and returns the result.
Image PaintVector(const Frame& frame, const PathFn& draw);
// Coverage of whatever the callback fills or strokes, as white with alpha.
Image Coverage(const Frame& frame, const PathFn& draw);

// Moonlight as seen by one object: a direction towards the light in screen
// space (x right, y down, z towards the viewer), its colour and the ambient
// sky colour that fills the shadows.
struct Light {
    float x = -0.5f, y = -0.6f, z = 0.6f;
    Color color = {0.62f, 0.68f, 0.92f, 1};
    Color ambient = {0.10f, 0.10f, 0.20f, 1};
};

struct Stone {
    Color albedo = {0.55f, 0.56f, 0.62f, 1};
    float lit = 1.0f;        // how much of the moonlight reaches this face
    float bevel = 2.5f;      // canvas pixels of rounded edge
    float grain = 0.35f;     // contrast of the surface texture
    float grime = 0.0f;      // dark, mossy weathering, heavier from grimeTop down to grimeBottom
    float grimeTop = 0, grimeBottom = 768;
    float cracks = 0.0f;     // strength of hairline cracks
    float haze = 0.0f;       // distance: mixed towards the haze colour
    Color hazeColor = {0.16f, 0.17f, 0.30f, 1};
    int seed = 1;
};

// Shades a stone surface with the coverage as its shape (rounded edges that
// catch the light, weathered texture) and draws it over the target.
void PaintStone(Image& target, const Frame& frame, const Image& coverage, const Stone& stone, const Light& light);
void PaintStone(Image& target, const Frame& frame, const PathFn& shape, const Stone& stone, const Light& light);

// A tapered, gnarled branch and its offspring, stroked with the current colour.
void PaintBranches(cairo_t* cr, Random& random, double x, double y, double angle, double length, double width,
                   int depth);

// Blades of grass along a line, dark with moonlit tips.
void PaintGrass(Image& target, const Frame& f, int seed, float x0, float x1, const std::function<float(float)>& base,
                float height, int count, float fadeLeft = 0, float fadeRight = 0);
// A dark soft patch: cast shadows and hollows.
void PaintShadow(Image& target, const Frame& f, float cx, float cy, float rx, float ry, float strength);
// A soft-edged band of earth under something, fading out at its rim.
void PaintEarth(Image& target, const Frame& f, float cx, float cy, float rx, float ry, int seed);
// Lettering cut into stone: a dark groove whose far wall catches the light.
void Engrave(Image& target, const Frame& f, const PathFn& strokes, const Light& light, float depth = 0.75f);
// Fog drifting through the lower part of a layer: lightens and thins it.
void FogFeet(Image& target, const Frame& f, float fogTop, float fogBottom, float strength, int seed);

// A pointed arch from (left, spring) to (right, spring) rising to apexY,
// appended as an open path from the left springing to the right one.
void AppendPointedArch(cairo_t* cr, double left, double right, double spring, double apexY);

// Gravestone outlines, standing on y = bottom.
void AppendRoundedStone(cairo_t* cr, double left, double right, double top, double bottom);
void AppendShoulderedStone(cairo_t* cr, double left, double right, double top, double bottom);
void AppendGothicStone(cairo_t* cr, double left, double right, double top, double bottom);
void AppendLatinCross(cairo_t* cr, double x, double top, double bottom, double thick);

}  // namespace cryptart
