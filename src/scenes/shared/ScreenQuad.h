#pragma once
// Flat layers drawn in screen pixels: four pre-transformed corners in strip
// order bottom-left, top-left, bottom-right, top-right. Building the corners
// is kept apart from handing them to the device so tests can check the maths.
#include <cstdint>

#include "platform/Display.h"
#include "scenes/CanvasMap.h"

struct ScreenQuad {
    // Strip order: bottom-left, top-left, bottom-right, top-right.
    float x[4] = {};
    float y[4] = {};
    float u[4] = {0, 0, 1, 1};
    float v[4] = {1, 0, 1, 0};
    float u2[4] = {0, 0, 1, 1};
    float v2[4] = {1, 0, 1, 0};
    std::uint32_t color[4] = {};

    static ScreenQuad FromRect(float left, float top, float right, float bottom);
    // A set piece's place on the layout, in the picture's pixels.
    static ScreenQuad At(const CanvasMap& canvas, const LayoutRect& place);
    // Texture coordinate set 0 from left/top to right/bottom.
    ScreenQuad& Coords(float uLeft, float uRight, float vTop, float vBottom);
    // Texture coordinate set 1, likewise.
    ScreenQuad& Coords2(float uLeft, float uRight, float vTop, float vBottom);
    ScreenQuad& Color(std::uint32_t argb);
    // Turns every corner about the pivot; screen y grows downwards, so a
    // positive angle turns clockwise on the screen.
    ScreenQuad& Turn(float pivotX, float pivotY, float angle);
};

// One strip of four vertices in the given pre-transformed layout
// (XYZRHW with any of DIFFUSE, TEX1, TEX2), waiting for the device.
HRESULT DrawScreenQuad(Device3D& device, std::uint32_t fvf, const ScreenQuad& quad);
