#pragma once
// The lie of the graveyard's land, shared by the background and the cloud
// mask: the canvas a picture is painted on, the skylines, and the scenery
// that only the wide picture's sides show.
#include <cairo.h>

#include <vector>

#include "GraveyardArt.h"

namespace graveyardart {

constexpr int kLayoutWidth = 1024, kLayoutHeight = 768;

// The canvas being painted: the 4:3 picture, or the wide one with the
// layout standing in its middle. Every step works in layout x, so the
// middle of the wide picture comes out exactly as the 4:3 picture.
struct Frame {
    int width;
    int offset;  // canvas x of layout x 0
    int Left() const { return -offset; }
    int Right() const { return width - offset; }
    bool ShowsSides() const { return offset > 0; }
};

// Coverage of a drawing made in layout coordinates.
Image Cover(const Frame& frame, const Drawing& draw);
// Lays colour(layout x, y) wherever the canvas-sized mask covers.
void LayAt(Image& bg, const Frame& frame, const Image& mask, const PixelColour& colour, float opacity = 1.0f);

// The far hills' skyline, chapel and all.
float FarRidge(float x);
// How far the hills beyond the 4:3 frame rise above the far ridge; exactly
// 0 within the frame and near it, so the 4:3 skyline keeps its points.
float SideHills(float x);

// Gravestones of the crest and the slope: shape kinds 0 rounded slab, 1
// cross, 2 obelisk, 3 peaked slab, 4 broken slab.
struct Stone {
    int kind;
    float x, base, height, tilt;
};
void AppendStone(cairo_t* cr, int kind, float x, float base, float height, float tilt);

// The sides' own stones, on the crest and down the slope.
extern const std::vector<Stone> kSideCrestStones;
extern const std::vector<Stone> kSideSlopeStones;
// Bare trees on the far ridge and in the tree line beyond the frame.
void AppendSideRidgeTrees(cairo_t* cr);
void AppendSideWoods(cairo_t* cr, float (*treeLine)(float));
// What the sides show on the far hills: the ruin and the gibbet.
void AppendSideLandmarks(cairo_t* cr);
// The big tree at the far left and the iron fence going on to the right,
// dark and lit like the crest's dead tree.
void AppendSideWood(cairo_t* cr, float (*crest)(float));
// What stands against the sky beyond the frame: the clouds pass behind it.
void AppendSideSkyline(cairo_t* cr);
// Grass along the bottom of the sides, where the bulbs come up too.
void AppendSideGrass(cairo_t* cr);
// A blade of grass standing at (x, ground).
void AppendBlade(cairo_t* cr, float x, float ground, float height, float lean, float width);
// The tomb on the right of the crest and the open grave on the left slope.
void PaintSideTombs(Image& bg, const Frame& frame, float (*crest)(float));
// The graves without stones on the right slope.
void PaintPaupersGraves(Image& bg, const Frame& frame);
// The earth the old tree stands in, where it runs out of the frame.
void PaintTreeFoot(Image& bg, const Frame& frame);

}  // namespace graveyardart
