#pragma once
// The display device as the logic uses it: a display object that owns the
// screen mode, surfaces (primary with its back buffer, z-buffer, plain
// surfaces, textures), the 3-D device and its viewport. Objects are owned by
// whoever created them; destroying the owning pointer releases it.
#include <cstdint>
#include <memory>

#include "platform/Messages.h"
#include "platform/Result.h"

class Device3D;
class Viewport;

// Pixel format flags and the 32-byte pixel format record.
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;
constexpr std::uint32_t DDPF_ZBUFFER = 0x400;
constexpr std::uint32_t DDPF_STENCILBUFFER = 0x4000;

struct PixelFormat {
    std::uint32_t size = 0;  // 32 once filled in
    std::uint32_t flags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;      // RGB bit count, or z-buffer bit depth
    std::uint32_t redMask = 0;       // or stencil bit depth
    std::uint32_t greenMask = 0;     // or z bit mask
    std::uint32_t blueMask = 0;      // or stencil bit mask
    std::uint32_t alphaMask = 0;

    std::uint32_t ZBufferBitDepth() const { return bitCount; }
    std::uint32_t StencilBitDepth() const { return redMask; }
};
static_assert(sizeof(PixelFormat) == 32, "the pixel format record is 32 bytes");

// Surface capabilities and description flags the logic passes.
constexpr std::uint32_t DDSD_CAPS = 0x1;
constexpr std::uint32_t DDSD_HEIGHT = 0x2;
constexpr std::uint32_t DDSD_WIDTH = 0x4;
constexpr std::uint32_t DDSD_PITCH = 0x8;
constexpr std::uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr std::uint32_t DDSD_TEXTURESTAGE = 0x100000;

constexpr std::uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr std::uint32_t DDSCAPS_FLIP = 0x10;
constexpr std::uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr std::uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr std::uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr std::uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr std::uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr std::uint32_t DDSCAPS_ZBUFFER = 0x20000;

constexpr std::uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr std::uint32_t DDSCL_EXCLUSIVE = 0x10;
constexpr std::uint32_t DDFLIP_WAIT = 0x1;

struct SurfaceDesc {
    std::uint32_t size = 124;
    std::uint32_t flags = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::int32_t pitch = 0;
    std::uint32_t backBufferCount = 0;
    PixelFormat pixelFormat;
    std::uint32_t caps = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t textureStage = 0;
    void* surface = nullptr;  // first byte while locked
};

class Surface {
public:
    virtual ~Surface() = default;
    // Non-zero (DDERR_SURFACELOST) while the surface memory is gone.
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
    // The back buffer of a flipping chain; the returned object is a second
    // reference to it.
    virtual HRESULT GetAttachedSurface(std::uint32_t caps, std::unique_ptr<Surface>* attached) = 0;
    virtual HRESULT AddAttachedSurface(Surface* attached) = 0;
    virtual HRESULT Flip(std::uint32_t flags) = 0;
    virtual HRESULT GetSurfaceDesc(SurfaceDesc* desc) = 0;
};

struct ViewportDesc {
    std::uint32_t size = 44;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    float minZ = 0, maxZ = 0;
};

class Viewport {
public:
    virtual ~Viewport() = default;
    virtual HRESULT SetViewport2(const ViewportDesc& desc) = 0;
};

class Device3D {
public:
    virtual ~Device3D() = default;
    virtual HRESULT AddViewport(Viewport* viewport) = 0;
    virtual HRESULT SetCurrentViewport(Viewport* viewport) = 0;
};

// Called once per depth format; returns true to go on with the next one.
using ZBufferFormatCallback = bool (*)(const PixelFormat& format, void* context);

class Direct3D {
public:
    virtual ~Direct3D() = default;
    virtual HRESULT EnumZBufferFormats(ZBufferFormatCallback callback, void* context) = 0;
    virtual HRESULT CreateDevice(Surface* renderTarget, std::unique_ptr<Device3D>* device) = 0;
    virtual HRESULT CreateViewport(std::unique_ptr<Viewport>* viewport) = 0;
};

// The interface on which surfaces are made and the 3-D device is found.
class Display4 {
public:
    virtual ~Display4() = default;
    virtual HRESULT CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* surface) = 0;
    virtual HRESULT QueryDirect3D(std::unique_ptr<Direct3D>* direct3D) = 0;
};

// The display object: screen mode and exclusive use of it.
class Display {
public:
    virtual ~Display() = default;
    virtual HRESULT QueryDisplay4(std::unique_ptr<Display4>* display4) = 0;
    virtual HRESULT SetCooperativeLevel(WindowHandle window, std::uint32_t flags) = 0;
    virtual HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
};

class DisplaySystem {
public:
    virtual ~DisplaySystem() = default;
    virtual HRESULT CreateDisplay(std::unique_ptr<Display>* display) = 0;
};
