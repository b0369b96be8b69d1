#pragma once
// The few primitives every scene's art is painted with: the coverage of a
// cairo drawing, straight-alpha "over", and outlines given as point data.
// Each picture's bytes depend on the exact float arithmetic here, so a change
// to any of these shows up in resource.dat.
#include <cairo.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Image.h"

class Field;

using Drawing = std::function<void(cairo_t*)>;

// Coverage of whatever the drawing fills or strokes. The drawing starts with
// an opaque white source, so fills and strokes need no colour of their own.
// As a picture: white where anything is covered, alpha the coverage, and
// transparent black where nothing is.
Image CoverageImage(int width, int height, const Drawing& draw);
// Coverage of the path the drawing appends, filled by the non-zero rule.
Image PathCoverage(int width, int height, const Drawing& path);
// The same coverage as one float per pixel, 0..1.
Field CoverageField(int width, int height, const Drawing& draw);

// Straight-alpha "over": lays the colour s onto d with weight a (s's own
// alpha already folded in). Where neither leaves anything (a and d.a both 0)
// d is left as it was and false returned.
inline bool Over(Color& d, const Color& s, float a) {
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) return false;
    d.r = (s.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (s.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (s.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
    return true;
}

// Lays colour(x, y) over the target wherever the mask covers it: weight is
// the mask's alpha times opacity times the colour's alpha, held to 0..1.
using PixelColour = std::function<Color(int x, int y)>;
void Lay(Image& target, const Image& mask, const PixelColour& colour, float opacity = 1.0f);

// Fills the drawing's path over the target with shader(x, y) at each pixel
// centre, visiting only the path's box: many small shapes on a big canvas.
using Shader = std::function<Color(float x, float y)>;
void Shade(Image& target, const Drawing& path, const Shader& shader, float opacity = 1.0f);

// Outlines as data.
struct Pt {
    double x, y;
};
// A closed polygon through the points, as a new sub-path.
void AppendPolygon(cairo_t* cr, const Pt* points, std::size_t count);
inline void AppendPolygon(cairo_t* cr, std::initializer_list<Pt> points) {
    AppendPolygon(cr, points.begin(), points.size());
}
template <std::size_t N>
void AppendPolygon(cairo_t* cr, const Pt (&points)[N]) {
    AppendPolygon(cr, points, N);
}
// An open line through the points, as a new sub-path.
void AppendPolyline(cairo_t* cr, const Pt* points, std::size_t count);
inline void AppendPolyline(cairo_t* cr, std::initializer_list<Pt> points) {
    AppendPolyline(cr, points.begin(), points.size());
}
template <std::size_t N>
void AppendPolyline(cairo_t* cr, const Pt (&points)[N]) {
    AppendPolyline(cr, points, N);
}

// A smooth curve through the points (Catmull-Rom turned into Bezier
// segments), closed or open. The control points are worked out in the
// points' own precision: float outlines and double outlines each keep the
// curves they were drawn with.
template <class T>
void SmoothPath(cairo_t* cr, const std::vector<std::pair<T, T>>& p, bool closed = true) {
    const long n = static_cast<long>(p.size());
    if (n < 2) return;
    auto at = [&](long i) {
        if (closed) return p[static_cast<std::size_t>((i % n + n) % n)];
        return p[static_cast<std::size_t>(i < 0 ? 0 : i > n - 1 ? n - 1 : i)];
    };
    cairo_move_to(cr, p[0].first, p[0].second);
    const long segments = closed ? n : n - 1;
    for (long i = 0; i < segments; ++i) {
        const auto p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        const T c1x = p1.first + (p2.first - p0.first) / 6, c1y = p1.second + (p2.second - p0.second) / 6;
        const T c2x = p2.first - (p3.first - p1.first) / 6, c2y = p2.second - (p3.second - p1.second) / 6;
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, p2.first, p2.second);
    }
    if (closed) cairo_close_path(cr);
}
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0.0);
