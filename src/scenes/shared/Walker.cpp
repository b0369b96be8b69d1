#include "scenes/shared/Walker.h"

#include <cstdint>

#include "scenes/Random.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

void WalkerPath::Choose(const SceneContext& c, const WalkerLook& look) {
    const CanvasMap::Span span = c.canvas.Roam(look.ground, look.widest);
    startX = c.canvas.X(Rand() % span.count + span.from);
    direction = layers::RandomSign();
    travel = static_cast<float>(Rand() % 150 + 50);
}

float WalkerPath::LeftAt(const CanvasMap& canvas, double walk) const {
    return static_cast<float>(startX - walk * (travel * canvas.Unit() * direction));
}

void DrawWalker(SceneContext& c, const WalkerPath& path, const WalkerLook& look, double walk) {
    Device3D& d = c.device;
    layers::Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    layers::Stage(d, 1, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTOP_DISABLE, 0);
    d.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    layers::Address(d, 0, D3DTADDRESS_WRAP);
    layers::Address(d, 1, D3DTADDRESS_WRAP);
    layers::Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
    std::uint32_t p = c.system.GetTickCount() % 1000;
    if (p > 500) p = 999 - p;
    d.SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, static_cast<std::uint32_t>(p * 0.002 * 255) << 24);
    d.SetTexture(0, c.Picture(look.firstFrame));
    d.SetTexture(1, c.Picture(look.secondFrame));

    const CanvasMap& m = c.canvas;
    const float left = path.LeftAt(m, walk);
    ScreenQuad monster = ScreenQuad::FromRect(left, m.Y(look.top), left + m.Size(look.width), m.Y(look.bottom))
                             .Coords(0, path.direction, 0, 1)
                             .Coords2(0, path.direction, 0, 1);
    // No stage reads it; the fade is kept for the layout's sake.
    monster.Color(static_cast<std::uint32_t>((1 - walk) * 255) << 24);
    DrawScreenQuad(d, layers::kDiffuseTex2, monster);
}
