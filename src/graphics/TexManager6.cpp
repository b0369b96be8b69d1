#include "graphics/TexManager6.h"

#include <IL/il.h>

#include "framework/Logger.h"
#include "graphics/ImageCheck.h"

CTexManager6::~CTexManager6() {
    for (auto& record : textures) record->Release();
    textures.clear();
    formats.clear();
}

// The device calls this once per format, with the manager passed as context. Unrecognised formats
// are stored too, as type 0, so indexes follow the enumeration order.
HRESULT CTexManager6::EnumFormat(PixelFormat* format, void* context) {
    auto* self = static_cast<CTexManager6*>(context);
    TexFormat entry;
    entry.type = ClassifyPixelFormat(format);
    if (format != nullptr) entry.pixelFormat = *format;
    self->formats.push_back(entry);
    return D3DENUMRET_OK;
}

HRESULT CTexManager6::Init(Display4* newDirectDraw, Device3D* newDevice) {
    if (newDevice == nullptr) return S_OK;
    // The existing textures are released while device still names the one they were made for.
    if (initialised) ReleaseAll();
    device = newDevice;
    directDraw = newDirectDraw;
    // A second initialisation appends the new device's formats after the old ones.
    device->EnumTextureFormats(&CTexManager6::EnumFormat, this);
    CLogger::Log("CTexManager6 : supported types :");
    std::string name;
    for (const TexFormat& entry : formats)
        if (GetTypeName(entry.type, &name)) CLogger::Log(name.c_str());
    initialised = true;
    return S_OK;
}

std::int32_t CTexManager6::ClassifyPixelFormat(const PixelFormat* format) {
    if (format == nullptr) return 0;
    const std::uint32_t r = format->redMask, g = format->greenMask, b = format->blueMask, a = format->alphaMask;
    const std::uint32_t n = format->bitCount;
    // The alpha flag picks the branch, and the masks must then agree with the bit count. Masks
    // 0x7C00, 0x03E0 and 0x001F with alpha 0x8000 at 16 bits give kTexR5G5B5, the same type as
    // without alpha, so only the stored flags tell the two apart.
    if ((format->flags & DDPF_ALPHAPIXELS) && n >= 16) {
        if (r == 0 && g == 0 && b == 0 && a == 0) return 0;
        if (a == 0xF000) return (r == 0x0F00 && g == 0x00F0 && b == 0x000F && n == 16) ? kTexA4R4G4B4 : 0;
        if (a == 0x8000) return (r == 0x7C00 && g == 0x03E0 && b == 0x001F && n == 16) ? kTexR5G5B5 : 0;
        if (a == 0xFF000000u) {
            if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return n == 32 ? kTexA8R8G8B8 : 0;
            if (b == 0xFF0000 && g == 0xFF00 && r == 0xFF && n == 32) return kTexA8B8G8R8;
        }
        return 0;
    }
    // Without alpha, and alpha formats under 16 bits, which end up as 0 here.
    if ((r == 0 && g == 0 && b == 0) || n < 16) return 0;
    if (r == 0xF800 && g == 0x07E0 && b == 0x001F) return n == 16 ? kTexR5G6B5 : 0;
    if (b == 0xF800 && g == 0x07E0 && r == 0x001F) return n == 16 ? kTexB5G6R5 : 0;
    if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) return n == 16 ? kTexR5G5B5 : 0;
    // The same masks occur at two sizes, so the bit count alone decides between R8G8B8 at 24 and
    // X8R8G8B8 at 32.
    if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return n == 24 ? kTexR8G8B8 : n == 32 ? kTexX8R8G8B8 : 0;
    if (b == 0xFF0000 && g == 0xFF00 && r == 0xFF) return n == 24 ? kTexB8G8R8 : n == 32 ? kTexX8B8G8R8 : 0;
    return 0;
}

// An unknown type leaves name untouched; a null name just asks whether the type is known.
bool CTexManager6::GetTypeName(std::int32_t type, std::string* name) {
    const char* text = TexTypeName(type);
    if (text == nullptr) return false;
    if (name != nullptr) *name = text;
    return true;
}

// Returns an index into formats, or -1 when nothing fits. For an exact type the first enumerated
// match wins.
std::int32_t CTexManager6::SelectFormat(std::int32_t request) const {
    if (request >= 1 && request <= kTexLastType) {
        for (std::size_t i = 0; i < formats.size(); ++i)
            if (formats[i].type == request) return static_cast<std::int32_t>(i);
        return -1;
    }
    if (request != kTexLargestAlpha || formats.empty()) return -1;
    // The first entry starts as the candidate whatever its alpha; only a
    // strictly larger alpha format displaces it.
    std::int32_t candidate = 0;
    // With R5G6B5, A4R4G4B4 and A8R8G8B8 enumerated in that order, best starts at 2 bytes, the
    // second entry ties and is passed over, and the third wins with 4, giving index 2.
    std::uint32_t best = TexBytesPerPixel(formats[0].type);
    for (std::size_t i = 1; i < formats.size(); ++i) {
        const std::uint32_t bytes = TexBytesPerPixel(formats[i].type);
        if ((formats[i].pixelFormat.flags & DDPF_ALPHAPIXELS) && bytes > best) {
            candidate = static_cast<std::int32_t>(i);
            best = bytes;
        }
    }
    // Zero remains only if the first entry is unrecognised and no recognised alpha format follows
    // it.
    return best == 0 ? -1 : candidate;
}

CTexture6* CTexManager6::LoadTextureFromResource(const char* key, const void* bytes, std::uint32_t size,
                                                 std::int32_t request, std::int32_t flags) {
    const std::int32_t index = SelectFormat(request);
    if (index < 0) {
        CLogger::Log("ERROR (CTexManager6::LoadTextureFromResource) : texture type not supported");
        return nullptr;
    }
    // DevIL loads into and queries whichever image is bound, so binding comes before both. Each
    // return from here on must delete the image first.
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);

    // Only JPEG and DDS files that hold what they claim reach the decoder: it
    // reads a lying DDS past its end and reports success, and some of its
    // readers for formats the archive never holds do not even return.
    const bool decodable = MayDecodeImage(bytes, size) && ilLoadL(IL_TYPE_UNKNOWN, bytes, size) == IL_TRUE;
    if (!decodable) {
        CLogger::Log("DevIL ERROR (CTexManager6::LoadTextureFromResource) : can't load texture file");
        ilDeleteImages(1, &image);
        return nullptr;
    }

    // The record's fields are set before CreateSurface, which is otherwise handed only the manager
    // and the image name.
    auto record = std::make_unique<CTexture6>();
    record->key = key != nullptr ? key : "";
    record->width = ilGetInteger(IL_IMAGE_WIDTH);
    record->height = ilGetInteger(IL_IMAGE_HEIGHT);
    record->type = formats[static_cast<std::size_t>(index)].type;
    record->flags = flags;
    if (FAILED(record->CreateSurface(*this, image))) {
        CLogger::Log("ERROR (CTexManager6::LoadTextureFromResource) : while texture surface creating");
        ilDeleteImages(1, &image);
        return nullptr;  // the record and whatever surface it got go with it
    }
    ilDeleteImages(1, &image);

    // The list holds owning pointers, so the address returned stays valid when later loads make
    // the list grow.
    textures.push_back(std::move(record));
    CLogger::Log(("CTexManager6 : texture loaded : " + textures.back()->key).c_str());
    return textures.back().get();
}

// Searches in load order. If a key was loaded twice, the earlier record answers for it.
const CTexture6* CTexManager6::Find(const char* key) const {
    if (key == nullptr) return nullptr;
    for (const auto& record : textures)
        if (record->key == key) return record.get();
    return nullptr;
}

Surface* CTexManager6::GetTexture(const char* key) const {
    const CTexture6* record = Find(key);
    return record != nullptr ? record->texture : nullptr;
}

Surface* CTexManager6::GetSurface(const char* key) const {
    const CTexture6* record = Find(key);
    return record != nullptr ? record->surface.get() : nullptr;
}

std::int32_t CTexManager6::GetWidth(const char* key) const {
    const CTexture6* record = Find(key);
    return record != nullptr ? record->width : 0;
}

std::int32_t CTexManager6::GetHeight(const char* key) const {
    const CTexture6* record = Find(key);
    return record != nullptr ? record->height : 0;
}

// The formats and the initialised flag stay, so new textures can be loaded without another Init.
void CTexManager6::ReleaseAll() {
    if (!initialised) return;
    for (auto& record : textures) record->Release();
    textures.clear();
}

void CTexManager6::Release(const char* key) {
    if (key == nullptr) return;
    for (auto record = textures.begin(); record != textures.end(); ++record) {
        if ((*record)->key != key) continue;
        (*record)->Release();
        textures.erase(record);
        return;
    }
}

HRESULT CTexManager6::RestoreSurfaces() {
    for (auto& record : textures) {
        Surface* surface = record->surface.get();
        // Only a surface that reports a loss is restored, and the result of Restore does not
        // affect the S_OK returned.
        if (surface != nullptr && surface->IsLost() != S_OK) surface->Restore();
    }
    return S_OK;
}
