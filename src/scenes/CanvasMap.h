#pragma once
// The one place the 1024 x 768 layout the scenes are laid out on becomes the
// picture's pixels. Three kinds of things use it:
// - set pieces, anchored to the painted background: X, Y and Size;
// - layers that span the whole picture (clouds, fog, rain, flash, fade):
//   Width and Height, the picture itself, and Across for how many layout
//   widths that is;
// - roaming things (walkers, apparitions, bolts, bulbs): Roam widens the
//   span they are drawn from to what the picture shows.
//
// A picture of 4:3 or wider keeps the layout's height: one layout pixel is
// height / 768 and the layout stands in the middle, with up to kWideMargin
// more layout columns shown at either side (the wide backgrounds paint
// them). A whole number of columns is shown, so the background's blit and
// the layers agree to the pixel; across that the layout's x is scaled by a
// hair (under a thousandth) to fill the picture. A narrower picture scales
// the layout by its width and shows it from the top, the background under
// the rest.
#include <cstdint>

#include "platform/Display.h"

// A set piece's place on the layout, in layout pixels.
struct LayoutRect {
    float left, top, right, bottom;
};

// A span of layout x.
struct LayoutSpan {
    std::int32_t from, to;
};

class CanvasMap {
public:
    // The layout, and the widest picture the scenes are painted for.
    static constexpr std::int32_t kLayoutWidth = 1024;
    static constexpr std::int32_t kLayoutHeight = 768;
    static constexpr std::int32_t kWideMargin = 410;
    static constexpr std::int32_t kWideWidth = kLayoutWidth + 2 * kWideMargin;

    CanvasMap(std::int32_t width, std::int32_t height);

    // The widest picture of this height that the painted scenes fill.
    static std::int32_t WidestPicture(std::int32_t height);

    // The picture, in pixels.
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }

    // Picture pixels per layout pixel (across, a hair more or less).
    double Unit() const { return unit; }
    // A layout point and a layout length in picture pixels.
    float X(double layoutX) const { return static_cast<float>(left + layoutX * unitX); }
    float Y(double layoutY) const { return static_cast<float>(layoutY * unit); }
    float Size(double layoutLength) const { return static_cast<float>(layoutLength * unit); }

    // Layout columns shown beyond either side of the layout.
    std::int32_t Margin() const { return margin; }
    // How many layout widths the picture shows across: 1 at 4:3 and narrower;
    // and beside the layout at either side.
    double Across() const { return static_cast<double>(kLayoutWidth + 2 * margin) / kLayoutWidth; }
    double Beside() const { return static_cast<double>(margin) / kLayoutWidth; }

    // What a picture painted for the layout's width (1024 across) or for the
    // widest shape (kWideWidth across) shows of itself here: the blit's
    // source, and the same as texture coordinates from 0 to 1.
    Rect Shown(std::int32_t pictureWidth, std::int32_t pictureHeight) const;
    float ShownFrom(std::int32_t pictureWidth) const;
    float ShownTo(std::int32_t pictureWidth) const;

    // A roaming thing's span on the 4:3 layout, widened by what the picture
    // shows at the sides but no further than the scene has room for (the
    // widest span). Drawn as Rand() % count + from: one draw whatever the
    // picture's shape.
    struct Span {
        std::int32_t from;
        std::int32_t count;
    };
    Span Roam(LayoutSpan base, LayoutSpan widest) const;
    Span Roam(std::int32_t from, std::int32_t to) const { return Roam({from, to}, {from, to}); }

    // The camera's aspect and its vertical field of view, in radians: a
    // wider picture sees more at the sides, not less above and below.
    float Aspect() const;
    float FieldOfView() const;

private:
    std::int32_t width, height;
    std::int32_t margin = 0;
    double unit, unitX;
    double left = 0;  // where layout x 0 lies in the picture
};
