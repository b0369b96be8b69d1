// Painting helpers of the witch's house and the shapes that several of its
// pictures must share exactly: the pumpkins' carved faces (painted into the
// room and used as the light mask) and the window (painted into the room and
// used as the cloud mask).
#include "Noise.h"
#include "Painter.h"
#include "WitchScene.h"

namespace witch {

void ShadeIn(Image& target, const RoomFrame& frame, const Drawing& path, const Shader& shader) {
    if (frame.left == 0) {
        Shade(target, path, shader);
        return;
    }
    const float shift = static_cast<float>(frame.left);
    Shade(target, [&](cairo_t* cr) {
        cairo_save(cr);
        ToLayout(cr, frame);
        path(cr);
        cairo_restore(cr);
    }, [&](float x, float y) { return shader(x + shift, y); });
}

Image PathCoverageIn(const RoomFrame& frame, const Drawing& path) {
    return PathCoverage(frame.width, kCanvasHeight, [&](cairo_t* cr) {
        cairo_save(cr);
        ToLayout(cr, frame);
        path(cr);
        cairo_restore(cr);
    });
}

void ToLayout(cairo_t* cr, const RoomFrame& frame) {
    if (frame.left != 0) cairo_translate(cr, -frame.left, 0);
}

Image Framed(const Image& layout, const RoomFrame& frame) {
    if (frame.left == 0 && frame.width == layout.Width()) return layout;
    Image framed(frame.width, layout.Height());
    for (int y = 0; y < layout.Height(); ++y)
        for (int x = 0; x < layout.Width(); ++x)
            if (frame.Contains(x)) framed.At(x - frame.left, y) = layout.At(x, y);
    return framed;
}

void PumpkinBodyPath(cairo_t* cr) {
    // Five overlapping lobes make the ribbed outline.
    const double lobes[5][4] = {{0.50, 0.59, 0.26, 0.38},
                                {0.33, 0.60, 0.22, 0.36},
                                {0.67, 0.60, 0.22, 0.36},
                                {0.20, 0.61, 0.17, 0.31},
                                {0.80, 0.61, 0.17, 0.31}};
    for (const auto& l : lobes) {
        cairo_save(cr);
        cairo_translate(cr, l[0], l[1]);
        cairo_scale(cr, l[2], l[3]);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 6.2831853);
        cairo_close_path(cr);
        cairo_restore(cr);
    }
}

void PumpkinFacePath(cairo_t* cr) {
    // Eyes: slanted triangles.
    AppendPolygon(cr, {{0.21, 0.53}, {0.42, 0.50}, {0.33, 0.35}});
    AppendPolygon(cr, {{0.79, 0.53}, {0.58, 0.50}, {0.67, 0.35}});
    // Nose.
    AppendPolygon(cr, {{0.45, 0.63}, {0.55, 0.63}, {0.50, 0.54}});
    // A jagged grin with two teeth left standing.
    cairo_move_to(cr, 0.17, 0.66);
    cairo_curve_to(cr, 0.30, 0.73, 0.70, 0.73, 0.83, 0.66);
    cairo_curve_to(cr, 0.78, 0.80, 0.66, 0.88, 0.50, 0.88);
    cairo_line_to(cr, 0.50, 0.88);
    cairo_curve_to(cr, 0.34, 0.88, 0.22, 0.80, 0.17, 0.66);
    cairo_close_path(cr);
}

namespace {
void PumpkinTeethPath(cairo_t* cr) {
    AppendPolygon(cr, {{0.35, 0.70}, {0.42, 0.715}, {0.385, 0.79}});
    AppendPolygon(cr, {{0.58, 0.715}, {0.65, 0.70}, {0.615, 0.80}});
}
}  // namespace

void PaintPumpkin(Image& target, float left, float top, float width, float height, float rightRise,
                  float carvingGlow) {
    cairo_matrix_t unitToCanvas;
    cairo_matrix_init(&unitToCanvas, width, -rightRise, 0, height, left, top);
    auto unit = [&](float x, float y) {
        const float u = (x - left) / width;
        return std::pair<float, float>{u, (y - top + u * rightRise) / height};
    };
    auto inUnit = [&](void (*path)(cairo_t*)) {
        return [=](cairo_t* cr) {
            cairo_save(cr);
            cairo_set_matrix(cr, &unitToCanvas);
            path(cr);
            cairo_restore(cr);
        };
    };
    // Stem.
    Shade(target,
          [&](cairo_t* cr) {
              cairo_save(cr);
              cairo_set_matrix(cr, &unitToCanvas);
              cairo_move_to(cr, 0.46, 0.26);
              cairo_curve_to(cr, 0.47, 0.17, 0.50, 0.10, 0.58, 0.06);
              cairo_line_to(cr, 0.62, 0.10);
              cairo_curve_to(cr, 0.57, 0.14, 0.56, 0.19, 0.56, 0.26);
              cairo_close_path(cr);
              cairo_restore(cr);
          },
          [&](float x, float y) {
              const auto [u, v] = unit(x, y);
              const float k = 0.55f + 0.45f * SmoothStep(0.62f, 0.46f, u) - 0.2f * v;
              return Color{0.20f * k, 0.16f * k, 0.06f * k, 1};
          });
    // Body: ribs darken toward their seams, the whole gourd is rounder at
    // the middle, and the carving's glow lights the skin around it.
    Shade(target, inUnit(PumpkinBodyPath), [&](float x, float y) {
        const auto [u, v] = unit(x, y);
        const float du = (u - 0.5f) / 0.47f, dv = (v - 0.6f) / 0.38f;
        const float round = Clamp01(1 - 0.55f * (du * du + dv * dv));
        const float rib = 0.5f + 0.5f * std::cos((u - 0.5f) * 6.2831853f * 2.6f / (0.55f + 0.45f * std::sqrt(std::max(0.0f, 1 - dv * dv))));
        const float grain = 0.9f + 0.1f * Fbm(x * 0.3f, y * 0.05f, 3, 91);
        const float k = (0.30f + 0.55f * round) * (0.72f + 0.28f * rib) * grain;
        // Warm inner light spilling from the carving.
        const float face = std::exp(-((u - 0.5f) * (u - 0.5f) * 10 + (v - 0.62f) * (v - 0.62f) * 14)) * carvingGlow;
        return Color{Clamp01(0.95f * k + 0.35f * face), Clamp01(0.42f * k + 0.20f * face), Clamp01(0.06f * k + 0.03f * face), 1};
    });
    // The carved holes show the lit inside of the shell.
    Shade(target, inUnit(PumpkinFacePath), [&](float x, float y) {
        const auto [u, v] = unit(x, y);
        const float flick = 0.85f + 0.15f * Fbm(u * 6, v * 6, 2, 93);
        const float g = carvingGlow * flick;
        return Color{Clamp01(0.35f + 0.65f * g), Clamp01(0.10f + 0.55f * g), Clamp01(0.02f + 0.18f * g), 1};
    });
    Shade(target, inUnit(PumpkinTeethPath), [&](float x, float y) {
        const auto [u, v] = unit(x, y);
        (void)u;
        const float k = 0.5f + 0.3f * v;
        return Color{0.80f * k, 0.38f * k, 0.06f * k, 1};
    });
}

// The window: a pointed arch in the left wall.
namespace {
constexpr double kWindowLeft = 52, kWindowRight = 168, kWindowSpring = 170, kWindowBottom = 322;
void ArchPath(cairo_t* cr, double inset) {
    const double l = kWindowLeft + inset, r = kWindowRight - inset, cx = (kWindowLeft + kWindowRight) / 2;
    const double top = 92 + inset * 1.3;
    cairo_move_to(cr, l, kWindowBottom - inset);
    cairo_line_to(cr, l, kWindowSpring);
    cairo_curve_to(cr, l, kWindowSpring - 40, cx - 20, top + 10, cx, top);
    cairo_curve_to(cr, cx + 20, top + 10, r, kWindowSpring - 40, r, kWindowSpring);
    cairo_line_to(cr, r, kWindowBottom - inset);
    cairo_close_path(cr);
}
}  // namespace

Image WindowGlassMask(const RoomFrame& frame) {
    // The inner arch minus a cross of stone mullions.
    const double cx = (kWindowLeft + kWindowRight) / 2;
    Image glass = PathCoverageIn(frame, [](cairo_t* cr) { ArchPath(cr, 9); });
    const Image stone = PathCoverageIn(frame, [cx](cairo_t* cr) {
        cairo_rectangle(cr, cx - 4, 0, 8, 400);
        cairo_rectangle(cr, 0, 226, 300, 7);
    });
    for (std::size_t i = 0; i < glass.Pixels().size(); ++i) glass.Pixels()[i].a *= 1 - stone.Pixels()[i].a;
    if (frame.Wide()) {
        const Image side = SideWindowGlass(frame);
        for (std::size_t i = 0; i < glass.Pixels().size(); ++i) {
            Color& g = glass.Pixels()[i];
            if (side.Pixels()[i].a > g.a) g = side.Pixels()[i];
        }
    }
    return glass;
}

void WindowFramePath(cairo_t* cr) { ArchPath(cr, -14); }

}  // namespace witch
