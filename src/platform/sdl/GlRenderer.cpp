// Checklist (see GlRenderer.h for the whole picture): the context and its
// lifetime, GL objects (back buffer, textures, depth buffers), presenting
// with letterbox bars and pacing, and reading pixels back for tests. What is
// drawn and how is in GlSubmit.cpp.
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/X11Embed.h"
#include "platform/sdl/X11Names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/DisplayFormats.h"
#include "platform/sdl/GlShaders.h"
#include "platform/sdl/GlXErrors.h"

namespace {

// The read framebuffer's w x h pixels, top row first: GL hands them bottom up.
template <typename Pixel>
void ReadTopDown(int w, int h, GLenum format, GLenum type, std::vector<Pixel>* out) {
    const std::size_t row = static_cast<std::size_t>(w);
    std::vector<Pixel> rows(row * static_cast<std::size_t>(h));
    glReadPixels(0, 0, w, h, format, type, rows.data());
    out->resize(rows.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(out->data() + static_cast<std::size_t>(y) * row,
                    rows.data() + static_cast<std::size_t>(h - 1 - y) * row, sizeof(Pixel) * row);
}

}  // namespace

Rect LetterboxRect(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return Rect{0, 0, dstWidth, dstHeight};
    // Compare w/h ratios in integers: dst is wider when dstW * srcH > srcW * dstH.
    const long long wide = static_cast<long long>(dstWidth) * srcHeight;
    const long long tall = static_cast<long long>(srcWidth) * dstHeight;
    // A back buffer made for the window's shape, its width (or height)
    // rounded to whole pixels, fills the window: the rounding is no bar.
    const auto rounded = [](long long a, long long b, long long c) { return (a * b * 2 + c) / (c * 2); };
    int w = dstWidth, h = dstHeight;
    if (wide > tall && rounded(srcHeight, dstWidth, dstHeight) != srcWidth)
        w = static_cast<int>((static_cast<long long>(srcWidth) * dstHeight + srcHeight / 2) / srcHeight);
    else if (wide < tall && rounded(srcWidth, dstHeight, dstWidth) != srcHeight)
        h = static_cast<int>((static_cast<long long>(srcHeight) * dstWidth + srcWidth / 2) / srcWidth);
    const int x = (dstWidth - w) / 2;
    const int y = (dstHeight - h) / 2;
    return Rect{x, y, x + w, y + h};
}

int RasterThreads(int processors, long long screenPixels) {
    constexpr int kMost = 4;
    constexpr long long kOwnThread = 1024 * 768;
    constexpr long long kShare = 1366 * 768 / 2;
    if (processors <= 1 || (screenPixels > 0 && screenPixels <= kOwnThread)) return 0;
    const long long wanted = screenPixels > 0 ? (screenPixels + kShare - 1) / kShare : kMost;
    return static_cast<int>(std::min({wanted, static_cast<long long>(kMost), static_cast<long long>(processors)}));
}

// When Init fails, dropping the pointer runs the destructor on a half-built renderer, which is why
// the destructor tests each handle before it frees it.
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
    // Mesa's software rasteriser starts a thread for every processor and
    // shares each frame out among them all; waking them costs more than our
    // frames gain from it. Measured at 60 Hz: up to 1024 x 768 a frame drawn
    // in our own thread takes a quarter to a third less of the processors'
    // time than two threads and leaves a third of the frame to spare, with
    // half of the processors busy elsewhere too; two threads hold a
    // 1366 x 768 screen for 10 to 15 % less than four, and 1920 x 1080
    // needs four (three fell to 48). The driver reads this when the first
    // GL window is made, after the video starts; the user's own setting
    // stands.
    if (std::getenv("LP_NUM_THREADS") == nullptr) {
        SDL_DisplayMode desktop{};
        const long long pixels = SDL_GetDesktopDisplayMode(0, &desktop) == 0
                                     ? static_cast<long long>(desktop.w) * desktop.h
                                     : 0;
        setenv("LP_NUM_THREADS", std::to_string(RasterThreads(SDL_GetCPUCount(), pixels)).c_str(), 0);
    }
    // Without an X server SDL quietly picks a driver that shows nothing; a
    // screensaver with nothing to show ends instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return false;
    if (std::strcmp(driver, "x11") == 0) InstallXErrorHandler();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Scenes draw into a back buffer of their own; the window is only ever
    // presented into. Without a depth buffer of its own Mesa's software
    // rasteriser may take its fast path for that present, which a window
    // with one never gets.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    hidden = SDL_CreateWindow(kWindowTitle, 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (hidden == nullptr) return false;
    SetWindowClass(hidden);
    context = SDL_GL_CreateContext(hidden);
    if (context == nullptr) return false;
    current = hidden;
    if (epoxy_gl_version() < 33) return false;

    GLint textureMax = 0, renderbufferMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureMax);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferMax);
    maxSize = std::min(textureMax, renderbufferMax);

    vertexShader = GlCompileShader(GL_VERTEX_SHADER, kGlVertexShader);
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

// Frees in reverse order of need: GL objects while the context is current, then the context, then
// its window, and SDL's video last.
GlRenderer::~GlRenderer() {
    // The frame-cost benchmark reads the draws per picture of a whole run here.
    const char* stats = std::getenv("HOLLOWMERE_FRAME_STATS");
    // Only an absolute path is accepted, and a file already there is overwritten.
    if (stats != nullptr && stats[0] == '/') {
        if (std::FILE* out = std::fopen(stats, "w")) {
            std::fprintf(out, "presents %llu draws %llu\n", static_cast<unsigned long long>(presents),
                         static_cast<unsigned long long>(drawCalls));
            std::fclose(out);
        }
    }
    if (context != nullptr) {
        // The attached window may have been destroyed by now, so the clean-up runs on the hidden
        // one.
        if (current != hidden) SDL_GL_MakeCurrent(hidden, context);
        for (auto& entry : programs) glDeleteProgram(entry.second.id);
        for (auto& entry : samplers) glDeleteSamplers(1, &entry.second);
        if (blitCopy.framebuffer != 0) glDeleteFramebuffers(1, &blitCopy.framebuffer);
        if (blitCopy.picture != 0) glDeleteTextures(1, &blitCopy.picture);
        if (vertexShader != 0) glDeleteShader(vertexShader);
        if (presentProgram != 0) glDeleteProgram(presentProgram);
        if (presentVao != 0) glDeleteVertexArrays(1, &presentVao);
        if (presentSampler[0] != 0) glDeleteSamplers(2, presentSampler);
        if (vbo != 0) glDeleteBuffers(1, &vbo);
        if (vao != 0) glDeleteVertexArrays(1, &vao);
        if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
        if (colorTexture != 0) glDeleteTextures(1, &colorTexture);
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
    // It may have gone already, with the other program's window it lived in.
    if (hidden != nullptr) DestroyMaybeVanished(hidden);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Puts the context on the attached window, or on the hidden one without it. A failed switch is not
// returned: current keeps its old value, and AttachWindow and ComposeWindow compare it with window
// to find out.
void GlRenderer::MakeCurrent() {
    if (window != nullptr && windowOpen && !windowOpen(window)) {
        // Destroyed under us: never touch it again.
        window = nullptr;
        windowOpen = nullptr;
        // A new window may be given the address of the destroyed one. With the old pointer kept,
        // it would pass for already current and the switch would be skipped.
        if (current != hidden) current = nullptr;
    }
    SDL_Window* wanted = window != nullptr ? window : hidden;
    if (current == wanted) return;
    if (SDL_GL_MakeCurrent(wanted, context) == 0) current = wanted;
}

void GlRenderer::TuckContextWindowInto(std::uint64_t host) {
    if (hidden != nullptr) TuckIntoHost(hidden, host);
}

// Null detaches: the context returns to the hidden window and the result is true. If the context
// can't be made current on the target, the window is dropped again and the result is false.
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
    // No framebuffer has this name, so the remembered binding can't match and the next bind
    // reaches GL.
    boundDrawFramebuffer = ~0u;
    // The interval applies to the window the context is current on, so it is set after the switch.
    // A refusal makes Pace do the waiting by itself.
    selfPacing = SDL_GL_SetSwapInterval(1) != 0;
    SDL_DisplayMode mode;
    // SDL gives a rate of 0 when it doesn't know it; 60 stands in for that.
    refreshRate = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return true;
}

bool GlRenderer::CreateBackBuffer(int w, int h, int depthBits) {
    MakeCurrent();
    Flush();
    ForgetFrames();  // of the picture about to go
    ForgetBlit();
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (colorTexture != 0) DeleteTexture(colorTexture);
    framebuffer = colorTexture = 0;
    depthAttached = false;
    depthClearOwed = false;
    colorTexture = NewTexture();
    BindOnUploadUnit(colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    AllocatePicture(w, h, depthBits);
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
    viewportWidth = w;
    viewportHeight = h;
    glDisable(GL_SCISSOR_TEST);
    scissorOn = false;
    depthOwed.clear();  // of a depth buffer no longer attached
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool GlRenderer::AttachDepth(GLuint renderbuffer, bool withStencil) {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    PayDepth();
    RunKept();
    lastFrameKnown = false;  // its depth is not this one
    BindFramebuffer(framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, renderbuffer);
    depthAttached = renderbuffer != 0;
    return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Works on the texture bound to the active unit, so the caller binds it first. Depths other than
// 16 get eight bits a channel.
void GlRenderer::AllocatePicture(int w, int h, int depthBits) {
    if (depthBits == 16) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
        return;
    }
    // Unsized, Mesa stores the picture in the order of the bytes it is
    // given, blue first, which is the order its software rasteriser copies to
    // the window without shading each pixel. Same eight bits a channel as
    // GL_RGBA8, which stands in wherever GL chose less.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // The driver is free to choose the sizes for an unsized format, so they are asked for; one
    // channel that isn't 8 bits is enough to allocate again with GL_RGBA8.
    GLint sizes[4] = {0, 0, 0, 0};
    const GLenum channels[4] = {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE,
                                GL_TEXTURE_ALPHA_SIZE};
    for (int i = 0; i < 4; ++i) glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, channels[i], &sizes[i]);
    if (sizes[0] != 8 || sizes[1] != 8 || sizes[2] != 8 || sizes[3] != 8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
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
    if (Kept(texture)) RunKept();
    generations.erase(texture);
    for (std::size_t i = 0; i < device.textureIds.size(); ++i) {
        if (device.textureIds[i] == texture) {
            device.textureIds[i] = 0;
            device.textures[i] = nullptr;
        }
    }
    for (GLuint& bound : boundTexture)
        if (bound == texture) bound = ~0u;
    stateKnown = false;
    texelBounds.erase(texture);
    if (blitCopy.texture == texture) ForgetBlit();
    glDeleteTextures(1, &texture);
}

void GlRenderer::Upload(GLuint texture, int w, int h, GLenum internalFormat, GLenum format, GLenum type,
                        const void* pixels) {
    MakeCurrent();
    if (!batch.empty() && (batchState.texture[0] == texture || batchState.texture[1] == texture)) Flush();
    // What is kept drew the old picture.
    if (Kept(texture)) RunKept();
    generations[texture] = nextGeneration++;
    if (blitCopy.texture == texture) ForgetBlit();
    BindOnUploadUnit(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, format, type, pixels);

    int bytes = 0;
    if (type == GL_UNSIGNED_INT_8_8_8_8_REV) bytes = 4;
    else if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_1_5_5_5_REV ||
             type == GL_UNSIGNED_SHORT_4_4_4_4_REV)
        bytes = 2;
    std::uint32_t alphaMask = 0;
    if (internalFormat == GL_RGBA8) alphaMask = 0xFF000000u;
    else if (internalFormat == GL_RGB5_A1) alphaMask = 0x8000u;
    else if (internalFormat == GL_RGBA4) alphaMask = 0xF000u;
    texelBounds[texture] = FindTexelBounds(w, h, bytes, alphaMask, pixels);
}

void GlRenderer::BindOnUploadUnit(GLuint texture) {
    if (activeUnit != kUploadUnit) {
        glActiveTexture(GL_TEXTURE0 + kUploadUnit);
        activeUnit = kUploadUnit;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture[kUploadUnit] = texture;
}

void GlRenderer::Download(GLuint texture, GLenum format, GLenum type, void* pixels) {
    MakeCurrent();
    BindOnUploadUnit(texture);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, pixels);
}

GLuint GlRenderer::NewDepthBuffer(int w, int h, GLenum format) {
    MakeCurrent();
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    // Too large a size or a lack of memory shows only in GL's error flag; the caller gets 0
    // instead of a buffer without storage.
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
    RunKept();
    glDeleteRenderbuffers(1, &renderbuffer);
}

// Resets only the records kept here and makes no GL call. The index into renderStates is itself
// the state number passed to DefaultRenderState.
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

// Clears the pointer and the GL name together, and goes through all stages because one surface can
// be set on several.
void GlRenderer::ForgetSurface(Surface* surface) {
    for (std::size_t i = 0; i < device.textures.size(); ++i) {
        if (device.textures[i] == surface) {
            device.textures[i] = nullptr;
            device.textureIds[i] = 0;
        }
    }
}

// Holds frames to frameRateCap against a running schedule: nextDue is the time at which the next
// call may return.
void GlRenderer::Pace() {
    // A cap of 0 means no limit and would otherwise be a division by zero below.
    if (!pacingEnabled || frameRateCap == 0) return;
    // Where the swap already waits for the monitor, only a cap below its rate needs more waiting:
    // at 60 Hz a cap of 60 returns here, a cap of 30 goes on.
    if (!selfPacing && frameRateCap >= static_cast<std::uint32_t>(refreshRate)) return;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t period = frequency / frameRateCap;
    std::uint64_t now = SDL_GetPerformanceCounter();
    // With a period of 20000 ticks and a frame due at 100000, arriving at 125000 restarts the
    // schedule at 145000. Arriving at 115000 passes without a wait and the next is due at 120000,
    // so small delays are caught up.
    if (nextDue == 0 || now > nextDue + period) {
        // Late by more than a tick (or first frame): start counting from now.
        nextDue = now + period;
        return;
    }
    while (now < nextDue) {
        // Whole milliseconds are rounded down so as not to ask for too long a sleep; the last
        // fraction is slept as 1 ms, since a delay of 0 would make the loop spin.
        const std::uint64_t ms = (nextDue - now) * 1000 / frequency;
        SDL_Delay(static_cast<Uint32>(ms > 0 ? ms : 1));
        now = SDL_GetPerformanceCounter();
    }
    // Counted from the due time and not from now, so that oversleeping doesn't add up from frame
    // to frame.
    nextDue += period;
}

// Puts the picture into the window's back buffer without swapping, for both Present and
// ReadWindow. False, with w and h untouched, when no window is attached or the context isn't on
// it.
bool GlRenderer::ComposeWindow(int* w, int* h) {
    if (window == nullptr || current != window) return false;
    SDL_GL_GetDrawableSize(window, w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    BindFramebuffer(0);
    // Both the clear of the bars and the blit obey the scissor.
    SetScissor(nullptr);
    glViewport(0, 0, *w, *h);
    // No real viewport has this size, so the scene's viewport no longer passes for the one in
    // force.
    viewportWidth = viewportHeight = -1;
    const Rect to = LetterboxRect(width, height, *w, *h);
    if (to.left > 0 || to.top > 0 || to.right < *w || to.bottom < *h) {
        glClearColor(0, 0, 0, 1);  // the bars
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // At equal size each pixel maps to one pixel, so point sampling copies it unchanged; only a
    // scaled picture is filtered.
    const bool exact = to.right - to.left == width && to.bottom - to.top == height;
    // The blit is the fallback when the program is switched off or can't be built; it reads from
    // the framebuffer bound for reading above.
    if (!presentByProgram || !DrawPresent(to, exact)) {
        glBlitFramebuffer(0, 0, width, height, to.left, to.top, to.right, to.bottom, GL_COLOR_BUFFER_BIT,
                          exact ? GL_NEAREST : GL_LINEAR);
    }
    return true;
}

bool GlRenderer::DrawPresent(const Rect& to, bool exact) {
    if (presentProgram == 0) {
        const GLuint vs = GlCompileShader(GL_VERTEX_SHADER, kGlPresentVertexShader);
        const GLuint fs = GlCompileShader(GL_FRAGMENT_SHADER, kGlPresentFragmentShader);
        if (vs == 0 || fs == 0) {
            if (vs != 0) glDeleteShader(vs);
            if (fs != 0) glDeleteShader(fs);
            return false;
        }
        const GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        glLinkProgram(id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &linked);
        if (!linked) {
            glDeleteProgram(id);
            return false;
        }
        glUseProgram(id);
        glUniform1i(glGetUniformLocation(id, "uPicture"), static_cast<GLint>(kUploadUnit));
        appliedProgram = id;
        presentProgram = id;
        glGenVertexArrays(1, &presentVao);
        glGenSamplers(2, presentSampler);
        for (int i = 0; i < 2; ++i) {
            const GLint filter = i == 0 ? GL_NEAREST : GL_LINEAR;
            glSamplerParameteri(presentSampler[i], GL_TEXTURE_MIN_FILTER, filter);
            glSamplerParameteri(presentSampler[i], GL_TEXTURE_MAG_FILTER, filter);
            glSamplerParameteri(presentSampler[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glSamplerParameteri(presentSampler[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    glViewport(to.left, to.top, to.right - to.left, to.bottom - to.top);
    if (appliedProgram != presentProgram) {
        glUseProgram(presentProgram);
        appliedProgram = presentProgram;
    }
    BindOnUploadUnit(colorTexture);
    glBindSampler(kUploadUnit, presentSampler[exact ? 0 : 1]);
    // Nothing of the scene's state applies to the present; the next draw sets it again.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    stateKnown = false;
    glBindVertexArray(presentVao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(vao);
    glBindSampler(kUploadUnit, 0);  // uploads on that unit are read with their own filtering
    return true;
}

bool GlRenderer::Present() {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    RunFrame();
    int w = 0, h = 0;
    if (ComposeWindow(&w, &h)) {
        SDL_GL_SwapWindow(window);
        ++presents;
    }
    Pace();
    return true;
}

bool GlRenderer::ReadBackBuffer(std::vector<std::uint32_t>* argb) {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    RunKept();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    ReadTopDown(width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    return true;
}

bool GlRenderer::ReadBackBuffer16(std::vector<std::uint16_t>* rgb565) {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    RunKept();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    ReadTopDown(width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgb565);
    return true;
}

bool GlRenderer::ReadWindow(std::vector<std::uint32_t>* argb, int* w, int* h) {
    if (framebuffer == 0) return false;
    MakeCurrent();
    Flush();
    RunKept();
    // What the next swap would show: the composed picture in the window's back buffer.
    if (!ComposeWindow(w, h)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ReadTopDown(*w, *h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    return true;
}
