#pragma once
// Checks of one screen-space quad as the fake device recorded it: corners in
// strip order bottom-left, top-left, bottom-right, top-right.
#include <gtest/gtest.h>

#include "platform/fake/FakeDisplay.h"
#include "scenes/CanvasMap.h"

namespace quadcheck {

// Where a quad's corners must be; a place of a scene's layout is one.
using Box = LayoutRect;

struct Corner {
    float x, y;
};

inline void ExpectCorners(const FakeDraw& d, const Corner (&corners)[4], float tolerance = 1e-3f) {
    ASSERT_EQ(d.vertexCount, 4u);
    EXPECT_EQ(d.primitive, D3DPT_TRIANGLESTRIP);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(d.positions[i][0], corners[i].x, tolerance) << "corner " << i;
        EXPECT_NEAR(d.positions[i][1], corners[i].y, tolerance) << "corner " << i;
        EXPECT_EQ(d.positions[i][2], 0.0f);
        EXPECT_EQ(d.positions[i][3], 1.0f);
    }
}

inline void ExpectQuad(const FakeDraw& d, const Box& b, float tolerance = 1e-3f) {
    const Corner corners[4] = {{b.left, b.bottom}, {b.left, b.top}, {b.right, b.bottom}, {b.right, b.top}};
    ExpectCorners(d, corners, tolerance);
}

// u of the left and right edges, v of the top and bottom ones, for a set.
inline void ExpectCoords(const FakeDraw& d, int set, float uLeft, float uRight, float vTop, float vBottom) {
    ASSERT_EQ(d.texCoords.size(), 4u);
    const int u = set * 2, v = set * 2 + 1;
    for (int i : {0, 1}) EXPECT_NEAR(d.texCoords[i][u], uLeft, 1e-5) << "corner " << i;
    for (int i : {2, 3}) EXPECT_NEAR(d.texCoords[i][u], uRight, 1e-5) << "corner " << i;
    for (int i : {1, 3}) EXPECT_NEAR(d.texCoords[i][v], vTop, 1e-5) << "corner " << i;
    for (int i : {0, 2}) EXPECT_NEAR(d.texCoords[i][v], vBottom, 1e-5) << "corner " << i;
}

inline void ExpectColor(const FakeDraw& d, std::uint32_t argb) {
    ASSERT_EQ(d.colors.size(), 4u);
    for (std::uint32_t c : d.colors) EXPECT_EQ(c, argb);
}

}  // namespace quadcheck
