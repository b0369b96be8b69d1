#include "scenes/CanvasMap.h"

#include <algorithm>
#include <cmath>

CanvasMap::CanvasMap(std::int32_t width, std::int32_t height) : width(width), height(height) {
    // At 4:3 exactly both rules give width / 1024, which is what every
    // picture was drawn with before wide screens.
    const bool narrow = static_cast<std::int64_t>(width) * kLayoutHeight <=
                        static_cast<std::int64_t>(height) * kLayoutWidth;
    if (narrow || height <= 0) {
        unit = unitX = width / static_cast<double>(kLayoutWidth);
        return;
    }
    unit = height / static_cast<double>(kLayoutHeight);
    const double shown = width / unit;
    margin = std::clamp(static_cast<std::int32_t>(std::lround((shown - kLayoutWidth) / 2)), 0, kWideMargin);
    unitX = width / static_cast<double>(kLayoutWidth + 2 * margin);
    left = margin * unitX;
}

std::int32_t CanvasMap::WidestPicture(std::int32_t height) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(height) * kWideWidth / kLayoutHeight);
}

Rect CanvasMap::Shown(std::int32_t pictureWidth, std::int32_t pictureHeight) const {
    if (pictureWidth != kWideWidth) return Rect{0, 0, pictureWidth, pictureHeight};
    return Rect{kWideMargin - margin, 0, kWideMargin + kLayoutWidth + margin, pictureHeight};
}

float CanvasMap::ShownFrom(std::int32_t pictureWidth) const {
    if (pictureWidth != kWideWidth) return 0.0f;
    return static_cast<float>(kWideMargin - margin) / kWideWidth;
}

float CanvasMap::ShownTo(std::int32_t pictureWidth) const {
    if (pictureWidth != kWideWidth) return 1.0f;
    return static_cast<float>(kWideMargin + kLayoutWidth + margin) / kWideWidth;
}

CanvasMap::Span CanvasMap::Roam(LayoutSpan base, LayoutSpan widest) const {
    const std::int32_t from = std::max(widest.from, base.from - margin);
    const std::int32_t to = std::min(widest.to, base.to + margin);
    return Span{from, to - from};
}

float CanvasMap::Aspect() const { return static_cast<float>(width) / static_cast<float>(height); }

float CanvasMap::FieldOfView() const {
    // At 4:3 the float aspect is 1.3333334f, and 3 times it rounds to 4.0f
    // as 3 times the constant does: the same angle, bit for bit.
    const float fourThirds = 4.0f / 3.0f;
    return 3.141592f / (3.0f * std::min(Aspect(), fourThirds));
}
