#pragma once
// The graveyard scene (archive folder Scene01): a hill of graves under a low
// moon on the left, fog in the hollow, and an old tree crouching over the
// bottom right. The moon lights everything from the upper left.
#include <cairo.h>

#include <functional>
#include <vector>

#include "Image.h"
#include "Noise.h"
#include "PaintKit.h"
#include "Painter.h"

namespace graveyardart {

// Where the moon sits on the 1024 x 768 canvas, and the direction its light
// comes from as seen in the picture (x right, y down, pointing at the moon).
constexpr float kMoonX = 206, kMoonY = 138, kMoonRadius = 44;
constexpr float kLightX = -0.78f, kLightY = -0.62f;

// How a silhouette's edge faces the moon: for each pixel, -1 (turned away)
// to +1 (facing the light), strongest near the outline; and how deep inside
// the shape the pixel lies (0 at the outline, 1 deep inside).
struct Relief {
    int width = 0;
    std::vector<float> facing;
    std::vector<float> depth;
    float Facing(int x, int y) const { return facing[static_cast<std::size_t>(y) * width + x]; }
    float Depth(int x, int y) const { return depth[static_cast<std::size_t>(y) * width + x]; }
};
Relief MakeRelief(const Image& mask, float radius);

// A branch as a chain of discs, thick at the root.
struct Knot {
    float x, y, w;  // centre and half width
};
using Limb = std::vector<Knot>;

struct TreeStyle {
    float gnarl = 0.22f;      // how much a limb wanders per step
    float taper = 0.55f;      // width at a limb's end over its start
    float rise = 0.04f;       // how strongly limbs turn upwards
    float minWidth = 0.5f;    // limbs thinner than this are not grown
    float left = 0, top = 0, right = 1e9f, bottom = 1e9f;  // limbs stay inside
};
// Grows a limb and, depth levels deep, its side branches.
void GrowLimb(Random& random, std::vector<Limb>& out, float x, float y, float angle, float length, float width,
              int depth, const TreeStyle& style);
void AppendLimb(cairo_t* cr, const Limb& limb);

// The graveyard's outlines are float points; this keeps a braced list of
// them from meeting the double outlines of the other scenes.
inline void SmoothPath(cairo_t* cr, const std::vector<std::pair<float, float>>& points, bool closed) {
    ::SmoothPath(cr, points, closed);
}

// Draws the picture scaled down from a supersampled painting.
Image Downsampled(const Image& big, int width, int height);

Image PaintBackground();
Image PaintClouds();
Image PaintCloudMask();
// The same place seen wider, kWideCanvasWidth across, the 4:3 pictures
// standing unchanged in the middle.
Image PaintWideBackground();
Image PaintWideCloudMask();
Image PaintFog();
Image PaintGrave();
Image PaintOldTree();
Image PaintApparition();
Image PaintWalker(int frame);
Image PaintBulb();
Image PaintSpark();

}  // namespace graveyardart
