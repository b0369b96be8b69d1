#pragma once
// The display device as the logic uses it: a display object that owns the
// screen mode, surfaces (primary with its back buffer, z-buffer, plain
// surfaces, textures), the 3-D device and its viewport. Objects are owned by
// whoever created them; destroying the owning pointer releases it.
#include <cstdint>
#include <memory>

#include "platform/Messages.h"
#include "platform/Result.h"
#include "platform/WindowSystem.h"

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

constexpr std::uint32_t DDSCAPS2_TEXTUREMANAGE = 0x10;

constexpr std::uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr std::uint32_t DDSCL_NORMAL = 0x8;
constexpr std::uint32_t DDSCL_EXCLUSIVE = 0x10;
constexpr std::uint32_t DDFLIP_WAIT = 0x1;
constexpr std::uint32_t DDLOCK_WAIT = 0x1;
constexpr std::uint32_t DDLOCK_READONLY = 0x10;
constexpr std::uint32_t DDLOCK_WRITEONLY = 0x20;
constexpr std::uint32_t DDBLT_WAIT = 0x1000000;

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
    // Whole surface when rect is null. The pointer and pitch arrive in desc
    // and stay valid until Unlock.
    virtual HRESULT Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags) = 0;
    virtual HRESULT Unlock(const Rect* rect) = 0;
    // Copies source's sourceRect (whole source when null) stretched onto
    // destRect of this surface (whole surface when null).
    virtual HRESULT Blt(const Rect* destRect, Surface* source, const Rect* sourceRect, std::uint32_t flags) = 0;
};

struct ViewportDesc {
    std::uint32_t size = 44;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    float minZ = 0, maxZ = 0;
};

constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr std::uint32_t D3DCLEAR_STENCIL = 0x4;

class Viewport {
public:
    virtual ~Viewport() = default;
    virtual HRESULT SetViewport2(const ViewportDesc& desc) = 0;
    // color is 0xAARRGGBB, z in 0..1.
    virtual HRESULT Clear2(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t color,
                           float z, std::uint32_t stencil) = 0;
};

// Render states and their values.
using D3DRENDERSTATETYPE = std::uint32_t;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_ZENABLE = 7;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_ALPHATESTENABLE = 15;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_SRCBLEND = 19;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_DESTBLEND = 20;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_CULLMODE = 22;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_ZFUNC = 23;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_DITHERENABLE = 26;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr D3DRENDERSTATETYPE D3DRENDERSTATE_TEXTUREFACTOR = 60;

constexpr std::uint32_t D3DZB_FALSE = 0;
constexpr std::uint32_t D3DZB_TRUE = 1;

constexpr std::uint32_t D3DBLEND_ZERO = 1;
constexpr std::uint32_t D3DBLEND_ONE = 2;
constexpr std::uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr std::uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr std::uint32_t D3DBLEND_SRCALPHA = 5;
constexpr std::uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr std::uint32_t D3DBLEND_DESTALPHA = 7;
constexpr std::uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr std::uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr std::uint32_t D3DBLEND_INVDESTCOLOR = 10;

constexpr std::uint32_t D3DCULL_NONE = 1;
constexpr std::uint32_t D3DCULL_CW = 2;
constexpr std::uint32_t D3DCULL_CCW = 3;

constexpr std::uint32_t D3DCMP_NEVER = 1;
constexpr std::uint32_t D3DCMP_LESS = 2;
constexpr std::uint32_t D3DCMP_EQUAL = 3;
constexpr std::uint32_t D3DCMP_LESSEQUAL = 4;
constexpr std::uint32_t D3DCMP_GREATER = 5;
constexpr std::uint32_t D3DCMP_NOTEQUAL = 6;
constexpr std::uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr std::uint32_t D3DCMP_ALWAYS = 8;

// Texture stage states and their values.
using D3DTEXTURESTAGESTATETYPE = std::uint32_t;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLOROP = 1;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG1 = 2;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG2 = 3;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAOP = 4;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG1 = 5;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG2 = 6;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_TEXCOORDINDEX = 11;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ADDRESS = 12;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ADDRESSU = 13;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ADDRESSV = 14;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MAGFILTER = 16;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MINFILTER = 17;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MIPFILTER = 18;

constexpr std::uint32_t D3DTOP_DISABLE = 1;
constexpr std::uint32_t D3DTOP_SELECTARG1 = 2;
constexpr std::uint32_t D3DTOP_SELECTARG2 = 3;
constexpr std::uint32_t D3DTOP_MODULATE = 4;
constexpr std::uint32_t D3DTOP_MODULATE2X = 5;
constexpr std::uint32_t D3DTOP_MODULATE4X = 6;
constexpr std::uint32_t D3DTOP_ADD = 7;
constexpr std::uint32_t D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr std::uint32_t D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr std::uint32_t D3DTOP_BLENDFACTORALPHA = 14;
constexpr std::uint32_t D3DTOP_BLENDCURRENTALPHA = 16;

constexpr std::uint32_t D3DTA_SELECTMASK = 0xF;
constexpr std::uint32_t D3DTA_DIFFUSE = 0x0;
constexpr std::uint32_t D3DTA_CURRENT = 0x1;
constexpr std::uint32_t D3DTA_TEXTURE = 0x2;
constexpr std::uint32_t D3DTA_TFACTOR = 0x3;
constexpr std::uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr std::uint32_t D3DTA_ALPHAREPLICATE = 0x20;

constexpr std::uint32_t D3DTADDRESS_WRAP = 1;
constexpr std::uint32_t D3DTADDRESS_MIRROR = 2;
constexpr std::uint32_t D3DTADDRESS_CLAMP = 3;

constexpr std::uint32_t D3DTFG_POINT = 1;  // magnification
constexpr std::uint32_t D3DTFG_LINEAR = 2;
constexpr std::uint32_t D3DTFN_POINT = 1;  // minification
constexpr std::uint32_t D3DTFN_LINEAR = 2;
constexpr std::uint32_t D3DTFP_NONE = 1;  // between mipmap levels
constexpr std::uint32_t D3DTFP_POINT = 2;
constexpr std::uint32_t D3DTFP_LINEAR = 3;

using D3DTRANSFORMSTATETYPE = std::uint32_t;
constexpr D3DTRANSFORMSTATETYPE D3DTRANSFORMSTATE_WORLD = 1;
constexpr D3DTRANSFORMSTATETYPE D3DTRANSFORMSTATE_VIEW = 2;
constexpr D3DTRANSFORMSTATETYPE D3DTRANSFORMSTATE_PROJECTION = 3;

using D3DPRIMITIVETYPE = std::uint32_t;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLELIST = 4;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLESTRIP = 5;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLEFAN = 6;

// Vertex layout flags: position (x, y, z[, rhw]), [normal], [diffuse as
// 0xAARRGGBB], [texture coordinate pairs], in that order, all 32-bit.
constexpr std::uint32_t D3DFVF_XYZ = 0x002;
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_SPECULAR = 0x080;
constexpr std::uint32_t D3DFVF_TEX0 = 0x000;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
constexpr std::uint32_t D3DFVF_TEX2 = 0x200;
constexpr std::uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr std::uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr std::uint32_t D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

constexpr std::uint32_t D3DDP_WAIT = 0x1;

// What texture-format callbacks answer.
constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;

// A 4 x 4 matrix in row-vector convention (v' = v * M), rows in memory order.
struct D3DMATRIX {
    float m[4][4];
};
static_assert(sizeof(D3DMATRIX) == 64, "a matrix is sixteen packed floats");

// Called once per texture format the device accepts; D3DENUMRET_OK asks for the next.
using TextureFormatCallback = HRESULT (*)(PixelFormat* format, void* context);

class Device3D {
public:
    virtual ~Device3D() = default;
    virtual HRESULT AddViewport(Viewport* viewport) = 0;
    virtual HRESULT SetCurrentViewport(Viewport* viewport) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                         std::uint32_t* value) = 0;
    // The texture is borrowed: the caller keeps it alive while it is set;
    // releasing a surface unsets it from every stage.
    virtual HRESULT SetTexture(std::uint32_t stage, Surface* texture) = 0;
    virtual HRESULT GetTexture(std::uint32_t stage, Surface** texture) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) = 0;
    // vertexCount vertices of the layout fvf, packed.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                                  std::uint32_t vertexCount, std::uint32_t flags) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                                         std::uint32_t vertexCount, const std::uint16_t* indices,
                                         std::uint32_t indexCount, std::uint32_t flags) = 0;
    virtual HRESULT EnumTextureFormats(TextureFormatCallback callback, void* context) = 0;
};

// Bytes per vertex of a layout, 0 for layouts the device does not draw.
inline std::uint32_t VertexStride(std::uint32_t fvf) {
    std::uint32_t size = 0;
    if (fvf & D3DFVF_XYZRHW) size += 16;
    else if (fvf & D3DFVF_XYZ) size += 12;
    else return 0;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    size += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
}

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
    // At most this many flips a second (0: as many as the display takes).
    virtual HRESULT SetFrameRateCap(std::uint32_t framesPerSecond) = 0;
};

class DisplaySystem {
public:
    virtual ~DisplaySystem() = default;
    virtual HRESULT CreateDisplay(std::unique_ptr<Display>* display) = 0;
};
