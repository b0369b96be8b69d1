// Frame costs of the GL display next to plain GL doing the same work, at
// 800 x 600 and 1024 x 768. Needs an X server (xvfb-run works); pacing is off.
//   background: a full-screen background blit and a present;
//   layers:     the background plus ten full-screen blended textured layers;
//   tiny:       the background plus 1,300 small quads, each with its own world transform.
// After the table, each of ours is given as a ratio to its baseline (the
// medians when run with --benchmark_repetitions=N).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DisplayFormats.h"
#include "platform/sdl/GlDisplay.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindowSystem.h"

namespace {

constexpr int kLayers = 10;
constexpr int kTinyDraws = 1300;

// Leaves each message to the default handling; the window exists only to be drawn into.
LRESULT Procedure(WindowSystem& windows, WindowHandle window, std::uint32_t id, WPARAM wParam, LPARAM lParam) {
    return windows.DefWindowProc(window, id, wParam, lParam);
}

// Fills a w x h picture of 0xAARRGGBB words: red grows to the right, green downwards, blue is x ^
// y. With w = h = 256 and alpha 0x60, pixel (128, 64) gets red 127, green 63 and blue 192, so
// 0x607F3FC0. Both sides upload these same words, which keeps their textures equal.
std::vector<std::uint32_t> Pattern(int w, int h, std::uint32_t alpha) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y * w + x)] =
                alpha << 24 | static_cast<std::uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 0xFF));
    return pixels;
}

// The display device as the framework makes it, in a window of the mode's size.
struct Ours {
    // Builds the chain in order of need: window, mode, flipping surfaces, depth buffer, device,
    // pictures. On false the object may be half built; the destructor copes with that, so the
    // caller just drops it.
    bool Open(int w, int h) {
        WindowClass windowClass;
        windowClass.name = "HMBENCH";
        windowClass.procedure = &Procedure;
        windows.RegisterClass(windowClass);
        if (displays.CreateDisplay(&display) != S_OK) return false;
        display->QueryDisplay4(&display4);
        WindowCreate create;
        create.className = "HMBENCH";
        create.width = w;
        create.height = h;
        window = windows.CreateWindow(create);
        if (window == 0 || display->SetCooperativeLevel(window, 0) != S_OK) return false;
        if (display->SetDisplayMode(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 32) != S_OK)
            return false;
        SurfaceDesc primaryDesc;
        // A flipping, complex primary brings its back buffer with it; that one is fetched below
        // rather than created, and it is the surface the drawing goes to.
        primaryDesc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        display4->CreateSurface(primaryDesc, &primary);
        primary->GetAttachedSurface(DDSCAPS_BACKBUFFER, &backBuffer);
        display4->QueryDirect3D(&direct3D);
        SurfaceDesc zDesc;
        zDesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        zDesc.width = static_cast<std::uint32_t>(w);
        zDesc.height = static_cast<std::uint32_t>(h);
        zDesc.caps = DDSCAPS_ZBUFFER;
        zDesc.pixelFormat = DepthPixelFormat(16, 0);
        display4->CreateSurface(zDesc, &zBuffer);
        // The depth buffer is attached before the device is made on the back buffer, since a
        // Direct3D device takes its depth buffer from its render target.
        backBuffer->AddAttachedSurface(zBuffer.get());
        direct3D->CreateDevice(backBuffer.get(), &device);
        direct3D->CreateViewport(&viewport);
        // With pacing on, Flip would wait for the next frame's time and the measurement would show
        // the wait instead of the work.
        GlRendererOf(display.get())->pacingEnabled = false;
        width = w;
        height = h;
        // The background keeps its size in both modes: at 1024 x 768 it is copied one to one, at
        // 800 x 600 it is shrunk. The layers' alphas are 0x60 (about 0.38) and 0xA0 (about 0.63),
        // so what lies under them shows through.
        background = Make(DDSCAPS_OFFSCREENPLAIN, 1024, 768, 0xFF);
        layer[0] = Make(DDSCAPS_TEXTURE, 256, 256, 0x60);
        layer[1] = Make(DDSCAPS_TEXTURE, 256, 256, 0xA0);
        return background && layer[0] && layer[1];
    }
    // Releases by hand because the order matters: what was made from the display goes first, then
    // the mode is restored and the window destroyed, and the display itself goes last. Resetting
    // an empty pointer does nothing, so this also serves after a failed Open.
    ~Ours() {
        viewport.reset();
        device.reset();
        background.reset();
        layer[0].reset();
        layer[1].reset();
        zBuffer.reset();
        backBuffer.reset();
        primary.reset();
        direct3D.reset();
        if (display) display->RestoreDisplayMode();
        if (window != 0) windows.DestroyWindow(window);
        display4.reset();
        display.reset();
    }
    // Makes a 32-bit surface holding the pattern, or returns null when it can't be created; Open
    // checks for that at its end.
    std::unique_ptr<Surface> Make(std::uint32_t caps, int w, int h, std::uint32_t alpha) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.caps = caps;
        desc.width = static_cast<std::uint32_t>(w);
        desc.height = static_cast<std::uint32_t>(h);
        // These masks describe the same layout as Pattern's words, so the rows can be copied
        // without conversion.
        desc.pixelFormat = RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
        std::unique_ptr<Surface> surface;
        if (display4->CreateSurface(desc, &surface) != S_OK) return nullptr;
        SurfaceDesc locked;
        surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY);
        const std::vector<std::uint32_t> pixels = Pattern(w, h, alpha);
        // Copies row by row because the surface's pitch may be larger than the w * 4 bytes of a
        // row, 1024 for a 256-pixel layer.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.surface) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                        &pixels[static_cast<std::size_t>(y * w)], static_cast<std::size_t>(w) * 4);
        surface->Unlock(nullptr);
        return surface;
    }
    // Starts a frame. The blit covers the whole back buffer, so no colour clear is needed; only
    // the depth is reset, to the far value 1.0 that Tiny's depth test compares with.
    void Background() {
        backBuffer->Blt(nullptr, background.get(), nullptr, DDBLT_WAIT);
        Rect all{0, 0, width, height};
        viewport->Clear2(1, &all, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    // The corners are already in screen pixels (XYZRHW), with y growing downwards, so no transform
    // takes part. The strip runs bottom left, top left, bottom right, top right.
    void Layers() {
        struct Vertex {
            float x, y, z, rhw, u, v;
        };
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const Vertex quad[4] = {{0, h, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {w, h, 0, 1, 1, 1}, {w, 0, 0, 1, 1, 0}};
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Depth testing is off so that the layers blend purely in drawing order, each over the one
        // before.
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        for (int i = 0; i < kLayers; ++i) {
            // Alternating two textures puts a texture change before each draw, so the cost of
            // switching is part of what is measured.
            device->SetTexture(0, layer[i & 1].get());
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_TEX1, quad, 4, D3DDP_WAIT);
        }
    }
    // Draws the small quads with one world matrix and one draw each, to measure the cost per draw
    // rather than per pixel. At 800 x 600 the nearest quads are about 10 pixels wide: 0.1 * 0.75 /
    // 3 is 0.025 of a range of 2, times 800. The phase shifts the positions.
    void Tiny(float phase) {
        struct Vertex {
            float x, y, z;
            std::uint32_t color;
            float u, v;
        };
        const Vertex quad[4] = {{-0.05f, -0.05f, 0, 0xFFFFC080, 0, 1},
                                {-0.05f, 0.05f, 0, 0xFFFFC080, 0, 0},
                                {0.05f, -0.05f, 0, 0xFFFFC080, 1, 1},
                                {0.05f, 0.05f, 0, 0xFFFFC080, 1, 0}};
        D3DMATRIX projection{};
        // Vectors are rows here, so clip space is (0.75x, y, 1.01z - 1.01, z). The 0.75 is the
        // height over the width of both tested modes. At z = 3 the depth is 2.02 / 3, about 0.67,
        // and at z = 1 it is 0.
        projection.m[0][0] = 0.75f;
        projection.m[1][1] = 1.0f;
        projection.m[2][2] = 1.01f;
        projection.m[2][3] = 1.0f;
        projection.m[3][2] = -1.01f;
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, projection);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        // One plus one only adds light, and with depth writes off below no quad hides another, so
        // the drawing order of the quads does not shape the picture.
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
        device->SetTexture(0, layer[0].get());
        for (int i = 0; i < kTinyDraws; ++i) {
            D3DMATRIX world = IdentityMatrix();
            // The translation sits in the last row, as row vectors need. The depths step from 3.0
            // to 4.2 over seven quads and then start again, all beyond the near plane at 1.
            world.m[3][0] = std::sin(phase + i * 0.37f) * 2.0f;
            world.m[3][1] = std::cos(phase + i * 0.53f) * 1.5f;
            world.m[3][2] = 3.0f + (i % 7) * 0.2f;
            device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, quad, 4,
                                  D3DDP_WAIT);
        }
    }

    // The window system is declared before the display system, which is constructed from it;
    // members are built in this order and destroyed in reverse.
    SdlWindowSystem windows;
    GlDisplaySystem displays{windows};
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    WindowHandle window = 0;
    std::unique_ptr<Surface> primary, backBuffer, zBuffer, background, layer[2];
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<Device3D> device;
    std::unique_ptr<Viewport> viewport;
    int width = 0, height = 0;
};

// The same pictures with plain GL: one FBO, one program, a draw per quad,
// a uniform matrix per tiny quad, a blit and a swap to present.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTex;
uniform mat4 uMatrix;
out vec2 vTex;
void main() { gl_Position = uMatrix * vec4(aPosition, 1.0); vTex = aTex; }
)";
// The uniform colour stands in for the vertex colour the other side uses: white for the
// full-screen quads, a warm tint for the tiny ones.
const char* const kFragment = R"(#version 330 core
in vec2 vTex;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTex) * uColor; }
)";

// Offers the same steps as Ours, so both run loops can have the same shape. It owns its window and
// context, and its methods expect that context to be current.
struct Plain {
    bool Open(int w, int h) {
        // SDL counts the starts of a subsystem, so this only adds to the hold main already has;
        // the destructor gives it back.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // SDL reads these attributes when the window and context are made, so they come first. The
        // shaders are written for 3.3 core.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("baseline", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
        if (window == nullptr) return false;
        context = SDL_GL_CreateContext(window);
        if (context == nullptr) return false;
        // Without this the swap could wait for the screen's refresh, and the baseline would look
        // slower than its work.
        SDL_GL_SetSwapInterval(0);
        width = w;
        height = h;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        // BGRA with the reversed packed type matches 0xAARRGGBB words. The null pointer only
        // reserves storage, for the picture drawn before Present.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // Sixteen bits of depth, as the other side's depth buffer has.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        background = Texture(1024, 768, 0xFF);
        layer[0] = Texture(256, 256, 0x60);
        layer[1] = Texture(256, 256, 0xA0);
        GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(vs, 1, &kVertex, nullptr);
        glShaderSource(fs, 1, &kFragment, nullptr);
        glCompileShader(vs);
        glCompileShader(fs);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // The program stays current from here on, as does the vertex array bound below; the
        // drawing methods rely on both and bind neither.
        glUseProgram(program);
        matrix = glGetUniformLocation(program, "uMatrix");
        tint = glGetUniformLocation(program, "uColor");
        // Full-screen quad (NDC) and tiny quad, both as strips.
        const float vertices[] = {-1, -1, 0, 0, 1, -1, 1, 0, 0, 0, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0,
                                  -0.05f, -0.05f, 0, 0, 1, -0.05f, 0.05f, 0, 0, 0, 0.05f, -0.05f, 0, 1, 1,
                                  0.05f, 0.05f, 0, 1, 0};
        // The array holds eight vertices: 0 to 3 are the full-screen strip, 4 to 7 the tiny one.
        // In both, v is 1 at the bottom, which puts the picture's first row at the top.
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // A vertex is five floats, 20 bytes: three of position, then the texture coordinates at
        // byte 12.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
        return true;
    }
    // The GL objects can only be deleted while their context lives, and the context goes before
    // its window. If Open stopped before making a context there are no GL objects to delete.
    ~Plain() {
        if (context != nullptr) {
            GLuint textures[] = {color, background, layer[0], layer[1]};
            glDeleteTextures(4, textures);
            glDeleteRenderbuffers(1, &depth);
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteProgram(program);
            glDeleteBuffers(1, &vbo);
            glDeleteVertexArrays(1, &vao);
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GLuint Texture(int w, int h, std::uint32_t alpha) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const std::vector<std::uint32_t> pixels = Pattern(w, h, alpha);
        // Only level 0 is uploaded, so sampling is held to it, with linear filters in both
        // directions.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        return texture;
    }
    // The full-screen quad is already in clip coordinates and must pass through unchanged.
    void Identity() {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(matrix, 1, GL_FALSE, m);
    }
    // Sets the state a frame starts from instead of trusting what is left: Present leaves the
    // window as the draw target, and Tiny leaves blending and the depth test on with its own
    // matrix and tint.
    void Background() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        Identity();
        glUniform4f(tint, 1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, background);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // A depth clear obeys the depth mask. Tiny turns the mask off, so without this line the
        // clear would do nothing from the second frame on.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Sets only the blending; the identity matrix, white tint, disabled depth test and framebuffer
    // are those Background has just set, so it must run after it.
    void Layers() {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int i = 0; i < kLayers; ++i) {
            glBindTexture(GL_TEXTURE_2D, layer[i & 1]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
    void Tiny(float phase) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // The other side's vertex colour 0xFFFFC080 as fractions: 0xC0 is about 0.75 and 0x80
        // about 0.5.
        glUniform4f(tint, 1.0f, 0.75f, 0.5f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, layer[0]);
        for (int i = 0; i < kTinyDraws; ++i) {
            const float x = std::sin(phase + i * 0.37f) * 2.0f, y = std::cos(phase + i * 0.53f) * 1.5f,
                        z = 3.0f + (i % 7) * 0.2f;
            // Column-major: world translation then the same projection as ours, depth mapped to -w..w.
            const float m[16] = {0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.02f, 1, 0.75f * x, y, 1.02f * z - 2.02f, z};
            // The matrix is the finished product, so the shader does one multiplication. GL depth
            // runs from -w to w, hence twice the other side's z less w: 2 * (1.01z - 1.01) - z =
            // 1.02z - 2.02. At z = 3 that gives 1.04 / 3, about 0.35, which is 0.67 on a scale of
            // 0 to 1.
            glUniformMatrix4fv(matrix, 1, GL_FALSE, m);
            glDrawArrays(GL_TRIANGLE_STRIP, 4, 4);
        }
    }
    // Copies the finished picture to the window's own buffer and swaps. The sizes are equal, so
    // nearest filtering copies each pixel exactly.
    void Present() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window);
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint color = 0, depth = 0, framebuffer = 0, background = 0, layer[2] = {0, 0}, program = 0, vao = 0, vbo = 0;
    GLint matrix = -1, tint = -1;
    int width = 0, height = 0;
};

enum Work { kBackground, kLayersWork, kTinyWork };

// Opens the display outside the timed loop, so only frames are measured. If that fails, the
// benchmark is reported as skipped and the loop is never entered.
void RunOurs(benchmark::State& state, Work work) {
    Ours ours;
    if (!ours.Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("no display");
        return;
    }
    GlRenderer* renderer = GlRendererOf(ours.display.get());
    // The renderer's count is a running total, so the value before the loop is taken off at the
    // end: 600 more calls over 50 frames would report 12 per frame.
    const std::uint64_t before = renderer->drawCalls;
    float phase = 0;
    for (auto _ : state) {
        ours.Background();
        ours.device->BeginScene();
        if (work == kLayersWork) ours.Layers();
        // The phase carries on from frame to frame, so the quads move and no two successive frames
        // send the same matrices.
        if (work == kTinyWork) ours.Tiny(phase += 0.01f);
        ours.device->EndScene();
        ours.primary->Flip(DDFLIP_WAIT);
    }
    state.counters["gl_draws_per_frame"] =
        static_cast<double>(renderer->drawCalls - before) / static_cast<double>(state.iterations());
}

// The baseline's frames follow the same order and phase steps as RunOurs, so the two times can be
// compared; a change to one loop belongs in the other too.
void RunPlain(benchmark::State& state, Work work) {
    Plain plain;
    if (!plain.Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("no display");
        return;
    }
    float phase = 0;
    for (auto _ : state) {
        plain.Background();
        if (work == kLayersWork) plain.Layers();
        if (work == kTinyWork) plain.Tiny(phase += 0.01f);
        plain.Present();
    }
}

// The arguments are width, then height, as the run functions read them. Real time also counts
// waiting outside this process's own CPU time, and the millisecond unit is what the ratio table
// prints.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The two benchmarks of a pair must share the case name and the sizes, because RatioReporter finds
// the baseline by name.
BENCHMARK_CAPTURE(RunOurs, background, kBackground)->Apply(Sizes);
BENCHMARK_CAPTURE(RunPlain, background, kBackground)->Apply(Sizes);
BENCHMARK_CAPTURE(RunOurs, layers, kLayersWork)->Apply(Sizes);
BENCHMARK_CAPTURE(RunPlain, layers, kLayersWork)->Apply(Sizes);
BENCHMARK_CAPTURE(RunOurs, tiny, kTinyWork)->Apply(Sizes);
BENCHMARK_CAPTURE(RunPlain, tiny, kTinyWork)->Apply(Sizes);

// Prints the usual table, then ours / baseline for each piece of work.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            // A skipped benchmark has no time, and storing one would give a false ratio.
            if (run.error_occurred) continue;
            // The run name carries no suffix for an aggregate, so a benchmark's median and its
            // single runs land under the same key.
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && medians.count(name) == 0)
                times[name] = run.GetAdjustedRealTime();
        }
        // A median replaces whatever single run was stored under its name; without repetitions
        // there are none and the measured time stays.
        for (const auto& median : medians) times[median.first] = median.second;
        ConsoleReporter::ReportRuns(runs);
    }
    // Runs after the last benchmark, when both halves of each pair have had their chance to be
    // stored.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nours / plain GL (real time per frame):\n");
        for (const auto& entry : times) {
            const std::string& name = entry.first;
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            if (name.rfind("RunOurs/", 0) != 0) continue;
            // 8 is the length of "RunOurs/": "RunOurs/tiny/800/600/real_time" looks for
            // "RunPlain/tiny/800/600/real_time".
            const std::string baseline = "RunPlain/" + name.substr(8);
            auto found = times.find(baseline);
            // The baseline is absent when it was filtered out or skipped; a time of zero would
            // make the division meaningless.
            if (found == times.end() || found->second <= 0) continue;
            std::printf("  %-40s %6.2f ms vs %6.2f ms  ratio %.2f\n", name.substr(8).c_str(), entry.second,
                        found->second, entry.second / found->second);
        }
    }

private:
    // Both maps outlive a single report, since results arrive in several calls; times is what the
    // final table is made from.
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    // Set before a display is opened, so that code reading the variable later finds it; the last
    // argument overwrites a value already there.
    setenv("HOLLOWMERE_NO_PACING", "1", 1);
    benchmark::Initialize(&argc, argv);
    // One X connection for the whole run: connecting again and again to a
    // busy Xvfb now and then fails, and SDL then falls back to no display.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    // Passed by address, so it must live until the run is over.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
