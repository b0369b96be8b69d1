#pragma once
// The one place the 1024 x 768 layout the scenes are laid out on becomes the
// picture's pixels. Three kinds of things use it:
// - set pieces, anchored to the painted background: X, Y and Size;
// - layers that span the whole picture (clouds, fog, rain, flash, fade):
//   Width and Height, the picture itself;
// - roaming things (walkers, apparitions, bolts, bulbs): Roam widens the
//   span they are drawn from to what the picture shows.
// The 3-D camera's field of view comes from here too.
#include <cstdint>

// A set piece's place on the layout, in layout pixels.
struct LayoutRect {
    float left, top, right, bottom;
};

class CanvasMap {
public:
    CanvasMap(std::int32_t width, std::int32_t height);

    // The picture, in pixels.
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }

    // Picture pixels per layout pixel.
    double Unit() const { return unit; }
    // A layout point and a layout length in picture pixels.
    float X(double layoutX) const { return static_cast<float>(left + layoutX * unit); }
    float Y(double layoutY) const { return static_cast<float>(top + layoutY * unit); }
    float Size(double layoutLength) const { return static_cast<float>(layoutLength * unit); }

    // A roaming thing's layout span [from, to): where it is drawn from is
    // Rand() % count + from, one draw whatever the picture's shape.
    struct Span {
        std::int32_t from;
        std::int32_t count;
    };
    Span Roam(std::int32_t from, std::int32_t to) const;

    // The camera's aspect and its vertical field of view, in radians.
    float Aspect() const;
    float FieldOfView() const;

private:
    std::int32_t width, height;
    double unit;
    // Where the layout's corner lies in the picture.
    double left = 0, top = 0;
};
