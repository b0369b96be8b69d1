#include "scenes/shared/RainBox.h"

#include "scenes/Random.h"
#include "scenes/shared/SceneLayers.h"

// Draw hands these structs to the device as raw memory laid out by kVertexFormat, so padding or a
// new field would shift every vertex after the first.
static_assert(sizeof(CRainBox::Vertex) == 16, "a rain vertex is position and colour, packed");

CRainBox::CRainBox(int dropCount, float speed, float centerX, float centerZ, float width, float depth, float top,
                   float bottom)
    : speed(speed),
      centerX(centerX),
      centerZ(centerZ),
      width(width),
      depth(depth),
      top(top),
      bottom(bottom),
      drops(dropCount > 0 ? static_cast<std::size_t>(dropCount) : 0),
      madeWidth(width),
      madeCount(drops.size()) {
    for (Drop& drop : drops) Scatter(drop);
}

void CRainBox::Scatter(Drop& drop) const {
    drop.x = RandomAcross(centerX, width);
    drop.z = RandomAcross(centerZ, depth);
    drop.y = static_cast<float>(bottom + (Rand() % 1000) * (top - bottom) * 0.001);
}

float CRainBox::RandomAcross(float center, float extent) const {
    // 1000 steps from the low edge upwards; the high edge itself is never hit.
    return static_cast<float>((Rand() % 1000) * extent * 0.001 + center - extent * 0.5);
}

void CRainBox::Widen(double across) {
    if (across < 1) across = 1;
    const auto wider = static_cast<float>(madeWidth * across);
    if (wider == width) return;
    const float stretch = wider / width;
    for (Drop& drop : drops) drop.x = centerX + (drop.x - centerX) * stretch;
    width = wider;
    const auto wanted = static_cast<std::size_t>(static_cast<double>(madeCount) * across + 0.5);
    while (drops.size() < wanted) {
        drops.emplace_back();
        Scatter(drops.back());
    }
}

void CRainBox::Update(double elapsed) {
    for (Drop& drop : drops) {
        // Speed is in world units per millisecond, since elapsed is in milliseconds.
        drop.y = static_cast<float>(drop.y - speed * elapsed);
        if (drop.y < bottom) {
            drop.x = RandomAcross(centerX, width);
            drop.z = RandomAcross(centerZ, depth);
            // With top 10 and bottom 0, a drop at -0.5 comes back at 9.5. Keeping the overshoot
            // stops drops that leave in the same frame from lining up at the top.
            drop.y = top - (bottom - drop.y);
        }
    }
}

void CRainBox::Draw(Device3D& device) const {
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    layers::VertexColourSetUp(device);
    layers::StageOff(device, 1);
    // Each streak is a pair of crossed flat triangles; seen from behind they
    // must still show.
    device.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);

    for (const Drop& d : drops) {
        const Vertex streak[6] = {
            {d.x - 0.02f, d.y, d.z, kColor}, {d.x + 0.02f, d.y, d.z, kColor}, {d.x, d.y + 1.0f, d.z, kColor},
            {d.x, d.y, d.z - 0.02f, kColor}, {d.x, d.y, d.z + 0.02f, kColor}, {d.x, d.y + 1.0f, d.z, kColor},
        };
        device.DrawPrimitive(D3DPT_TRIANGLELIST, kVertexFormat, streak, 6, D3DDP_WAIT);
    }
}
