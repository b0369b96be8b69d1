#pragma once
// Falling rain: thin streaks that drop through a box in world space and
// reappear at the top, somewhere new, once they leave the bottom.
#include <cstdint>
#include <vector>

#include "platform/Display.h"

class CRainBox {
public:
    struct Drop {
        float x = 0, y = 0, z = 0;
    };

    // Every drop starts at a random point of the box; three draws per drop.
    CRainBox(int dropCount, float speed, float centerX, float centerZ, float width, float depth, float top,
             float bottom);

    // Elapsed milliseconds. A drop that falls out of the bottom reappears at
    // the top once per call, carrying its overshoot with it.
    void Update(double elapsed);
    // Leaves alpha blending on, the stages on vertex colour and culling off.
    void Draw(Device3D& device) const;

    // A wider view sees more of the box's sides: the box grows across by the
    // factor (of the width it was made with), the drops spread with it and
    // as many again come in to keep the rain as dense (three draws each).
    // A factor of 1 changes nothing; a smaller one is taken as 1.
    void Widen(double across);

    // The corners of one drop's streak as it is drawn: two crossed triangles.
    struct Vertex {
        float x, y, z;
        std::uint32_t color;
    };
    static constexpr std::uint32_t kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    static constexpr std::uint32_t kColor = 0x40404040;

    float speed;
    float centerX, centerZ;
    float width, depth;
    float top, bottom;
    std::vector<Drop> drops;

private:
    float madeWidth;
    std::size_t madeCount;
    float RandomAcross(float center, float extent) const;
    // Anywhere in the box.
    void Scatter(Drop& drop) const;
};
