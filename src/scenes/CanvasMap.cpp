#include "scenes/CanvasMap.h"

CanvasMap::CanvasMap(std::int32_t width, std::int32_t height)
    : width(width), height(height), unit(width / 1024.0) {}

CanvasMap::Span CanvasMap::Roam(std::int32_t from, std::int32_t to) const { return Span{from, to - from}; }

float CanvasMap::Aspect() const { return static_cast<float>(width) / static_cast<float>(height); }

float CanvasMap::FieldOfView() const { return 3.141592f / (3.0f * Aspect()); }
