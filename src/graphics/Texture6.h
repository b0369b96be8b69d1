#pragma once
// One registered texture: its key, pixel type, size, and the surface that
// holds its pixels. The surface is made in the format the device offered for
// the type and filled from the image bound in the decoder.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Display.h"
#include "platform/Result.h"

class CTexManager6;

// Flags of a record: a texture drawn by the device, or a plain surface that is blitted.
constexpr std::int32_t kTexFlagTexture = 0;
constexpr std::int32_t kTexFlagPlainSurface = 2;

class CTexture6 {
public:
    CTexture6() = default;
    CTexture6(const CTexture6&) = delete;
    CTexture6& operator=(const CTexture6&) = delete;
    ~CTexture6() { Release(); }

    // Creates the surface in the format the manager selects for this record's
    // type, fills it from the bound image and, for a texture, takes its
    // texture view. 0 or the failing display result.
    HRESULT CreateSurface(const CTexManager6& manager, unsigned int image);
    // Writes the bound image into the surface, row by row. 0 or the failing display result.
    static HRESULT FillSurface(std::int32_t type, Surface* surface);
    // Packs one pixel; returns the destination type's bytes per pixel, the
    // number of bytes written (0 for an unknown destination type).
    static std::uint32_t ConvertPixel(const void* source, std::int32_t sourceType, void* destination,
                                      std::int32_t destinationType);

    // The texture view first, then the surface.
    void Release();

    std::string key;
    std::int32_t type = 0;
    std::int32_t flags = kTexFlagTexture;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<Surface> surface;
    // The same surface as the device sees a texture; none for a plain surface.
    // The platform's textures are their surfaces, so this owns nothing.
    Surface* texture = nullptr;
};
