#pragma once
// GLM builds the scenes' matrices; the device takes them in its own layout.
#include <cstring>
#include <glm/mat4x4.hpp>

#include "platform/Display.h"

// GLM's column-major storage is exactly the row-vector matrix in the
// device's row-major layout, so the bytes carry over unchanged.
inline D3DMATRIX ToD3D(const glm::mat4& m) {
    D3DMATRIX out;
    std::memcpy(out.m, &m[0][0], sizeof out.m);
    return out;
}
