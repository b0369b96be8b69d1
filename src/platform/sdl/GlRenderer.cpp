// Checklist (see GlRenderer.h for the whole picture):
// - primitives: triangle lists, strips and fans, indexed or not; any other
//   primitive is refused with E_INVALIDARG;
// - vertex layouts: XYZRHW or XYZ position, optional normal (ignored: no
//   lighting), diffuse, specular (ignored), up to eight coordinate sets of
//   which the two the stages index are used;
// - blend factors ZERO, ONE, SRC/DEST COLOR and ALPHA and their inverses;
// - depth: ZENABLE, ZWRITEENABLE, ZFUNC; culling NONE, CW, CCW;
// - addressing WRAP, MIRROR, CLAMP; point or linear filtering, no mipmaps.
#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/DisplayFormats.h"
#include "platform/sdl/GlShaders.h"
#include "platform/sdl/GlXErrors.h"

namespace {

constexpr GLuint kUploadUnit = 2;
constexpr double kTickSeconds = 1.0 / 60.0;

GLenum BlendFactor(std::uint32_t blend) {
    switch (blend) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

GLenum DepthFunc(std::uint32_t func) {
    switch (func) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        case D3DCMP_ALWAYS: return GL_ALWAYS;
        default: return GL_LEQUAL;
    }
}

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool UsesArg(const std::uint32_t* stage, std::uint32_t arg) {
    if (stage[0] == 0) return false;
    bool used = (stage[1] & D3DTA_SELECTMASK) == arg || (stage[2] & D3DTA_SELECTMASK) == arg;
    if (stage[3] != 0) used = used || (stage[4] & D3DTA_SELECTMASK) == arg || (stage[5] & D3DTA_SELECTMASK) == arg;
    return used;
}

// Which arguments an op really reads: SELECTARG1 never looks at arg2.
void DropUnread(std::uint32_t op, std::uint32_t* arg1, std::uint32_t* arg2) {
    if (op == D3DTOP_SELECTARG1 || op == 0) *arg2 = 0;
    if (op == D3DTOP_SELECTARG2) *arg1 = 0;
    if (op == 0) *arg1 = 0;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

}  // namespace

Rect LetterboxRect(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return Rect{0, 0, dstWidth, dstHeight};
    // Compare w/h ratios in integers: dst is wider when dstW * srcH > srcW * dstH.
    const long long wide = static_cast<long long>(dstWidth) * srcHeight;
    const long long tall = static_cast<long long>(srcWidth) * dstHeight;
    int w = dstWidth, h = dstHeight;
    if (wide > tall) w = static_cast<int>((static_cast<long long>(srcWidth) * dstHeight + srcHeight / 2) / srcHeight);
    else if (wide < tall) h = static_cast<int>((static_cast<long long>(srcHeight) * dstWidth + srcWidth / 2) / srcWidth);
    const int x = (dstWidth - w) / 2;
    const int y = (dstHeight - h) / 2;
    return Rect{x, y, x + w, y + h};
}

std::shared_ptr<GlRenderer> GlRenderer::Create() {
    std::shared_ptr<GlRenderer> renderer(new GlRenderer());
    if (!renderer->Init()) return nullptr;
    return renderer;
}

bool GlRenderer::Init() {
    // SDL keeps the desktop from blanking while its video runs unless told
    // otherwise before the first start; the window system says the same.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted = true;
    // Without an X server SDL quietly picks a driver that shows nothing; a
    // screensaver with nothing to show ends instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return false;
    if (std::strcmp(driver, "x11") == 0) InstallXErrorHandler();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    hidden = SDL_CreateWindow("hollowmere-gl", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (hidden == nullptr) return false;
    context = SDL_GL_CreateContext(hidden);
    if (context == nullptr) return false;
    current = hidden;
    if (epoxy_gl_version() < 33) return false;

    GLint textureMax = 0, renderbufferMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureMax);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferMax);
    maxSize = std::min(textureMax, renderbufferMax);

    vertexShader = Compile(GL_VERTEX_SHADER, kGlVertexShader);
    if (vertexShader == 0) return false;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // 0xAARRGGBB little-endian is B, G, R, A in memory: GL_BGRA reads it as is.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex),
                          reinterpret_cast<void*>(offsetof(GlVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, tex0)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, tex1)));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    const char* noPacing = std::getenv("HOLLOWMERE_NO_PACING");
    if (noPacing != nullptr && noPacing[0] != '\0' && noPacing[0] != '0') pacingEnabled = false;
    ResetDevice();
    return true;
}

GlRenderer::~GlRenderer() {
    if (context != nullptr) {
        if (current != hidden) SDL_GL_MakeCurrent(hidden, context);
        for (auto& entry : programs) glDeleteProgram(entry.second.id);
        for (auto& entry : samplers) glDeleteSamplers(1, &entry.second);
        if (vertexShader != 0) glDeleteShader(vertexShader);
        if (vbo != 0) glDeleteBuffers(1, &vbo);
        if (vao != 0) glDeleteVertexArrays(1, &vao);
        if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
        if (colorTexture != 0) glDeleteTextures(1, &colorTexture);
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (hidden != nullptr) SDL_DestroyWindow(hidden);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlRenderer::MakeCurrent() {
    if (window != nullptr && windowOpen && !windowOpen(window)) {
        // Destroyed under us: never touch it again.
        window = nullptr;
        windowOpen = nullptr;
        if (current != hidden) current = nullptr;
    }
    SDL_Window* wanted = window != nullptr ? window : hidden;
    if (current == wanted) return;
    if (SDL_GL_MakeCurrent(wanted, context) == 0) current = wanted;
}

bool GlRenderer::AttachWindow(SDL_Window* target) {
    Flush();
    window = target;
    MakeCurrent();
    if (window == nullptr) return true;
    if (current != window) {
        window = nullptr;
        MakeCurrent();
        return false;
    }
    boundDrawFramebuffer = ~0u;
    selfPacing = SDL_GL_SetSwapInterval(1) != 0;
    return true;
}

bool GlRenderer::CreateBackBuffer(int w, int h, int depthBits) {
    MakeCurrent();
    Flush();
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (colorTexture != 0) DeleteTexture(colorTexture);
    framebuffer = colorTexture = 0;
    colorTexture = NewTexture();
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    activeUnit = kUploadUnit;
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    boundTexture[kUploadUnit] = colorTexture;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (depthBits == 16)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glGenFramebuffers(1, &framebuffer);
    BindFramebuffer(framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer);
        DeleteTexture(colorTexture);
        framebuffer = colorTexture = 0;
        boundDrawFramebuffer = ~0u;
        return false;
    }
    width = w;
    height = h;
    bits = depthBits;
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool GlRenderer::AttachDepth(GLuint renderbuffer, bool withStencil) {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    BindFramebuffer(framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, renderbuffer);
    return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

GLuint GlRenderer::NewTexture() {
    MakeCurrent();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void GlRenderer::DeleteTexture(GLuint texture) {
    if (texture == 0) return;
    MakeCurrent();
    if (!batch.empty() && (batchState.texture[0] == texture || batchState.texture[1] == texture)) Flush();
    for (std::size_t i = 0; i < device.textureIds.size(); ++i) {
        if (device.textureIds[i] == texture) {
            device.textureIds[i] = 0;
            device.textures[i] = nullptr;
        }
    }
    for (GLuint& bound : boundTexture)
        if (bound == texture) bound = ~0u;
    stateKnown = false;
    glDeleteTextures(1, &texture);
}

void GlRenderer::Upload(GLuint texture, int w, int h, GLenum internalFormat, GLenum format, GLenum type,
                        const void* pixels) {
    MakeCurrent();
    if (!batch.empty() && (batchState.texture[0] == texture || batchState.texture[1] == texture)) Flush();
    if (activeUnit != kUploadUnit) {
        glActiveTexture(GL_TEXTURE0 + kUploadUnit);
        activeUnit = kUploadUnit;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture[kUploadUnit] = texture;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, format, type, pixels);
}

GLuint GlRenderer::NewDepthBuffer(int w, int h, GLenum format) {
    MakeCurrent();
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &renderbuffer);
        return 0;
    }
    return renderbuffer;
}

void GlRenderer::DeleteDepthBuffer(GLuint renderbuffer) {
    if (renderbuffer == 0) return;
    MakeCurrent();
    Flush();
    glDeleteRenderbuffers(1, &renderbuffer);
}

void GlRenderer::ResetDevice() {
    for (std::uint32_t s = 0; s < device.renderStates.size(); ++s) device.renderStates[s] = DefaultRenderState(s);
    for (std::uint32_t stage = 0; stage < device.stageStates.size(); ++stage)
        for (std::uint32_t type = 0; type < device.stageStates[stage].size(); ++type)
            device.stageStates[stage][type] = DefaultTextureStageState(stage, type);
    device.textures.fill(nullptr);
    device.textureIds.fill(0);
    device.transforms.fill(IdentityMatrix());
    device.inScene = false;
    transformDirty = true;
}

void GlRenderer::ForgetSurface(Surface* surface) {
    for (std::size_t i = 0; i < device.textures.size(); ++i) {
        if (device.textures[i] == surface) {
            device.textures[i] = nullptr;
            device.textureIds[i] = 0;
        }
    }
}

GlDrawState GlRenderer::CurrentState() const {
    GlDrawState state;
    std::memset(&state, 0, sizeof state);
    const auto& rs = device.renderStates;
    bool active = true;
    bool readsFactor = false;
    for (int s = 0; s < 2; ++s) {
        const auto& ss = device.stageStates[static_cast<std::size_t>(s)];
        active = active && ss[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        if (!active) break;
        std::uint32_t* k = state.stage[s];
        k[0] = ss[D3DTSS_COLOROP];
        k[1] = ss[D3DTSS_COLORARG1];
        k[2] = ss[D3DTSS_COLORARG2];
        DropUnread(k[0], &k[1], &k[2]);
        if (ss[D3DTSS_ALPHAOP] != D3DTOP_DISABLE) {
            k[3] = ss[D3DTSS_ALPHAOP];
            k[4] = ss[D3DTSS_ALPHAARG1];
            k[5] = ss[D3DTSS_ALPHAARG2];
            DropUnread(k[3], &k[4], &k[5]);
        }
        readsFactor = readsFactor || UsesArg(k, D3DTA_TFACTOR) || k[0] == D3DTOP_BLENDFACTORALPHA ||
                      k[3] == D3DTOP_BLENDFACTORALPHA;
        const bool readsTexture = UsesArg(k, D3DTA_TEXTURE) || k[0] == D3DTOP_BLENDTEXTUREALPHA ||
                                  k[3] == D3DTOP_BLENDTEXTUREALPHA;
        if (readsTexture && device.textureIds[static_cast<std::size_t>(s)] != 0) {
            state.texture[s] = device.textureIds[static_cast<std::size_t>(s)];
            std::uint32_t address = ss[D3DTSS_ADDRESSU];
            state.sampler[s] = (address & 0xF) | ((ss[D3DTSS_ADDRESSV] & 0xF) << 12) |
                               ((ss[D3DTSS_MAGFILTER] & 0xF) << 4) | ((ss[D3DTSS_MINFILTER] & 0xF) << 8);
        }
    }
    if (readsFactor) state.factor = rs[D3DRENDERSTATE_TEXTUREFACTOR];
    state.blendEnable = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    if (state.blendEnable) {
        state.srcBlend = rs[D3DRENDERSTATE_SRCBLEND];
        state.destBlend = rs[D3DRENDERSTATE_DESTBLEND];
    }
    state.zEnable = rs[D3DRENDERSTATE_ZENABLE] != 0;
    if (state.zEnable) {
        state.zWrite = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
        state.zFunc = rs[D3DRENDERSTATE_ZFUNC];
    }
    state.cull = rs[D3DRENDERSTATE_CULLMODE];
    return state;
}

void GlRenderer::UpdateTransform() {
    if (!transformDirty) return;
    worldViewProjection =
        Multiply(Multiply(device.transforms[D3DTRANSFORMSTATE_WORLD], device.transforms[D3DTRANSFORMSTATE_VIEW]),
                 device.transforms[D3DTRANSFORMSTATE_PROJECTION]);
    transformDirty = false;
}

HRESULT GlRenderer::Draw(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices, std::uint32_t vertexCount,
                         const std::uint16_t* indices, std::uint32_t indexCount) {
    const std::uint32_t stride = VertexStride(fvf);
    if (stride == 0 || vertices == nullptr) return E_INVALIDARG;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) return E_INVALIDARG;
    if (framebuffer == 0) return DDERR_SURFACELOST;
    const std::uint32_t count = indices != nullptr ? indexCount : vertexCount;
    if (count < 3) return S_OK;

    // Transform every vertex once, then assemble triangles from the results.
    scratch.resize(vertexCount);
    const bool pretransformed = (fvf & D3DFVF_XYZRHW) != 0;
    if (!pretransformed) UpdateTransform();
    const std::uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    std::size_t colorOffset = pretransformed ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) colorOffset += 12;
    std::size_t texOffset = colorOffset + ((fvf & D3DFVF_DIFFUSE) ? 4 : 0) + ((fvf & D3DFVF_SPECULAR) ? 4 : 0);
    const std::uint32_t index0 = device.stageStates[0][D3DTSS_TEXCOORDINDEX];
    const std::uint32_t index1 = device.stageStates[1][D3DTSS_TEXCOORDINDEX];
    const float sx = 2.0f / static_cast<float>(width);
    const float sy = 2.0f / static_cast<float>(height);
    const auto* base = static_cast<const std::uint8_t*>(vertices);
    const D3DMATRIX& m = worldViewProjection;
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const std::uint8_t* v = base + static_cast<std::size_t>(i) * stride;
        GlVertex& out = scratch[i];
        float p[4];
        std::memcpy(p, v, pretransformed ? 16 : 12);
        if (pretransformed) {
            const float w = p[3] > 0.0f ? 1.0f / p[3] : 1.0f;
            out.position[0] = (p[0] * sx - 1.0f) * w;
            out.position[1] = (1.0f - p[1] * sy) * w;
            out.position[2] = (2.0f * p[2] - 1.0f) * w;
            out.position[3] = w;
        } else {
            float c[4];
            for (int j = 0; j < 4; ++j) c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
            // Direct3D clips z to 0..w, GL to -w..w.
            out.position[0] = c[0];
            out.position[1] = c[1];
            out.position[2] = 2.0f * c[2] - c[3];
            out.position[3] = c[3];
        }
        if (fvf & D3DFVF_DIFFUSE) std::memcpy(&out.color, v + colorOffset, 4);
        else out.color = 0xFFFFFFFFu;
        if (index0 < sets) std::memcpy(out.tex0, v + texOffset + 8 * index0, 8);
        else out.tex0[0] = out.tex0[1] = 0.0f;
        if (index1 < sets) std::memcpy(out.tex1, v + texOffset + 8 * index1, 8);
        else out.tex1[0] = out.tex1[1] = 0.0f;
    }

    const GlDrawState state = CurrentState();
    if (!batch.empty() && std::memcmp(&state, &batchState, sizeof state) != 0) Flush();
    batchState = state;
    auto at = [&](std::uint32_t k) -> const GlVertex& {
        std::uint32_t index = indices != nullptr ? indices[k] : k;
        static const GlVertex none{};
        return index < vertexCount ? scratch[index] : none;
    };
    const std::size_t first = batch.size();
    if (type == D3DPT_TRIANGLELIST) {
        for (std::uint32_t k = 0; k + 2 < count; k += 3) {
            batch.push_back(at(k));
            batch.push_back(at(k + 1));
            batch.push_back(at(k + 2));
        }
    } else if (type == D3DPT_TRIANGLESTRIP) {
        // Every second triangle of a strip is turned round so all keep the winding of the first.
        for (std::uint32_t k = 0; k + 2 < count; ++k) {
            batch.push_back(at((k & 1) ? k + 1 : k));
            batch.push_back(at((k & 1) ? k : k + 1));
            batch.push_back(at(k + 2));
        }
    } else {
        for (std::uint32_t k = 1; k + 1 < count; ++k) {
            batch.push_back(at(0));
            batch.push_back(at(k));
            batch.push_back(at(k + 1));
        }
    }
    (void)first;
    return S_OK;
}

void GlRenderer::Blit(GLuint texture, int texWidth, int texHeight, const Rect& source, const Rect& dest) {
    if (framebuffer == 0 || texWidth <= 0 || texHeight <= 0) return;
    GlDrawState state;
    std::memset(&state, 0, sizeof state);
    state.stage[0][0] = D3DTOP_SELECTARG1;
    state.stage[0][1] = D3DTA_TEXTURE;
    state.texture[0] = texture;
    const bool sameSize = (source.right - source.left) == (dest.right - dest.left) &&
                          (source.bottom - source.top) == (dest.bottom - dest.top);
    const std::uint32_t filter = sameSize ? D3DTFG_POINT : D3DTFG_LINEAR;
    state.sampler[0] = D3DTADDRESS_CLAMP | (D3DTADDRESS_CLAMP << 12) | (filter << 4) | (filter << 8);
    state.cull = D3DCULL_NONE;
    if (!batch.empty() && std::memcmp(&state, &batchState, sizeof state) != 0) Flush();
    batchState = state;

    const float u0 = static_cast<float>(source.left) / static_cast<float>(texWidth);
    const float u1 = static_cast<float>(source.right) / static_cast<float>(texWidth);
    const float v0 = static_cast<float>(source.top) / static_cast<float>(texHeight);
    const float v1 = static_cast<float>(source.bottom) / static_cast<float>(texHeight);
    const float x0 = 2.0f * static_cast<float>(dest.left) / static_cast<float>(width) - 1.0f;
    const float x1 = 2.0f * static_cast<float>(dest.right) / static_cast<float>(width) - 1.0f;
    const float y0 = 1.0f - 2.0f * static_cast<float>(dest.top) / static_cast<float>(height);
    const float y1 = 1.0f - 2.0f * static_cast<float>(dest.bottom) / static_cast<float>(height);
    const GlVertex tl{{x0, y0, 0, 1}, 0xFFFFFFFFu, {u0, v0}, {0, 0}};
    const GlVertex tr{{x1, y0, 0, 1}, 0xFFFFFFFFu, {u1, v0}, {0, 0}};
    const GlVertex bl{{x0, y1, 0, 1}, 0xFFFFFFFFu, {u0, v1}, {0, 0}};
    const GlVertex br{{x1, y1, 0, 1}, 0xFFFFFFFFu, {u1, v1}, {0, 0}};
    for (const GlVertex* v : {&tl, &bl, &tr, &tr, &bl, &br}) batch.push_back(*v);
}

void GlRenderer::BindFramebuffer(GLuint draw) {
    if (boundDrawFramebuffer == draw) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    boundDrawFramebuffer = draw;
}

GLuint GlRenderer::SamplerFor(std::uint32_t key) {
    auto found = samplers.find(key);
    if (found != samplers.end()) return found->second;
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    auto wrap = [](std::uint32_t address) {
        return address == D3DTADDRESS_CLAMP    ? GL_CLAMP_TO_EDGE
               : address == D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT
                                               : GL_REPEAT;
    };
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(key & 0xF));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap((key >> 12) & 0xF));
    const std::uint32_t mag = (key >> 4) & 0xF;
    const std::uint32_t min = (key >> 8) & 0xF;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min == D3DTFN_POINT ? GL_NEAREST : GL_LINEAR);
    samplers[key] = sampler;
    return sampler;
}

GlRenderer::Program& GlRenderer::ProgramFor(const GlDrawState& state) {
    std::array<std::uint32_t, 14> key{};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 6; ++i) key[static_cast<std::size_t>(s * 6 + i)] = state.stage[s][i];
    key[12] = state.texture[0] != 0;
    key[13] = state.texture[1] != 0;
    auto found = programs.find(key);
    if (found != programs.end()) return found->second;
    Program& program = programs[key];
    const std::string text = GlFragmentShader(key);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, text.c_str());
    GLuint id = glCreateProgram();
    glAttachShader(id, vertexShader);
    if (fragment != 0) glAttachShader(id, fragment);
    glLinkProgram(id);
    if (fragment != 0) glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) SDL_LogError(SDL_LOG_CATEGORY_RENDER, "stage program failed to link");
    program.id = id;
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(id, "uTex1"), 1);
    program.factor = glGetUniformLocation(id, "uFactor");
    program.lastFactor = 0;
    if (program.factor >= 0) glUniform4f(program.factor, 0, 0, 0, 0);
    appliedProgram = id;
    return program;
}

void GlRenderer::Apply(const GlDrawState& s) {
    BindFramebuffer(framebuffer);
    Program& program = ProgramFor(s);
    if (appliedProgram != program.id) {
        glUseProgram(program.id);
        appliedProgram = program.id;
    }
    if (program.factor >= 0 && program.lastFactor != s.factor) {
        const std::uint32_t f = s.factor;
        glUniform4f(program.factor, ((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                    ((f >> 24) & 0xFF) / 255.0f);
        program.lastFactor = f;
    }
    for (GLuint unit = 0; unit < 2; ++unit) {
        if (s.texture[unit] == 0) continue;  // the variant does not sample this unit
        if (boundTexture[unit] != s.texture[unit]) {
            if (activeUnit != unit) {
                glActiveTexture(GL_TEXTURE0 + unit);
                activeUnit = unit;
            }
            glBindTexture(GL_TEXTURE_2D, s.texture[unit]);
            boundTexture[unit] = s.texture[unit];
        }
        GLuint sampler = SamplerFor(s.sampler[unit]);
        if (boundSampler[unit] != sampler) {
            glBindSampler(unit, sampler);
            boundSampler[unit] = sampler;
        }
    }
    const bool all = !stateKnown;
    if (all || s.blendEnable != applied.blendEnable) {
        if (s.blendEnable) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
    }
    if (s.blendEnable && (all || s.srcBlend != applied.srcBlend || s.destBlend != applied.destBlend ||
                          !applied.blendEnable))
        glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.destBlend));
    if (all || s.zEnable != applied.zEnable) {
        if (s.zEnable) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
    }
    if (s.zEnable) {
        if (all || s.zFunc != applied.zFunc || !applied.zEnable) glDepthFunc(DepthFunc(s.zFunc));
        if (depthMask != (s.zWrite != 0)) {
            glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
            depthMask = s.zWrite != 0;
        }
    }
    if (all || s.cull != applied.cull) {
        // The back buffer is stored GL-way up, so what Direct3D sees as
        // counter-clockwise on screen is counter-clockwise here too.
        if (s.cull == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(s.cull == D3DCULL_CCW ? GL_CW : GL_CCW);
        }
    }
    applied = s;
    stateKnown = true;
}

void GlRenderer::Flush() {
    if (batch.empty()) return;
    MakeCurrent();
    Apply(batchState);
    const std::size_t bytes = batch.size() * sizeof(GlVertex);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > vboCapacity) {
        vboCapacity = std::max(bytes, vboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old store so the driver need not wait for the last draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.data());
    glViewport(0, 0, width, height);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    ++drawCalls;
    batch.clear();
}

void GlRenderer::Clear(const Rect* rects, std::uint32_t count, std::uint32_t flags, std::uint32_t color, float z) {
    if (framebuffer == 0) return;
    MakeCurrent();
    Flush();
    BindFramebuffer(framebuffer);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     ((color >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(z);
        if (!depthMask) {
            glDepthMask(GL_TRUE);
            depthMask = true;
        }
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask == 0) return;
    if (count == 0 || rects == nullptr) {
        glClear(mask);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const int left = std::max(0, r.left), top = std::max(0, r.top);
        const int right = std::min(width, r.right), bottom = std::min(height, r.bottom);
        if (left >= right || top >= bottom) continue;
        glScissor(left, height - bottom, right - left, bottom - top);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::Pace() {
    if (!selfPacing || !pacingEnabled) return;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t period = static_cast<std::uint64_t>(static_cast<double>(frequency) * kTickSeconds);
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (nextDue == 0 || now > nextDue + period) {
        // Late by more than a tick (or first frame): start counting from now.
        nextDue = now + period;
        return;
    }
    while (now < nextDue) {
        const std::uint64_t ms = (nextDue - now) * 1000 / frequency;
        SDL_Delay(static_cast<Uint32>(ms > 0 ? ms : 1));
        now = SDL_GetPerformanceCounter();
    }
    nextDue += period;
}

bool GlRenderer::Present() {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    if (window != nullptr && current == window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        BindFramebuffer(0);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Rect to = LetterboxRect(width, height, w, h);
        glBlitFramebuffer(0, 0, width, height, to.left, to.top, to.right, to.bottom, GL_COLOR_BUFFER_BIT,
                          (to.right - to.left == width && to.bottom - to.top == height) ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(window);
    }
    Pace();
    return true;
}

bool GlRenderer::ReadBackBuffer(std::vector<std::uint32_t>* argb) {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * height);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    argb->resize(rows.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(argb->data() + static_cast<std::size_t>(y) * width,
                    rows.data() + static_cast<std::size_t>(height - 1 - y) * width, sizeof(std::uint32_t) * width);
    return true;
}

bool GlRenderer::ReadBackBuffer16(std::vector<std::uint16_t>* rgb565) {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<std::uint16_t> rows(static_cast<std::size_t>(width) * height);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rows.data());
    rgb565->resize(rows.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(rgb565->data() + static_cast<std::size_t>(y) * width,
                    rows.data() + static_cast<std::size_t>(height - 1 - y) * width, sizeof(std::uint16_t) * width);
    return true;
}

bool GlRenderer::ReadWindow(std::vector<std::uint32_t>* argb, int* w, int* h) {
    if (window == nullptr) return false;
    MakeCurrent();
    Flush();
    SDL_GL_GetDrawableSize(window, w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_FRONT);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(*w) * *h);
    glReadPixels(0, 0, *w, *h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    glReadBuffer(GL_BACK);
    argb->resize(rows.size());
    for (int y = 0; y < *h; ++y)
        std::memcpy(argb->data() + static_cast<std::size_t>(y) * *w,
                    rows.data() + static_cast<std::size_t>(*h - 1 - y) * *w, sizeof(std::uint32_t) * *w);
    return true;
}
