/*
 * Turns cairo drawings into per-pixel coverage and lays colour through it. Rasterise draws on a
 * temporary alpha-only surface and passes its rows to a callback; the coverage functions store
 * those rows, while Shade blends from them straight into the target. Lay takes a ready-made mask
 * instead, and both blend through Over. The outline helpers only extend the context's current path
 * and leave filling or stroking to the caller.
 */
#include "PaintKit.h"

#include <cmath>

#include "Relief.h"

namespace {

// Rasterises the drawing into one coverage byte per pixel and hands each
// row to the reader.
template <class Reader>
void Rasterise(int width, int height, const Drawing& draw, Reader read) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    draw(cr);
    cairo_destroy(cr);
    // Cairo may hold drawing back, so it is flushed before the bytes are read directly.
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows can be padded, so each one is found by the stride and not by the width.
    for (int y = 0; y < height; ++y) read(y, data + static_cast<std::size_t>(y) * stride);
    // The row pointers die with the surface, so a reader must copy what it wants to keep.
    cairo_surface_destroy(surface);
}

}  // namespace

Image CoverageImage(int width, int height, const Drawing& draw) {
    Image image(width, height);
    Rasterise(width, height, draw, [&](int y, const unsigned char* row) {
        for (int x = 0; x < width; ++x)
            if (row[x] > 0) image.At(x, y) = {1, 1, 1, row[x] / 255.0f};
    });
    return image;
}

Image PathCoverage(int width, int height, const Drawing& path) {
    return CoverageImage(width, height, [&](cairo_t* cr) {
        path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    });
}

Field CoverageField(int width, int height, const Drawing& draw) {
    Field field(width, height);
    Rasterise(width, height, draw, [&](int y, const unsigned char* row) {
        for (int x = 0; x < width; ++x) field.At(x, y) = row[x] / 255.0f;
    });
    return field;
}

void Lay(Image& target, const Image& mask, const PixelColour& colour, float opacity) {
    for (int y = 0; y < std::min(target.Height(), mask.Height()); ++y) {
        for (int x = 0; x < std::min(target.Width(), mask.Width()); ++x) {
            const float m = mask.At(x, y).a * opacity;
            if (m <= 0) continue;
            const Color c = colour(x, y);
            Over(target.At(x, y), c, Clamp01(c.a * m));
        }
    }
}

void Shade(Image& target, const Drawing& path, const Shader& shader, float opacity) {
    // Set while Rasterise runs the drawing, which happens before the first row reaches the reader.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Rasterise(target.Width(), target.Height(), [&](cairo_t* cr) {
        path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Measured before the fill, because cairo_fill clears the path. The extents are in user
        // space, so path must leave the transform as it found it for the box to match the pixels.
        cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        cairo_fill(cr);
    }, [&](int y, const unsigned char* row) {
        // One pixel of slack round the box for the anti-aliased rim.
        if (y < std::floor(y0) - 1 || y >= std::ceil(y1) + 1) return;
        const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        const int right = std::min(target.Width(), static_cast<int>(std::ceil(x1)) + 1);
        for (int x = left; x < right; ++x) {
            const float m = row[x] / 255.0f * opacity;
            if (m <= 0) continue;
            const Color c = shader(x + 0.5f, y + 0.5f);
            Over(target.At(x, y), c, Clamp01(c.a * m));
        }
    });
}

void AppendPolyline(cairo_t* cr, const Pt* points, std::size_t count) {
    if (count == 0) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < count; ++i) cairo_line_to(cr, points[i].x, points[i].y);
}

void AppendPolygon(cairo_t* cr, const Pt* points, std::size_t count) {
    if (count == 0) return;
    AppendPolyline(cr, points, count);
    cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    // Without this, cairo_arc would join the current point to the ellipse with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The path survives the restore but the scale does not, so a later stroke keeps an even width.
    cairo_restore(cr);
}
