#pragma once
// Small pieces the crypt and the witch's house set their layers up with.
// States a layer does not set stay as the layers before it left them; no
// layer saves or restores anything.
#include <cstdint>

#include "platform/Display.h"
#include "scenes/SceneContext.h"

namespace layers {

// The layouts of the flat layers' vertices: screen pixels with one or two
// coordinate sets, with or without a colour.
constexpr std::uint32_t kTex1 = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr std::uint32_t kTex2 = D3DFVF_XYZRHW | D3DFVF_TEX2;
constexpr std::uint32_t kDiffuse = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr std::uint32_t kDiffuseTex1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::uint32_t kDiffuseTex2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// One stage's colour and alpha operation with their first arguments; the
// arguments of a disabled operation are left alone.
void Stage(Device3D& device, std::uint32_t stage, std::uint32_t colorOp, std::uint32_t colorArg1,
           std::uint32_t alphaOp, std::uint32_t alphaArg1);
void StageOff(Device3D& device, std::uint32_t stage);
void Address(Device3D& device, std::uint32_t stage, std::uint32_t mode);
void Blend(Device3D& device, std::uint32_t source, std::uint32_t destination);

// Wrapped addressing, linear filtering without mipmaps and each stage on its
// own coordinate set; then alpha blending switched on.
void Preamble(Device3D& device);

// Stage 0 shows the texture; stage 1 multiplies its alpha by the second
// texture's, which cuts the first one out.
void MaskSetUp(Device3D& device);
// Stage 0 shows the texture with its alpha scaled by the vertex colour's.
void FadeSetUp(Device3D& device);
// Stage 0 shows the vertices' colour, and their alpha unless withAlpha is
// false (the alpha's stage is then left as the layers before set it).
void VertexColourSetUp(Device3D& device, bool withAlpha = true);

// A texture offset only matters modulo 1 under wrapped addressing; kept in
// [0, 1) it keeps the precision of one frame's step however long the
// screensaver runs.
float Wrap(double offset);

// +1 for an odd draw, -1 for an even one.
float RandomSign();

// The sky band of the crypt and the witch's house: the cloud picture drifting
// sideways one texture width every 50 s, cut out by the fixed alpha of the
// mask on stage 1, across the whole picture. The caller has set the stages up.
void DrawCloudBand(SceneContext& c, const char* cloudsKey, const char* maskKey);

}  // namespace layers
