#pragma once
// Checklist of the GL renderer shared by the display objects:
// - one OpenGL 3.3 core context on a hidden window of our own, made current
//   on the full-screen window while one is attached (for presenting), so GL
//   objects can be released at any time, also after that window is gone;
// - the back buffer is an FBO (RGBA8 at 32 bits, RGB565 at 16) stored the GL
//   way up: screen row 0 is the FBO's top row;
// - fixed-function stages 0 and 1 emulated by generated shader variants, one
//   per combination of operations, arguments and bound textures (stages 2+
//   are ignored); a texture argument without a texture reads white;
// - vertices are transformed on the CPU into one stream: consecutive draws
//   with the same state become one glDrawArrays at the next state change,
//   blit, clear, lock, present or read-back;
// - GL state is cached and only changes are sent;
// - an opaque blit (the scenes' backgrounds) is drawn once into a picture
//   of the back buffer's size and format, and copied from there while its
//   texture, rectangles and back buffer stay the same;
// - a batch is scissored to where it can change the picture (GlReach.h);
// - depth is kept only where it can be told apart: a flat layer at z 0
//   passes LESSEQUAL whatever is stored, so it is drawn without a depth
//   test, and the zeros it would have written, like a clear of the whole
//   depth buffer, are written only before anything can see them;
// - what a frame does to the back buffer is kept until its present and run
//   again only where it differs from the last frame (GlDamage.h);
// - pre-transformed vertices use pixel centres at .5 (GL's rule, no D3D
//   half-pixel shift); the viewport always covers the whole back buffer.
#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Display.h"
#include "platform/sdl/GlDamage.h"
#include "platform/sdl/GlReach.h"

class Surface;

// Where a back buffer of src size lands in a window of dst size, aspect kept
// and centred (one made for the window's shape fills it whole); window
// coordinates with y up, as glBlitFramebuffer wants.
Rect LetterboxRect(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

// Rasterising threads to ask of Mesa's software driver for a screen of that
// many pixels (0: not known) on that many processors: none (the frame drawn
// in the calling thread) up to 1024 x 768 or on one processor, else one for
// each half of a 1366 x 768 screen, four at most, never more than the
// processors.
int RasterThreads(int processors, long long screenPixels);

// The state one batch is drawn with. Plain words only: compared with memcmp.
struct GlDrawState {
    std::uint32_t stage[2][6];  // colour op, arg1, arg2, alpha op, arg1, arg2 (0 when unused)
    GLuint texture[2];          // 0: none bound or not read
    std::uint32_t sampler[2];   // address | mag << 4 | min << 8 (0 when no texture)
    std::uint32_t blendEnable, srcBlend, destBlend;
    std::uint32_t zEnable, zWrite, zFunc, cull;
    std::uint32_t factor;  // texture factor when a stage reads it, else 0
};

struct GlVertex {
    float position[4];  // clip space
    std::uint32_t color;  // 0xAARRGGBB
    float tex0[2];
    float tex1[2];
};

// The D3D-side state of the device: what was set, as it was set.
struct DeviceState {
    std::array<std::uint32_t, 256> renderStates{};
    std::array<std::array<std::uint32_t, 19>, 8> stageStates{};
    std::array<Surface*, 8> textures{};
    std::array<GLuint, 8> textureIds{};
    std::array<D3DMATRIX, 4> transforms{};
    bool inScene = false;
};

class GlRenderer {
public:
    // Null when no GL 3.3 context can be had here.
    static std::shared_ptr<GlRenderer> Create();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void MakeCurrent();
    // Presenting goes to this window from now on (null: back to our own).
    bool AttachWindow(SDL_Window* window);
    SDL_Window* AttachedWindow() const { return window; }
    // Moves the context's own never-shown window into another program's
    // window (hack mode), so that we own no window outside it.
    void TuckContextWindowInto(std::uint64_t host);
    // Asked before the attached window is used: false once it is gone.
    std::function<bool(SDL_Window*)> windowOpen;

    bool CreateBackBuffer(int width, int height, int bits);
    bool HasBackBuffer() const { return framebuffer != 0; }
    int Width() const { return width; }
    int Height() const { return height; }
    int Bits() const { return bits; }
    int MaxSize() const { return maxSize; }
    bool AttachDepth(GLuint renderbuffer, bool withStencil);

    // Textures: the renderer forgets them from every stage and cache slot
    // before they are deleted.
    GLuint NewTexture();
    void DeleteTexture(GLuint texture);
    void Upload(GLuint texture, int width, int height, GLenum internalFormat, GLenum format, GLenum type,
                const void* pixels);
    // The texture's level 0 as Upload took it, into pixels.
    void Download(GLuint texture, GLenum format, GLenum type, void* pixels);
    GLuint NewDepthBuffer(int width, int height, GLenum format);
    void DeleteDepthBuffer(GLuint renderbuffer);

    DeviceState device;
    void ResetDevice();
    void MarkTransformChanged() { transformDirty = true; }
    void ForgetSurface(Surface* surface);

    HRESULT Draw(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices, std::uint32_t vertexCount,
                 const std::uint16_t* indices, std::uint32_t indexCount);
    // Stretches texture's (sx0, sy0)-(sx1, sy1) texels onto the back buffer's dest.
    void Blit(GLuint texture, int texWidth, int texHeight, const Rect& source, const Rect& dest);
    void Clear(const Rect* rects, std::uint32_t count, std::uint32_t flags, std::uint32_t color, float z);
    void Flush();
    bool Present();

    // Top-down rows of 0xAARRGGBB (32-bit back buffer) or R5G6B5 words (16-bit).
    bool ReadBackBuffer(std::vector<std::uint32_t>* argb);
    bool ReadBackBuffer16(std::vector<std::uint16_t>* rgb565);
    // What a present shows in the window now, top-down 0xAARRGGBB; its size in w, h.
    bool ReadWindow(std::vector<std::uint32_t>* argb, int* w, int* h);

    // Whether the driver refused a swap interval, so that nothing but our
    // own wait keeps a present from running at once.
    bool selfPacing = false;
    bool pacingEnabled = true;
    // Presents a second at most (0: none but the display's own). Below the
    // display's refresh a present waits for its own tick even where the swap
    // waits for the refresh too.
    std::uint32_t frameRateCap = 60;
    // Batches drawn only where they can change the picture (off: everywhere
    // they cover, the same pixels at more cost; for tests).
    bool scissorToReach = true;
    // The present draws the back buffer with a program of its own rather than
    // Mesa's blit; the tests compare the two.
    bool presentByProgram = true;
    // Each frame drawn again only where it differs from the last (off:
    // every draw everywhere, the same pixels at more cost; for tests).
    bool redrawDamageOnly = true;
    std::uint64_t drawCalls = 0;  // glDraw* issued, for benchmarks
    std::uint64_t presents = 0;   // pictures swapped onto a window, for benchmarks

private:
    struct Program {
        GLuint id = 0;
        GLint factor = -1;
        std::uint32_t lastFactor = 0;
    };

    // Textures are made, filled and read back on a unit of their own, which no
    // stage samples, so that doing it never disturbs what a batch has bound;
    // the present samples the back buffer there too.
    static constexpr GLuint kUploadUnit = 2;
    GlRenderer() = default;
    bool Init();
    GlDrawState CurrentState() const;
    void Append(const GlDrawState& state, const GlVertex* vertices, std::size_t count);
    void Apply(const GlDrawState& state);
    Program& ProgramFor(const GlDrawState& state);
    GLuint SamplerFor(std::uint32_t key);
    void BindFramebuffer(GLuint draw);
    void UpdateTransform();
    void Submit(const std::vector<GlVertex>& vertices);
    void SetScissor(const PixelRect* rect);
    void PayDepth();
    // Level 0 of the bound texture as a picture the back buffer's kind.
    void AllocatePicture(int w, int h, int depthBits);
    void BindOnUploadUnit(GLuint texture);
    void ForgetBlit();
    void CopyBlit();

    // What is done to the back buffer: run at once, or kept for the present.
    struct BackCommand {
        enum class Kind : std::uint8_t { Draw, Clear, Copy };
        Kind kind = Kind::Draw;
        bool scissored = false;
        PixelRect scissor;  // its own, GL coordinates
        PixelRect reach;    // where it can change anything
        // Draw
        GlDrawState state{};
        bool colourWrites = true;  // false: depth only
        std::vector<GlVertex> vertices;
        std::vector<PixelRect> triangles;      // where each triangle reaches, in its scissor
        std::uint64_t generation[2] = {0, 0};  // of the textures it reads
        // Clear
        GLbitfield mask = 0;
        std::uint32_t colour = 0;
        float z = 1.0f;
        // Copy: the held blit as it was, and where it goes
        std::uint64_t copyGeneration = 0;
        Rect dest{};
    };
    void Emit(BackCommand command);
    // Inside clip only when there is one; vertices: a part of the command's.
    void Run(const BackCommand& command, const PixelRect* clip, const std::vector<GlVertex>* vertices = nullptr);
    // Runs what is kept at once, everywhere; the rest of the frame is then drawn whole.
    void RunKept();
    // At the present: what is kept, only where the frame differs from the last.
    void RunFrame();
    void ForgetFrames();
    void DamageBetween(const BackCommand& now, const BackCommand& before, DamageRegion& damage) const;
    bool FrameStandsAlone() const;
    bool Kept(GLuint texture) const;
    std::uint64_t Generation(GLuint texture) const;
    void Pace();
    bool ComposeWindow(int* w, int* h);
    // The back buffer drawn over the rectangle to of the window framebuffer; false
    // when the present's program cannot be made.
    bool DrawPresent(const Rect& to, bool exact);

    SDL_Window* hidden = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Window* window = nullptr;
    SDL_Window* current = nullptr;
    bool videoStarted = false;
    int maxSize = 0;

    GLuint framebuffer = 0, colorTexture = 0;
    bool depthAttached = false;
    // A clear of the whole depth buffer not yet done, and its value.
    bool depthClearOwed = false;
    float depthClearValue = 1.0f;
    int width = 0, height = 0, bits = 0;
    GLuint vao = 0, vbo = 0;
    std::size_t vboCapacity = 0;
    GLuint vertexShader = 0;
    // The present's own program, its empty vertex array and its samplers
    // (point for a 1:1 copy, linear when scaled); made at the first present.
    GLuint presentProgram = 0, presentVao = 0, presentSampler[2] = {0, 0};

    std::map<std::array<std::uint32_t, 14>, Program> programs;
    std::map<std::uint32_t, GLuint> samplers;

    // What GL holds now.
    bool stateKnown = false;
    GlDrawState applied{};
    GLuint appliedProgram = 0;
    GLuint boundDrawFramebuffer = ~0u;
    GLuint boundTexture[kUploadUnit + 1] = {~0u, ~0u, ~0u};
    GLuint boundSampler[2] = {~0u, ~0u};
    GLenum activeUnit = 0;
    bool depthMask = true;
    int viewportWidth = -1, viewportHeight = -1;  // of the back buffer FBO; -1 after drawing elsewhere

    bool scissorOn = false;
    PixelRect scissorRect{-1, -1, -1, -1};

    // The batch being built, and where it can change the picture.
    GlDrawState batchState{};
    std::vector<GlVertex> batch;
    bool batchBounded = false;
    PixelRect batchReach[2];  // the second empty when one rectangle holds the batch
    bool batchFlatZ = false;  // every vertex at z 0 of a pre-transformed draw

    std::unordered_map<GLuint, TexelBounds> texelBounds;

    // This frame's commands, from the last present on (those from kept on
    // not yet run; any run already make the frame one drawn whole), and
    // the last frame's, all run.
    std::vector<BackCommand> frame, lastFrame;
    // The last frame's vertices by the state they were drawn with, each for
    // this frame's batch of that state: frames are alike, and a flock's
    // thousands of vertices are then neither allocated nor freed each frame.
    struct SpareVertices {
        GlDrawState state;
        std::vector<GlVertex> vertices;
    };
    std::vector<SpareVertices> spareVertices;
    void TakeSpareVertices(const GlDrawState& state);
    std::vector<GlVertex> partVertices;  // of a draw cut to one rectangle of the damage
    std::size_t kept = 0;
    bool frameCut = false;        // its first commands no longer kept
    bool lastFrameKnown = false;  // the back buffer holds what lastFrame draws
    std::unordered_map<GLuint, std::uint64_t> generations;  // of each texture's contents
    std::uint64_t nextGeneration = 1;
    std::uint64_t blitGeneration = 0;  // of the held blit's picture

    // The last opaque blit, as drawn: copying it gives the same pixels
    // without shading them again.
    struct BlitCopy {
        GLuint texture = 0;  // 0: nothing held
        Rect source{}, dest{};
        GLuint framebuffer = 0, picture = 0;
    };
    BlitCopy blitCopy;
    // Scissored batches whose depth writes outside the scissor are still to
    // be done; they only ever wrote z 0, which is why it can wait.
    struct DepthOwed {
        GlDrawState state;
        std::vector<GlVertex> vertices;
    };
    std::vector<DepthOwed> depthOwed;
    std::vector<GlVertex> scratch;

    D3DMATRIX worldViewProjection{};
    bool transformDirty = true;

    std::uint64_t nextDue = 0;
    int refreshRate = 60;  // of the attached window's display, where it says
};
