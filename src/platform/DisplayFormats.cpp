/*
 * Builds the pixel format records, default states and identity matrix that describe a new 3-D
 * device. The colour formats are all put together from channel masks by one helper, and the depth
 * formats by another that derives its masks from bit counts. The functions keep no shared state,
 * so they can be called in any order and return fresh values.
 */
#include "platform/DisplayFormats.h"

PixelFormat RgbPixelFormat(std::uint32_t bitCount, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                           std::uint32_t alpha) {
    PixelFormat format;
    format.size = sizeof(PixelFormat);
    // The alpha flag follows from the mask alone, so a 16-bit format with masks 0x7C00, 0x03E0 and
    // 0x001F reports no alpha although its top bit is unused.
    format.flags = DDPF_RGB | (alpha != 0 ? DDPF_ALPHAPIXELS : 0);
    format.bitCount = bitCount;
    format.redMask = red;
    format.greenMask = green;
    format.blueMask = blue;
    format.alphaMask = alpha;
    return format;
}

PixelFormat BackBufferPixelFormat(std::uint32_t bitsPerPixel) {
    if (bitsPerPixel == 32) return RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (bitsPerPixel == 16) return RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0);
    return PixelFormat{};
}

std::vector<PixelFormat> TypicalTextureFormats() {
    return {
        RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0),
        RgbPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0),
        RgbPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
        RgbPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
        RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0),
        RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
    };
}

PixelFormat DepthPixelFormat(std::uint32_t depthBits, std::uint32_t stencilBits) {
    PixelFormat format;
    format.size = sizeof(PixelFormat);
    format.flags = DDPF_ZBUFFER | (stencilBits != 0 ? DDPF_STENCILBUFFER : 0);
    format.bitCount = depthBits;
    format.redMask = stencilBits;
    // depthBits is the total including stencil, so stencilBits must not exceed it. Depth takes the
    // low bits and stencil the high ones: (32, 8) gives 0x00FFFFFF here and 0xFF000000 below. A
    // full 32-bit depth is handled apart because shifting a 32-bit value by 32 is undefined.
    format.greenMask = depthBits >= 32 && stencilBits == 0 ? 0xFFFFFFFFu : ((1u << (depthBits - stencilBits)) - 1u);
    format.blueMask = stencilBits != 0 ? (((1u << stencilBits) - 1u) << (depthBits - stencilBits)) : 0;
    return format;
}

std::vector<PixelFormat> TypicalZBufferFormats() {
    return {DepthPixelFormat(16, 0), DepthPixelFormat(24, 0), DepthPixelFormat(32, 8), DepthPixelFormat(32, 0)};
}

std::uint32_t DefaultRenderState(D3DRENDERSTATETYPE state) {
    switch (state) {
        case D3DRENDERSTATE_ZENABLE: return D3DZB_TRUE;
        case D3DRENDERSTATE_ZWRITEENABLE: return 1;
        // One and zero make the source replace the destination, so turning on blending alone,
        // which starts at 0 through the default case, leaves drawing opaque.
        case D3DRENDERSTATE_SRCBLEND: return D3DBLEND_ONE;
        case D3DRENDERSTATE_DESTBLEND: return D3DBLEND_ZERO;
        case D3DRENDERSTATE_CULLMODE: return D3DCULL_CCW;
        case D3DRENDERSTATE_ZFUNC: return D3DCMP_LESSEQUAL;
        case D3DRENDERSTATE_TEXTUREFACTOR: return 0xFFFFFFFFu;
        default: return 0;
    }
}

std::uint32_t DefaultTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type) {
    switch (type) {
        // Only stage 0 starts active, multiplying the texture colour by the current colour while
        // taking alpha from the texture alone.
        case D3DTSS_COLOROP: return stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        case D3DTSS_ALPHAOP: return stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        case D3DTSS_COLORARG1:
        case D3DTSS_ALPHAARG1: return D3DTA_TEXTURE;
        case D3DTSS_COLORARG2:
        case D3DTSS_ALPHAARG2: return D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number, so stage 1 reads set 1.
        case D3DTSS_TEXCOORDINDEX: return stage;
        case D3DTSS_ADDRESS:
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV: return D3DTADDRESS_WRAP;
        case D3DTSS_MAGFILTER: return D3DTFG_POINT;
        case D3DTSS_MINFILTER: return D3DTFN_POINT;
        case D3DTSS_MIPFILTER: return D3DTFP_NONE;
        default: return 0;
    }
}

D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    // The braces above zeroed every element, so only the diagonal needs setting.
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}
