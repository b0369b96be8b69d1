#pragma once
// Vector painting with anti-aliased edges, on top of the Cairo library:
// paths, gradients and the icon silhouettes, painted into an Image.
#include <cairo.h>

#include <string>

#include "Image.h"

class Painter {
public:
    Painter(int width, int height);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    cairo_t* Context() { return cr; }
    void SetColor(const Color& color);
    // Appends an SVG path ("M10 20c...z") to the current path.
    void AppendSvgPath(const std::string& data);
    // Appends a named icon silhouette, fitted into the box (x, y, w, h),
    // optionally mirrored left to right.
    void AppendIcon(const std::string& name, double x, double y, double w, double h, bool mirror = false);
    // The painting as straight-alpha floats.
    Image ToImage() const;
    // Starts from an existing picture.
    void FromImage(const Image& image);

private:
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

// The same, into any cairo context (a coverage drawing, say).
void AppendSvgPath(cairo_t* cr, const std::string& data);
void AppendIcon(cairo_t* cr, const std::string& name, double x, double y, double w, double h, bool mirror = false);

// The icon table, read once from data/game-icons.tsv.
const std::string& IconPath(const std::string& name);
void SetIconFile(const std::string& path);
