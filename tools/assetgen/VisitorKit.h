#pragma once
// Tools shared by the visitor paintings (768 x 768): shapes from outlines,
// heights from shapes, skin noise, and the moonlit look they share.
#include <array>
#include <utility>
#include <vector>

#include "CommonArt.h"
#include "Relief.h"

using Points = std::vector<std::pair<double, double>>;
constexpr int N = kVisitorSize;

// Fractal noise over the whole picture. Smooth noise is evaluated on a coarse
// grid and interpolated: the pictures are large and the grain is not.
Field NoiseField(float scaleX, float scaleY, int octaves, int seed);
// Mirrors points given for the left half across the vertical centre line.
Points Mirrored(const Points& left);
// A closed outline from the left half: down the left side, back up the right.
Points Symmetric(const Points& leftTopToBottom);
Field Shape(const Points& points, bool closed = true, double strokeWidth = 0);
Field Ellipses(const std::vector<std::array<double, 5>>& list);
// Height from a mask: a broad dome plus a tighter edge, so forms are round in
// the middle and still crisp at their outline.
Field Dome(const Field& mask, float height, float broad, float edge);
// Wandering cracks for bone and porcelain.
Field Cracks(int seed, int count, double cx, double cy, double reach, double width);
Image Filled(const Field& alpha, const Color& base);
// Mottles the albedo with two colours by low-frequency noise.
void Mottle(Image& image, const Color& dark, const Color& light, float scale, float amount, int seed);
void AddGrain(Field& height, float amount, float scale, int seed);
// The moon is up to the left: colour falls off towards the lower right, where
// the creature sinks into the night.
void Shadowed(Image& image, double lightX, double lightY, double reach);
ReliefLook MoonLook(Color under = {0.12f, 0.26f, 0.18f, 1});
// A soft dark smoke behind the creature: it separates the figure from the
// night behind it and gives the edge a trailing, ghostly look.
Image Aura(const Field& alpha, float radius, float strength, int seed);
void GlowingEyes(Image& image, double lx, double ly, double rx, double ry, double size, const Color& core,
                 const Color& halo);
Field Both(const Points& left);
Field Strokes(const std::vector<Points>& lines, double width);
// Tapering strokes (hair, veins): each line is drawn in short pieces that
// thin towards its end.
Field Tapered(const std::vector<Points>& lines, double width);
// The picture is stretched to a square on screen: nothing may touch its
// edges, or the square's border would show as a cut.
void FadeEdges(Image& image, float margin);
Image Finish(const Image& aura, const Image& creature);
