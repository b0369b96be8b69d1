#include "scenes/shared/ScreenQuad.h"

#include <cmath>
#include <cstring>

ScreenQuad ScreenQuad::FromRect(float left, float top, float right, float bottom) {
    ScreenQuad quad;
    // The coordinate tables in Coords and Coords2 use this same corner order; changing one alone
    // would twist the texture.
    const float xs[4] = {left, left, right, right};
    const float ys[4] = {bottom, top, bottom, top};
    for (int i = 0; i < 4; ++i) {
        quad.x[i] = xs[i];
        quad.y[i] = ys[i];
    }
    return quad;
}

ScreenQuad ScreenQuad::At(const CanvasMap& canvas, const LayoutRect& place) {
    return FromRect(canvas.X(place.left), canvas.Y(place.top), canvas.X(place.right), canvas.Y(place.bottom));
}

ScreenQuad& ScreenQuad::Coords(float uLeft, float uRight, float vTop, float vBottom) {
    const float us[4] = {uLeft, uLeft, uRight, uRight};
    const float vs[4] = {vBottom, vTop, vBottom, vTop};
    std::memcpy(u, us, sizeof u);
    std::memcpy(v, vs, sizeof v);
    return *this;
}

ScreenQuad& ScreenQuad::Coords2(float uLeft, float uRight, float vTop, float vBottom) {
    const float us[4] = {uLeft, uLeft, uRight, uRight};
    const float vs[4] = {vBottom, vTop, vBottom, vTop};
    std::memcpy(u2, us, sizeof u2);
    std::memcpy(v2, vs, sizeof v2);
    return *this;
}

ScreenQuad& ScreenQuad::Color(std::uint32_t argb) {
    for (std::uint32_t& c : color) c = argb;
    return *this;
}

ScreenQuad& ScreenQuad::Turn(float pivotX, float pivotY, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        // Both offsets are taken before x is overwritten, because the new y needs the old x. With
        // the pivot at 0, a quarter turn takes (1, 0) to (0, 1), below the pivot.
        const float dx = x[i] - pivotX, dy = y[i] - pivotY;
        x[i] = pivotX + c * dx - s * dy;
        y[i] = pivotY + s * dx + c * dy;
    }
    return *this;
}

HRESULT DrawScreenQuad(Device3D& device, std::uint32_t fvf, const ScreenQuad& quad) {
    const std::uint32_t stride = VertexStride(fvf);
    // The format keeps its number of coordinate sets in a bit field: TEX1 gives 1, TEX2 gives 2.
    const std::uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Largest layout: position, rhw, colour and two coordinate pairs.
    unsigned char bytes[4 * 36] = {};
    for (int i = 0; i < 4; ++i) {
        unsigned char* p = bytes + i * stride;
        // The corners are already in pixels, so rhw is 1 and no perspective applies; z = 0 is the
        // near end of the depth range.
        const float position[4] = {quad.x[i], quad.y[i], 0.0f, 1.0f};
        std::memcpy(p, position, sizeof position);
        p += sizeof position;
        // The device expects colour after position and before the coordinates. Fields the format
        // leaves out take no room, so p moves on only past what is written.
        if (fvf & D3DFVF_DIFFUSE) {
            std::memcpy(p, &quad.color[i], 4);
            p += 4;
        }
        if (sets >= 1) {
            const float set0[2] = {quad.u[i], quad.v[i]};
            std::memcpy(p, set0, sizeof set0);
            p += sizeof set0;
        }
        if (sets >= 2) {
            const float set1[2] = {quad.u2[i], quad.v2[i]};
            std::memcpy(p, set1, sizeof set1);
        }
    }
    return device.DrawPrimitive(D3DPT_TRIANGLESTRIP, fvf, bytes, 4, D3DDP_WAIT);
}
