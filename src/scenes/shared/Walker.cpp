/*
 * Picks a random walk for a monster and sets the device up to cross-fade its two walking frames.
 * Drawing the quad is left to the caller, which needs both coordinate sets because each frame sits
 * on its own stage.
 */
#include "scenes/shared/Walker.h"

#include <cstdint>

#include "scenes/Random.h"
#include "scenes/shared/SceneLayers.h"

void WalkerPath::Choose(const SceneContext& c) {
    startX = c.Canvas(Rand() % 600 + 200);
    direction = layers::RandomSign();
    // From 50 to 199.
    travel = static_cast<float>(Rand() % 150 + 50);
}

void WalkerSetUp(SceneContext& c, const char* firstFrame, const char* secondFrame) {
    Device3D& d = c.device;
    layers::Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // The factor's alpha weighs the second frame against the first from stage 0: 0 shows only the
    // first, 255 only the second.
    layers::Stage(d, 1, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTOP_DISABLE, 0);
    d.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    layers::Address(d, 0, D3DTADDRESS_WRAP);
    layers::Address(d, 1, D3DTADDRESS_WRAP);
    layers::Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
    std::uint32_t p = c.system.GetTickCount() % 1000;
    // Folds the second into a rise and a fall: 250 gives an alpha of 127, 500 gives 255, and 750
    // folds to 249 and gives 126.
    if (p > 500) p = 999 - p;
    d.SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, static_cast<std::uint32_t>(p * 0.002 * 255) << 24);
    d.SetTexture(0, c.Picture(firstFrame));
    d.SetTexture(1, c.Picture(secondFrame));
}
