/*
 * Makes the display surface for one texture record and fills it with pixels. CreateSurface asks
 * the manager for a device format, creates the surface, lets FillSurface write the decoder's
 * current image into it and, for a texture record, takes a non-owning texture view. FillSurface
 * copies whole rows where the decoder can emit the layout itself and otherwise sends single pixels
 * through ConvertPixel. The record's type, flags and size must be set, and the image bound, before
 * CreateSurface runs.
 */
#include "graphics/Texture6.h"

#include <IL/il.h>

#include <cstring>

#include "framework/Logger.h"
#include "graphics/PixelConvert.h"
#include "graphics/TexManager6.h"

namespace {

constexpr HRESULT kNoInterface = MakeResult(0x80004002u);

// The device draws a surface as a texture only when it was made as one.
HRESULT QueryTexture(Surface* surface, Surface** texture) {
    *texture = nullptr;
    SurfaceDesc desc;
    HRESULT hr = surface->GetSurfaceDesc(&desc);
    if (FAILED(hr)) return hr;
    if ((desc.caps & DDSCAPS_TEXTURE) == 0) return kNoInterface;
    *texture = surface;
    return S_OK;
}

}  // namespace

// A failure after creation leaves the new surface in the record, where Release or the destructor
// frees it.
HRESULT CTexture6::CreateSurface(const CTexManager6& manager, unsigned int) {
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.height = static_cast<std::uint32_t>(height);
    desc.width = static_cast<std::uint32_t>(width);
    const std::int32_t index = manager.SelectFormat(type);
    // The index is tested before the cast, since -1 as a size_t would point far outside the list.
    if (index >= 0) desc.pixelFormat = manager.Formats()[static_cast<std::size_t>(index)].pixelFormat;
    if (flags == kTexFlagPlainSurface) {
        desc.caps = DDSCAPS_OFFSCREENPLAIN;
    } else {
        desc.caps = DDSCAPS_TEXTURE;
        desc.caps2 = DDSCAPS2_TEXTUREMANAGE;
    }

    Display4* directDraw = manager.DirectDraw();
    // Without a display device, E_FAIL sends this down the same path as a failed creation.
    HRESULT hr = directDraw != nullptr ? directDraw->CreateSurface(desc, &surface) : E_FAIL;
    if (FAILED(hr)) {
        CLogger::Log("ERROR: can't create surface (CTexture6::CreateSurface)");
        return hr;
    }
    hr = FillSurface(type, surface.get());
    if (FAILED(hr)) {
        CLogger::Log("ERROR: while surface filling (CTexture6::CreateSurface)");
        return hr;
    }
    // A plain surface is finished here and keeps a null texture; it lacks the texture caps that
    // QueryTexture demands.
    if (flags == kTexFlagPlainSurface) return S_OK;
    hr = QueryTexture(surface.get(), &texture);
    if (FAILED(hr)) {
        CLogger::Log("ERROR: can't query IDirect3DTexture2 interface (CTexture6::CreateSurface)");
        return hr;
    }
    return S_OK;
}

HRESULT CTexture6::FillSurface(std::int32_t type, Surface* surface) {
    SurfaceDesc desc;
    surface->GetSurfaceDesc(&desc);
    // The size is copied out first because Lock writes into the same desc.
    const std::uint32_t width = desc.width;
    const std::uint32_t height = desc.height;

    HRESULT hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY);
    if (FAILED(hr)) {
        CLogger::Log("ERROR: can't lock surface (CTexture6::FillSurface)");
        return hr;
    }
    auto* memory = static_cast<std::uint8_t*>(desc.surface);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows are stepped by pitch, not by width times pixel size, because a surface may pad its
        // rows.
        std::uint8_t* row = memory + static_cast<std::ptrdiff_t>(y) * desc.pitch;
        // The decoder converts a whole row in one call for these types. The X variants share the A
        // path, so their spare byte receives the image's alpha.
        if (type == kTexX8R8G8B8 || type == kTexA8R8G8B8) {
            ilCopyPixels(0, y, 0, width, 1, 1, IL_BGRA, IL_UNSIGNED_BYTE, row);
        } else if (type == kTexX8B8G8R8 || type == kTexA8B8G8R8) {
            ilCopyPixels(0, y, 0, width, 1, 1, IL_RGBA, IL_UNSIGNED_BYTE, row);
        } else {
            std::uint8_t* at = row;
            for (std::uint32_t x = 0; x < width; ++x) {
                // Bytes B, G, R, A: one A8R8G8B8 pixel.
                std::uint8_t pixel[4] = {0, 0, 0, 0};
                ilCopyPixels(x, y, 0, 1, 1, 1, IL_BGRA, IL_UNSIGNED_BYTE, pixel);
                // ConvertPixel's return value moves the write position on by one destination
                // pixel.
                at += ConvertPixel(pixel, kTexA8R8G8B8, at, type);
            }
        }
    }
    hr = surface->Unlock(nullptr);
    if (FAILED(hr)) {
        CLogger::Log("ERROR: can't unlock surface (CTexture6::FillSurface)");
        return hr;
    }
    return S_OK;
}

std::uint32_t CTexture6::ConvertPixel(const void* source, std::int32_t sourceType, void* destination,
                                      std::int32_t destinationType) {
    const std::uint32_t outBytes = TexBytesPerPixel(destinationType);
    if (sourceType == destinationType) {
        std::memcpy(destination, source, outBytes);
        return outBytes;
    }
    // Only the source pixel's own bytes are read: a 16-bit source must not
    // pull in its neighbour (or the byte past the end of a row).
    const auto* in = static_cast<const std::uint8_t*>(source);
    // The bytes are gathered lowest first, so B, G, R, A = 1, 2, 3, 4 becomes 0x04030201 on any
    // host.
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < TexBytesPerPixel(sourceType); ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);

    const TexLayout from = TexLayoutOf(sourceType);
    const TexLayout to = TexLayoutOf(destinationType);
    const TexChannel TexLayout::*channels[] = {&TexLayout::alpha, &TexLayout::red, &TexLayout::green,
                                               &TexLayout::blue};
    std::uint32_t packed = 0;
    for (auto channel : channels) {
        const TexChannel& s = from.*channel;
        const TexChannel& d = to.*channel;
        // A shift of 32 or more marks a channel the layout lacks. It is skipped, leaving zero bits
        // in the result, and no shift reaches the width of the value.
        if (s.shift >= 32 || d.shift >= 32) continue;
        const std::uint32_t v = (value >> s.shift) & (s.levels - 1);
        // Scales by the ratio of level counts and truncates. From 256 levels to 32, 255 gives
        // 31.875 and so 31; from 32 to 256, 31 gives 248, not 255.
        const auto w = static_cast<std::uint32_t>(static_cast<double>(v) * d.levels / s.levels);
        packed |= w << d.shift;
    }
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t i = 0; i < outBytes; ++i) out[i] = static_cast<std::uint8_t>(packed >> (8 * i));
    return outBytes;
}

void CTexture6::Release() {
    // The view is cleared first because it points at the surface that reset destroys.
    texture = nullptr;
    surface.reset();
}
