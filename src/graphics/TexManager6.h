#pragma once
// The registry of textures under short keys ("01_bg", "flash"). It learns the
// device's texture formats, classifies each into a texture pixel type,
// chooses a format per image (the screen's own type for backgrounds, the
// largest format with alpha for sprites), decodes images held in memory and
// keeps the records in load order. Lookups are linear and exact; keys need
// not be unique and the earliest record wins.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/PixelConvert.h"
#include "graphics/Texture6.h"
#include "platform/Display.h"
#include "platform/Result.h"

struct TexFormat {
    std::int32_t type = 0;
    PixelFormat pixelFormat;  // exactly as the device enumerated it
};

class CTexManager6 {
public:
    CTexManager6() = default;
    CTexManager6(const CTexManager6&) = delete;
    CTexManager6& operator=(const CTexManager6&) = delete;
    ~CTexManager6();

    // Both are borrowed from the display device. Always 0; without a device nothing changes.
    HRESULT Init(Display4* directDraw, Device3D* device);
    // The decoder must be initialised. The bytes are not kept. The new
    // registered record, or null (logged) when no format suits the request,
    // the image cannot be decoded or its surface cannot be made.
    CTexture6* LoadTextureFromResource(const char* key, const void* bytes, std::uint32_t size,
                                       std::int32_t request, std::int32_t flags);

    // Borrowed; null when the key is not registered (and, for GetTexture, for a plain surface).
    Surface* GetTexture(const char* key) const;
    Surface* GetSurface(const char* key) const;
    std::int32_t GetWidth(const char* key) const;
    std::int32_t GetHeight(const char* key) const;

    void ReleaseAll();
    // The earliest record of the key, gone with its surface; nothing when
    // there is none.
    void Release(const char* key);
    // Always 0: lost surfaces are restored but their pixels are not reloaded.
    HRESULT RestoreSurfaces();

    static std::int32_t ClassifyPixelFormat(const PixelFormat* format);
    static bool GetTypeName(std::int32_t type, std::string* name);
    // Index into the format list, or -1.
    std::int32_t SelectFormat(std::int32_t request) const;

    const std::vector<TexFormat>& Formats() const { return formats; }
    const std::vector<std::unique_ptr<CTexture6>>& Textures() const { return textures; }
    Display4* DirectDraw() const { return directDraw; }
    Device3D* Device() const { return device; }
    bool Initialised() const { return initialised; }

private:
    static HRESULT EnumFormat(PixelFormat* format, void* context);
    const CTexture6* Find(const char* key) const;

    std::vector<TexFormat> formats;
    std::vector<std::unique_ptr<CTexture6>> textures;
    Display4* directDraw = nullptr;
    Device3D* device = nullptr;
    bool initialised = false;
};
