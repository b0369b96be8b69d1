// Checklist of drawing (see GlRenderer.h for the whole picture):
// - primitives: triangle lists, strips and fans, indexed or not; any other
//   primitive is refused with E_INVALIDARG;
// - vertex layouts: XYZRHW or XYZ position, optional normal (ignored: no
//   lighting), diffuse, specular (ignored), up to eight coordinate sets of
//   which the two the stages index are used;
// - blend factors ZERO, ONE, SRC/DEST COLOR and ALPHA and their inverses;
// - depth: ZENABLE, ZWRITEENABLE, ZFUNC; culling NONE, CW, CCW;
// - addressing WRAP, MIRROR, CLAMP; point or linear filtering, no mipmaps;
// - pre-transformed layers are scissored to where they can change the
//   picture (GlReach.h);
// - a flat layer at z 0 is drawn without a depth test; one that writes
//   depth keeps its vertices until the depth is cleared, and draws them
//   depth only before any batch that could tell the difference; a clear of
//   the whole depth buffer waits for that batch too;
// - what is done to the back buffer is kept until the present, which runs
//   it only where the frame differs from the last (GlDamage.h, GlFrame.cpp).
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/GlShaders.h"

namespace {

// Turns Direct3D draws, blits and clears into OpenGL calls, joining neighbouring draws of equal
// state into one batch of triangles. Draw converts vertices to clip space, takes a normalised
// state from CurrentState and appends to the batch; a different state first sends what is pending
// through Flush, which uses Apply, SetScissor and Submit. Depth that a scissor cut away waits in
// depthOwed until PayDepth draws it or a clear of the whole buffer drops it. Tracked values such
// as applied, boundTexture and depthMask mirror the GL context, so code that changes GL directly
// has to update them as well.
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

// LESSEQUAL has no case of its own: it shares the default with unknown values.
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


// Expects the six words of one stage after DropUnread, so an argument its op ignores has become 0
// and cannot count as a use. The mask strips modifier bits, so a complemented texture argument
// still counts as the texture.
bool UsesArg(const std::uint32_t* stage, std::uint32_t arg) {
    if (stage[0] == 0) return false;
    bool used = (stage[1] & D3DTA_SELECTMASK) == arg || (stage[2] & D3DTA_SELECTMASK) == arg;
    if (stage[3] != 0) used = used || (stage[4] & D3DTA_SELECTMASK) == arg || (stage[5] & D3DTA_SELECTMASK) == arg;
    return used;
}

// Which arguments an op really reads: SELECTARG1 never looks at arg2.
void DropUnread(std::uint32_t op, std::uint32_t* arg1, std::uint32_t* arg2) {
    // Zeroing makes set-ups that differ in an ignored argument compare equal, so they share a
    // batch and a program. Zero is D3DTA_DIFFUSE, which needs neither a texture nor the factor.
    if (op == D3DTOP_SELECTARG1 || op == 0) *arg2 = 0;
    if (op == D3DTOP_SELECTARG2) *arg1 = 0;
    if (op == 0) *arg1 = 0;
}

// Direct3D multiplies row vectors from the left, so the product applies a first and b second.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

}  // namespace
// Builds a state in which whatever cannot affect the result is left at zero. Draw compares states
// byte by byte, so a leftover value here would split batches without need, and a relevant value
// left out would merge draws that look different.
GlDrawState GlRenderer::CurrentState() const {
    GlDrawState state;
    // Clears padding as well as fields, because the states are compared with memcmp.
    std::memset(&state, 0, sizeof state);
    const auto& rs = device.renderStates;
    bool active = true;
    bool readsFactor = false;
    for (int s = 0; s < 2; ++s) {
        const auto& ss = device.stageStates[static_cast<std::size_t>(s)];
        // The first disabled stage ends the cascade: with stage 0 off, stage 1 stays zero whatever
        // its own op says.
        active = active && ss[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        if (!active) break;
        std::uint32_t* k = state.stage[s];
        k[0] = ss[D3DTSS_COLOROP];
        k[1] = ss[D3DTSS_COLORARG1];
        k[2] = ss[D3DTSS_COLORARG2];
        DropUnread(k[0], &k[1], &k[2]);
        // A disabled alpha op stays 0, the mark UsesArg takes to mean that the alpha arguments are
        // not read.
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
        // A bound texture that no op reads is left out, so changing it does not break the batch.
        if (readsTexture && device.textureIds[static_cast<std::size_t>(s)] != 0) {
            state.texture[s] = device.textureIds[static_cast<std::size_t>(s)];
            std::uint32_t address = ss[D3DTSS_ADDRESSU];
            // Packs four 4-bit fields: U addressing in bits 0-3, magnification in 4-7,
            // minification in 8-11, V addressing in 12-15. Clamp (3) both ways with point filters
            // (1) gives 0x3113. SamplerFor unpacks the same layout.
            state.sampler[s] = (address & 0xF) | ((ss[D3DTSS_ADDRESSV] & 0xF) << 12) |
                               ((ss[D3DTSS_MAGFILTER] & 0xF) << 4) | ((ss[D3DTSS_MINFILTER] & 0xF) << 8);
        }
    }
    // An unread factor stays 0, so a program that keeps changing it does not force flushes.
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

// The product is worked out again only when transformDirty is set, so whatever changes one of the
// three matrices must set that flag. Pre-transformed draws do not call this and leave the flag
// standing.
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
    if (batch.empty()) TakeSpareVertices(state);
    batchState = state;
    const std::size_t start = batch.size();
    auto at = [&](std::uint32_t k) -> const GlVertex& {
        std::uint32_t index = indices != nullptr ? indices[k] : k;
        static const GlVertex none{};
        return index < vertexCount ? scratch[index] : none;
    };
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

    // Where this draw can change the picture. Its depth writes are the
    // catch: only a flat layer at z 0, which passes LESSEQUAL or ALWAYS
    // whatever is stored, writes the same depth in any order, so those the
    // scissor cuts away can be made up for later (PayDepth).
    bool flat = pretransformed;
    for (std::size_t i = start; flat && i < batch.size(); ++i)
        flat = batch[i].position[2] == -batch[i].position[3];
    const bool depthFree = !state.zEnable || !state.zWrite ||
                           (flat && (state.zFunc == D3DCMP_LESSEQUAL || state.zFunc == D3DCMP_ALWAYS));
    PixelRect reach[2];
    bool bounded = false;
    if (scissorToReach && pretransformed && depthFree && batch.size() > start) {
        const TexelBounds* bounds[2] = {nullptr, nullptr};
        for (int s = 0; s < 2; ++s) {
            auto found = texelBounds.find(state.texture[s]);
            if (state.texture[s] != 0 && found != texelBounds.end()) bounds[s] = &found->second;
        }
        bounded = DrawReach(state, bounds, batch.data() + start, batch.size() - start, width, height, reach);
    }
    if (start == 0) {
        batchBounded = bounded;
        batchReach[0] = reach[0];
        batchReach[1] = reach[1];
        batchFlatZ = flat;
    } else {
        if (batchBounded && bounded) {
            // Several draws in one batch share one rectangle: their bounds.
            PixelRect all;
            for (const PixelRect& r : {batchReach[0], batchReach[1], reach[0], reach[1]}) {
                if (r.Empty()) continue;
                all = all.Empty() ? r
                                  : PixelRect{std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
                                              std::max(all.y1, r.y1)};
            }
            batchReach[0] = all;
            batchReach[1] = PixelRect{};
        }
        batchBounded = batchBounded && bounded;
        batchFlatZ = batchFlatZ && flat;
    }
    return S_OK;
}

void GlRenderer::Blit(GLuint texture, int texWidth, int texHeight, const Rect& source, const Rect& dest) {
    if (framebuffer == 0 || texWidth <= 0 || texHeight <= 0) return;
    const bool held = blitCopy.texture == texture && std::memcmp(&blitCopy.source, &source, sizeof source) == 0 &&
                      std::memcmp(&blitCopy.dest, &dest, sizeof dest) == 0;
    if (held) {
        MakeCurrent();
        Flush();
        CopyBlit();
        return;
    }
    GlDrawState state;
    std::memset(&state, 0, sizeof state);
    state.stage[0][0] = D3DTOP_SELECTARG1;
    state.stage[0][1] = D3DTA_TEXTURE;
    state.texture[0] = texture;
    const bool sameSize = (source.right - source.left) == (dest.right - dest.left) &&
                          (source.bottom - source.top) == (dest.bottom - dest.top);
    // Smooth stretching of whole surfaces; a part of one is point-sampled so
    // nothing from outside it bleeds in at its edges.
    const bool whole = source.left == 0 && source.top == 0 && source.right == texWidth && source.bottom == texHeight;
    const std::uint32_t filter = sameSize || !whole ? D3DTFG_POINT : D3DTFG_LINEAR;
    state.sampler[0] = D3DTADDRESS_CLAMP | (D3DTADDRESS_CLAMP << 12) | (filter << 4) | (filter << 8);
    state.cull = D3DCULL_NONE;
    if (!batch.empty() && std::memcmp(&state, &batchState, sizeof state) != 0) Flush();
    batchState = state;
    batchBounded = false;
    batchFlatZ = false;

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

    // Drawn the same way into a picture of the back buffer's size, the blit
    // is the same pixels there, which later frames copy.
    MakeCurrent();
    ForgetBlit();
    std::vector<GlVertex> quad(batch.end() - 6, batch.end());
    batch.resize(batch.size() - 6);
    Flush();
    blitCopy.picture = NewTexture();
    BindOnUploadUnit(blitCopy.picture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    AllocatePicture(width, height, bits);  // as the back buffer's, so the copy stays a copy
    glGenFramebuffers(1, &blitCopy.framebuffer);
    Apply(state);
    BindFramebuffer(blitCopy.framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blitCopy.picture, 0);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ForgetBlit();
        BindFramebuffer(framebuffer);
        batch = quad;
        batchState = state;
        batchBounded = false;
        batchFlatZ = false;
        return;
    }
    SetScissor(nullptr);
    Submit(quad);
    BindFramebuffer(framebuffer);
    blitGeneration = nextGeneration++;
    blitCopy.texture = texture;
    blitCopy.source = source;
    blitCopy.dest = dest;
    CopyBlit();
}

void GlRenderer::CopyBlit() {
    BackCommand copy;
    copy.kind = BackCommand::Kind::Copy;
    copy.copyGeneration = blitGeneration;
    copy.dest = blitCopy.dest;
    Emit(std::move(copy));
}

void GlRenderer::ForgetBlit() {
    if (blitCopy.framebuffer != 0) {
        // A copy still to be run reads the picture about to go.
        for (std::size_t k = kept; k < frame.size(); ++k)
            if (frame[k].kind == BackCommand::Kind::Copy) {
                RunKept();
                break;
            }
        if (boundDrawFramebuffer == blitCopy.framebuffer) BindFramebuffer(framebuffer);
        glDeleteFramebuffers(1, &blitCopy.framebuffer);
    }
    const GLuint picture = blitCopy.picture;
    blitCopy = BlitCopy{};
    if (picture != 0) DeleteTexture(picture);
}

// Skips a bind already in force, which holds as long as draw framebuffers are bound through here.
void GlRenderer::BindFramebuffer(GLuint draw) {
    if (boundDrawFramebuffer == draw) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    boundDrawFramebuffer = draw;
}

// Makes one sampler object per packed key and keeps it for later draws. A bound sampler overrides
// the texture's own wrap and filter settings, so one texture can be used with different keys.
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
    // Filters other than point, anisotropic included, become linear.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min == D3DTFN_POINT ? GL_NEAREST : GL_LINEAR);
    samplers[key] = sampler;
    return sampler;
}

// Finds or builds the program for a stage set-up. Blending, depth, culling and the factor's value
// are not part of the key, so changing them costs no compile.
GlRenderer::Program& GlRenderer::ProgramFor(const GlDrawState& state) {
    std::array<std::uint32_t, 14> key{};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 6; ++i) key[static_cast<std::size_t>(s * 6 + i)] = state.stage[s][i];
    key[12] = state.texture[0] != 0;
    key[13] = state.texture[1] != 0;
    auto found = programs.find(key);
    if (found != programs.end()) return found->second;
    // The entry exists before compiling, so a variant that fails is logged once and not built
    // again for each batch.
    Program& program = programs[key];
    const std::string text = GlFragmentShader(key);
    GLuint fragment = GlCompileShader(GL_FRAGMENT_SHADER, text.c_str());
    GLuint id = glCreateProgram();
    glAttachShader(id, vertexShader);
    if (fragment != 0) glAttachShader(id, fragment);
    glLinkProgram(id);
    // The attached shader lives on until its program is deleted, so its own name can go now.
    if (fragment != 0) glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) SDL_LogError(SDL_LOG_CATEGORY_RENDER, "stage program failed to link");
    program.id = id;
    // glUniform calls act on the program in use; appliedProgram is set further down to match.
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(id, "uTex1"), 1);
    program.factor = glGetUniformLocation(id, "uFactor");
    program.lastFactor = 0;
    // Makes GL agree with lastFactor 0. The location is -1 when the variant has no use for the
    // factor.
    if (program.factor >= 0) glUniform4f(program.factor, 0, 0, 0, 0);
    appliedProgram = id;
    return program;
}

// Brings GL to the given state, sending just the differences from what is tracked. It also binds
// the back buffer, so a caller with another target must bind it afterwards.
void GlRenderer::Apply(const GlDrawState& s) {
    BindFramebuffer(framebuffer);
    Program& program = ProgramFor(s);
    if (appliedProgram != program.id) {
        glUseProgram(program.id);
        appliedProgram = program.id;
    }
    if (program.factor >= 0 && program.lastFactor != s.factor) {
        const std::uint32_t f = s.factor;
        // The factor is packed as ARGB: 0x80FF0000 becomes red 1, green 0, blue 0, alpha 128/255,
        // about 0.502.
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
    // Until a first state has been applied, the tracked one says nothing about GL, so these
    // settings are sent regardless.
    const bool all = !stateKnown;
    if (all || s.blendEnable != applied.blendEnable) {
        if (s.blendEnable) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
    }
    // A state with blending off records zero factors, not the ones GL still holds, so turning
    // blending on sends them again.
    if (s.blendEnable && (all || s.srcBlend != applied.srcBlend || s.destBlend != applied.destBlend ||
                          !applied.blendEnable))
        glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.destBlend));
    if (all || s.zEnable != applied.zEnable) {
        if (s.zEnable) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
    }
    if (s.zEnable) {
        if (all || s.zFunc != applied.zFunc || !applied.zEnable) glDepthFunc(DepthFunc(s.zFunc));
        // Tracked apart from applied because Clear changes it too. With the depth test off GL
        // writes no depth, so the mask can stay as it is.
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
            // Back faces are culled, so the front is set to the winding opposite the one to be
            // dropped: D3DCULL_CCW makes clockwise the front.
            glFrontFace(s.cull == D3DCULL_CCW ? GL_CW : GL_CCW);
        }
    }
    applied = s;
    stateKnown = true;
}

void GlRenderer::TakeSpareVertices(const GlDrawState& state) {
    for (SpareVertices& spare : spareVertices) {
        if (spare.vertices.capacity() <= batch.capacity() || std::memcmp(&spare.state, &state, sizeof state) != 0)
            continue;
        batch.swap(spare.vertices);
        return;
    }
}

void GlRenderer::Flush() {
    if (batch.empty()) return;
    MakeCurrent();
    // A flat layer at z 0 passes LESSEQUAL or ALWAYS whatever is stored, so
    // its colour needs no depth test, and the zeros it writes can wait.
    const bool alwaysPasses = batchState.zEnable && batchFlatZ &&
                              (batchState.zFunc == D3DCMP_LESSEQUAL || batchState.zFunc == D3DCMP_ALWAYS);
    // Anything else that tests or writes depth must find it as it would have been.
    if (batchState.zEnable && !alwaysPasses) PayDepth();
    BackCommand draw;
    draw.state = batchState;
    if (alwaysPasses) draw.state.zEnable = draw.state.zWrite = draw.state.zFunc = 0;
    draw.scissored = batchBounded;
    draw.scissor = batchReach[0];
    const bool owesDepth = alwaysPasses && batchState.zWrite && depthAttached;
    if (owesDepth) depthOwed.push_back(DepthOwed{batchState, batch});
    draw.vertices = std::move(batch);
    batch.clear();
    if (batchBounded && !batchReach[1].Empty()) {
        // The second part: apart from the first, so no pixel is blended twice.
        BackCommand second = draw;
        second.scissor = batchReach[1];
        Emit(std::move(draw));
        Emit(std::move(second));
    } else {
        Emit(std::move(draw));
    }
    // A program that never clears its depth should not make this grow.
    if (owesDepth && depthOwed.size() > 64) PayDepth();
}

// Null turns the scissor off. The rectangle is in GL window pixels from the bottom left, with x1
// and y1 exclusive. scissorRect survives switching off because GL keeps its box too.
void GlRenderer::SetScissor(const PixelRect* rect) {
    if (rect == nullptr) {
        if (scissorOn) glDisable(GL_SCISSOR_TEST);
        scissorOn = false;
        return;
    }
    if (!scissorOn) glEnable(GL_SCISSOR_TEST);
    scissorOn = true;
    if (rect->x0 != scissorRect.x0 || rect->y0 != scissorRect.y0 || rect->x1 != scissorRect.x1 ||
        rect->y1 != scissorRect.y1) {
        glScissor(rect->x0, rect->y0, rect->x1 - rect->x0, rect->y1 - rect->y0);
        scissorRect = *rect;
    }
}

void GlRenderer::PayDepth() {
    if (!depthAttached) {
        // Nothing would have kept it.
        depthOwed.clear();
        depthClearOwed = false;
        return;
    }
    if (depthClearOwed) {
        depthClearOwed = false;
        BackCommand clear;
        clear.kind = BackCommand::Kind::Clear;
        clear.mask = GL_DEPTH_BUFFER_BIT;
        clear.z = depthClearValue;
        Emit(std::move(clear));
    }
    if (depthOwed.empty()) return;
    std::vector<DepthOwed> owed;
    owed.swap(depthOwed);
    for (DepthOwed& o : owed) {
        // Depth only: no texture need still be there.
        BackCommand draw;
        draw.state = o.state;
        draw.state.texture[0] = draw.state.texture[1] = 0;
        draw.state.sampler[0] = draw.state.sampler[1] = 0;
        draw.colourWrites = false;
        draw.vertices = std::move(o.vertices);
        Emit(std::move(draw));
    }
}

// Uploads the vertices and draws them with whatever program, target and scissor are in force, so
// those must be set first.
void GlRenderer::Submit(const std::vector<GlVertex>& vertices) {
    const std::size_t bytes = vertices.size() * sizeof(GlVertex);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > vboCapacity) {
        // At least doubles, so a slowly growing batch seldom forces a larger store: a capacity of
        // 64 KB asked for 70 KB becomes 128 KB.
        vboCapacity = std::max(bytes, vboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old store so the driver need not wait for the last draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    if (viewportWidth != width || viewportHeight != height) {
        glViewport(0, 0, width, height);
        viewportWidth = width;
        viewportHeight = height;
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++drawCalls;
}

void GlRenderer::Clear(const Rect* rects, std::uint32_t count, std::uint32_t flags, std::uint32_t color, float z) {
    if (framebuffer == 0) return;
    MakeCurrent();
    Flush();
    bool depthToo = (flags & D3DCLEAR_ZBUFFER) != 0 && depthAttached;
    if (depthToo) {
        bool whole = count == 0 || rects == nullptr;
        for (std::uint32_t i = 0; i < count && !whole; ++i)
            whole = rects[i].left <= 0 && rects[i].top <= 0 && rects[i].right >= width && rects[i].bottom >= height;
        if (whole) {
            // Done when something first tests depth; a frame that never
            // does never pays for it.
            depthOwed.clear();
            depthClearOwed = true;
            depthClearValue = z;
            depthToo = false;
        } else {
            // A clear of part of it must come after what was owed there.
            PayDepth();
        }
    }
    BackCommand clear;
    clear.kind = BackCommand::Kind::Clear;
    if (flags & D3DCLEAR_TARGET) clear.mask |= GL_COLOR_BUFFER_BIT;
    if (depthToo) clear.mask |= GL_DEPTH_BUFFER_BIT;
    clear.colour = color;
    clear.z = z;
    if (clear.mask == 0) return;
    if (count == 0 || rects == nullptr) {
        Emit(std::move(clear));
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const int left = std::max(0, r.left), top = std::max(0, r.top);
        const int right = std::min(width, r.right), bottom = std::min(height, r.bottom);
        if (left >= right || top >= bottom) continue;
        BackCommand part = clear;
        part.scissored = true;
        part.scissor = PixelRect{left, height - bottom, right, height - top};
        Emit(std::move(part));
    }
}
