/*
 * Scales a picture into a rectangle of the target with fractional edges, adding its light or
 * blending it over what is there.
 */
#include "Assets.h"

void PlaceStretched(Image& target, const Image& picture, float left, float top, float right, float bottom,
                    bool additive, float opacity) {
    const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
    const int x1 = static_cast<int>(std::ceil(right)), y1 = static_cast<int>(std::ceil(bottom));
    if (x1 <= x0 || y1 <= y0) return;
    const float sx = picture.Width() / (right - left), sy = picture.Height() / (bottom - top);
    for (int y = std::max(0, y0); y < std::min(target.Height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(target.Width(), x1); ++x) {
            // The target pixel's centre is mapped back into the picture: with left 10, right 20
            // and a picture 40 wide, x = 10 samples at 0.5 * 4 = 2.
            const Color s = picture.SampleClamp((x + 0.5f - left) * sx, (y + 0.5f - top) * sy);
            Color& d = target.At(x, y);
            // Neither branch writes d.a, so the target keeps its own alpha.
            const float a = s.a * opacity;
            if (additive) {
                d.r = Clamp01(d.r + s.r * a);
                d.g = Clamp01(d.g + s.g * a);
                d.b = Clamp01(d.b + s.b * a);
            } else {
                d.r = s.r * a + d.r * (1 - a);
                d.g = s.g * a + d.g * (1 - a);
                d.b = s.b * a + d.b * (1 - a);
            }
        }
    }
}
