#include "scenes/shared/SceneLayers.h"

#include <cmath>

#include "scenes/Random.h"
#include "scenes/shared/ScreenQuad.h"

namespace layers {

void Stage(Device3D& device, std::uint32_t stage, std::uint32_t colorOp, std::uint32_t colorArg1,
           std::uint32_t alphaOp, std::uint32_t alphaArg1) {
    device.SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    if (colorOp != D3DTOP_DISABLE) device.SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
    device.SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    if (alphaOp != D3DTOP_DISABLE) device.SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
}

void StageOff(Device3D& device, std::uint32_t stage) { Stage(device, stage, D3DTOP_DISABLE, 0, D3DTOP_DISABLE, 0); }

void Address(Device3D& device, std::uint32_t stage, std::uint32_t mode) {
    device.SetTextureStageState(stage, D3DTSS_ADDRESS, mode);
}

void Blend(Device3D& device, std::uint32_t source, std::uint32_t destination) {
    device.SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
    device.SetRenderState(D3DRENDERSTATE_DESTBLEND, destination);
}

void Preamble(Device3D& device) {
    Address(device, 0, D3DTADDRESS_WRAP);
    device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
    device.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    // Stage 1 reads the second coordinate set, so a mask can keep still while the picture on stage
    // 0 moves.
    device.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    Blend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
}

void MaskSetUp(Device3D& device) {
    Stage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // Colour passes through from stage 0 unchanged; only alpha is multiplied by the second
    // texture's.
    Stage(device, 1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE);
    device.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

void FadeSetUp(Device3D& device) {
    // Stage 1 is not touched here, so a caller following a two-texture layer has to switch it off.
    Stage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void VertexColourSetUp(Device3D& device, bool withAlpha) {
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    if (!withAlpha) return;
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

// Floor rather than truncation keeps negative offsets in range too: -0.25 becomes 0.75.
float Wrap(double offset) { return static_cast<float>(offset - std::floor(offset)); }

float RandomSign() { return Rand() % 2 == 1 ? 1.0f : -1.0f; }

void DrawCloudBand(SceneContext& c, const char* cloudsKey, const char* maskKey) {
    c.device.SetTexture(0, c.Picture(cloudsKey));
    c.device.SetTexture(1, c.Picture(maskKey));
    const float s = Wrap(c.sceneTime * 0.00002);
    const CanvasMap& m = c.canvas;
    const std::int32_t mask = c.textures.GetWidth(maskKey);
    const ScreenQuad band = ScreenQuad::FromRect(0, 0, static_cast<float>(m.Width()), m.Y(512))
                                .Coords(static_cast<float>(s - m.Beside()), static_cast<float>(s + 1 + m.Beside()),
                                        0.33f, 1.33f)
                                .Coords2(m.ShownFrom(mask), m.ShownTo(mask), 0, 1);
    DrawScreenQuad(c.device, kTex2, band);
}

}  // namespace layers
