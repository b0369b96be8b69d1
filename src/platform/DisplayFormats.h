#pragma once
// What every display backend reports alike: the pixel formats of the era's
// cards, and the state of a freshly created 3-D device.
#include <cstdint>
#include <vector>

#include "platform/Display.h"

PixelFormat RgbPixelFormat(std::uint32_t bitCount, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                           std::uint32_t alpha);
// The format of a back buffer of the given depth (X8R8G8B8 or R5G6B5); an
// empty record (size 0) for any other depth.
PixelFormat BackBufferPixelFormat(std::uint32_t bitsPerPixel);
// R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X8R8G8B8, A8R8G8B8, in that order.
std::vector<PixelFormat> TypicalTextureFormats();
PixelFormat DepthPixelFormat(std::uint32_t depthBits, std::uint32_t stencilBits);
// 16, 24 and 32 bits, one of them with an 8-bit stencil.
std::vector<PixelFormat> TypicalZBufferFormats();

constexpr std::uint32_t kTextureStages = 8;
constexpr std::uint32_t kLastTextureStageState = D3DTSS_MIPFILTER;
constexpr std::uint32_t kLastRenderState = 255;

// The value a fresh device holds for a render state (0 for states it does not use).
std::uint32_t DefaultRenderState(D3DRENDERSTATETYPE state);
std::uint32_t DefaultTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type);
D3DMATRIX IdentityMatrix();
