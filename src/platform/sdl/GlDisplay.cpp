// Checklist: see GlDisplay.h. Surfaces made here:
// - primary: the flip chain; GetAttachedSurface(DDSCAPS_BACKBUFFER) gives a
//   second object for its back buffer; both report the back buffer's size
//   and format (X8R8G8B8 or R5G6B5);
// - z-buffer: a renderbuffer that AddAttachedSurface puts on the back buffer;
// - plain and texture: a GL texture; Lock hands out a CPU copy of its bytes
//   (read back from GL unless the whole surface is locked write-only), Unlock
//   uploads all of it and lets the copy go after a write-only lock, so a
//   loaded picture is held once, by GL, not twice.
#include "platform/sdl/GlDisplay.h"

#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/DisplayFormats.h"
#include "platform/sdl/GlObjects.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/sdl/X11Embed.h"

namespace {

// The three format arguments of a GL texture upload, with the size of one pixel in the CPU copy.
// The pitch, the lock offset and the size of the copy are worked out from bytes.
struct GlPixelLayout {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    std::uint32_t bytes = 0;
};

// Compares everything but alpha, which the callers check themselves: the same colour masks lead to
// different internal formats with and without it.
bool Masks(const PixelFormat& f, std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return f.bitCount == bits && f.redMask == r && f.greenMask == g && f.blueMask == b;
}

// The GL upload that keeps the format's bits as they are; bytes 0 when unsupported.
GlPixelLayout LayoutOf(const PixelFormat& f) {
    if ((f.flags & DDPF_RGB) == 0) return {};
    const bool alpha = (f.flags & DDPF_ALPHAPIXELS) != 0;
    // All 16 bits hold colour here, so a 565 format that claims alpha matches nothing and comes
    // out as unsupported.
    if (Masks(f, 16, 0xF800, 0x07E0, 0x001F) && !alpha)
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    // With GL_BGRA the reversed packed types put blue in the lowest bits, then green, red and
    // alpha. For 1555 that is blue in bits 0-4, green in 5-9, red in 10-14 and alpha in 15, so
    // 0x7C00 is pure red.
    if (Masks(f, 16, 0x7C00, 0x03E0, 0x001F)) {
        // Without the alpha flag the top bit is padding: an RGB texture reads alpha 1.
        if (alpha && f.alphaMask == 0x8000) return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
        if (!alpha) return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    }
    if (Masks(f, 16, 0x0F00, 0x00F0, 0x000F)) {
        if (alpha && f.alphaMask == 0xF000) return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
        if (!alpha) return {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
    }
    if (Masks(f, 32, 0xFF0000, 0xFF00, 0xFF)) {
        if (alpha && f.alphaMask == 0xFF000000u) return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
        if (!alpha) return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
    }
    // The same 32-bit layout with red in the lowest byte instead of blue, so the component order
    // is GL_RGBA. An alpha flag with any mask but the top byte falls through to unsupported.
    if (Masks(f, 32, 0xFF, 0xFF00, 0xFF0000)) {
        if (alpha && f.alphaMask == 0xFF000000u) return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
        if (!alpha) return {GL_RGB8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
    }
    return {};
}

// Gives 0 for a format that cannot be made. The stencil flag is written on every path, so callers
// may read it in either case.
GLenum DepthFormatOf(const PixelFormat& f, bool* stencil) {
    *stencil = false;
    if ((f.flags & DDPF_ZBUFFER) == 0) return 0;
    const std::uint32_t stencilBits = (f.flags & DDPF_STENCILBUFFER) ? f.StencilBitDepth() : 0;
    if (stencilBits != 0) {
        // The bit count covers depth and stencil together: 32 bits less 8 for stencil leaves the
        // 24 of GL_DEPTH24_STENCIL8. Other splits are refused.
        if (f.bitCount != 32 || stencilBits != 8) return 0;
        *stencil = true;
        return GL_DEPTH24_STENCIL8;
    }
    switch (f.bitCount) {
        case 16: return GL_DEPTH_COMPONENT16;
        case 24: return GL_DEPTH_COMPONENT24;
        case 32: return GL_DEPTH_COMPONENT32F;
        default: return 0;
    }
}

// Decides which methods a surface answers. Primary and BackBuffer own no GL object and ask the
// renderer, ZBuffer owns a depth buffer, and Plain and Texture own a texture that can be locked.
enum class Kind { Primary, BackBuffer, ZBuffer, Plain, Texture };

// One class for all surface kinds. It is made with a kind first; MakeImage or MakeDepth must then
// succeed for the kinds that own storage, while Primary and BackBuffer are ready at once.
class GlSurface : public Surface {
public:
    GlSurface(std::shared_ptr<GlRenderer> renderer, Kind kind) : renderer(std::move(renderer)), kind(kind) {}
    ~GlSurface() override {
        // The renderer's device state keeps borrowed surface pointers and texture ids per stage,
        // so it hears of the surface's end before the GL names are deleted.
        renderer->ForgetSurface(this);
        if (texture != 0) renderer->DeleteTexture(texture);
        if (depth != 0) renderer->DeleteDepthBuffer(depth);
    }

    // Plain surface or texture of w x h in layout; false when GL refuses it.
    bool MakeImage(std::uint32_t w, std::uint32_t h, const PixelFormat& format, const GlPixelLayout& gl) {
        width = w;
        height = h;
        pixelFormat = format;
        layout = gl;
        // New images start as zeros. The product is taken in size_t: 256 x 128 pixels of 2 bytes
        // need 65536 bytes.
        pixels.assign(static_cast<std::size_t>(w) * h * gl.bytes, 0);
        texture = renderer->NewTexture();
        if (texture == 0) return false;
        renderer->Upload(texture, static_cast<int>(w), static_cast<int>(h), gl.internalFormat, gl.format, gl.type,
                         pixels.data());
        // The zeros were needed only for the upload. With the copy gone, the next Lock fetches the
        // picture from GL if it needs it.
        ReleaseCopy();
        return glGetError() == GL_NO_ERROR;
    }
    bool MakeDepth(std::uint32_t w, std::uint32_t h, const PixelFormat& format) {
        width = w;
        height = h;
        pixelFormat = format;
        // Also records whether the format has stencil bits, which AddAttachedSurface later passes
        // on to the renderer.
        const GLenum gl = DepthFormatOf(format, &withStencil);
        if (gl == 0) return false;
        depth = renderer->NewDepthBuffer(static_cast<int>(w), static_cast<int>(h), gl);
        return depth != 0;
    }

    // Surfaces do not report loss here; a failed Present shows up as DDERR_SURFACELOST from Flip
    // or Blt instead.
    HRESULT IsLost() override { return S_OK; }
    HRESULT Restore() override { return S_OK; }

    HRESULT GetAttachedSurface(std::uint32_t caps, std::unique_ptr<Surface>* attached) override {
        if (kind != Kind::Primary || (caps & DDSCAPS_BACKBUFFER) == 0) return E_INVALIDARG;
        // Each call makes a new object owned by the caller. It holds no texture or depth buffer,
        // so destroying it leaves the renderer's back buffer alone.
        attached->reset(new GlSurface(renderer, Kind::BackBuffer));
        return S_OK;
    }
    HRESULT AddAttachedSurface(Surface* other) override {
        auto* z = dynamic_cast<GlSurface*>(other);
        if (z == nullptr || z->kind != Kind::ZBuffer) return E_INVALIDARG;
        if (kind != Kind::BackBuffer && kind != Kind::Primary) return E_INVALIDARG;
        // The depth buffer must match the back buffer exactly, so the display mode has to be set
        // first: a 640 x 480 one is refused on an 800 x 600 back buffer.
        if (static_cast<int>(z->width) != renderer->Width() || static_cast<int>(z->height) != renderer->Height())
            return E_INVALIDARG;
        // Only the GL name is passed on. The z surface still owns the depth buffer and deletes it
        // in its destructor.
        return renderer->AttachDepth(z->depth, z->withStencil) ? S_OK : E_FAIL;
    }
    HRESULT Flip(std::uint32_t) override {
        if (kind != Kind::Primary) return E_INVALIDARG;
        return renderer->Present() ? S_OK : DDERR_SURFACELOST;
    }
    HRESULT GetSurfaceDesc(SurfaceDesc* desc) override {
        *desc = SurfaceDesc{};
        desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        switch (kind) {
            case Kind::Primary:
            case Kind::BackBuffer:
                // Read from the renderer at each call, so an existing primary or back buffer
                // object reports the new size after SetDisplayMode.
                desc->width = static_cast<std::uint32_t>(renderer->Width());
                desc->height = static_cast<std::uint32_t>(renderer->Height());
                desc->pixelFormat = BackBufferPixelFormat(static_cast<std::uint32_t>(renderer->Bits()));
                desc->caps = kind == Kind::Primary ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                                                         DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY
                                                   : DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                                                         DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
                if (kind == Kind::Primary) {
                    desc->flags |= DDSD_BACKBUFFERCOUNT;
                    desc->backBufferCount = 1;
                }
                break;
            case Kind::ZBuffer:
                desc->width = width;
                desc->height = height;
                desc->pixelFormat = pixelFormat;
                desc->caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
                break;
            case Kind::Plain:
            case Kind::Texture:
                desc->flags |= DDSD_PITCH;
                desc->width = width;
                desc->height = height;
                // Rows are packed with no padding: 100 pixels of 2 bytes give a pitch of 200.
                desc->pitch = static_cast<std::int32_t>(width * layout.bytes);
                desc->pixelFormat = pixelFormat;
                desc->caps = (kind == Kind::Texture ? DDSCAPS_TEXTURE : DDSCAPS_OFFSCREENPLAIN) | DDSCAPS_VIDEOMEMORY;
                break;
        }
        return S_OK;
    }
    HRESULT Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags) override {
        if (desc == nullptr) return E_INVALIDARG;
        // Only images have a CPU copy to hand out; the screen surfaces and the z-buffer cannot be
        // locked.
        if (kind != Kind::Plain && kind != Kind::Texture) return E_NOTIMPL;
        if (locked) return DDERR_SURFACEBUSY;
        std::size_t offset = 0;
        if (rect != nullptr) {
            // Right and bottom are exclusive, so they may equal the width and height, but an empty
            // or inverted rectangle is refused.
            if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
                rect->right > static_cast<std::int32_t>(width) || rect->bottom > static_cast<std::int32_t>(height))
                return DDERR_INVALIDRECT;
            // Start of the rectangle in the full-width copy: left 10, top 2 in a 64-pixel-wide
            // surface of 2 bytes gives (2 * 64 + 10) * 2 = 276.
            offset = (static_cast<std::size_t>(rect->top) * width + static_cast<std::size_t>(rect->left)) * layout.bytes;
        }
        // If both flags are given, reading wins, so the caller gets the real content.
        writeOnly = (flags & DDLOCK_WRITEONLY) != 0 && (flags & DDLOCK_READONLY) == 0;
        // A copy kept from an earlier lock is used as it is. Otherwise a whole write-only lock
        // starts from zeros, not from the picture, and pixels the caller leaves unwritten are
        // uploaded as zeros.
        if (pixels.empty()) {
            pixels.assign(static_cast<std::size_t>(width) * height * layout.bytes, 0);
            // Unlock sends the whole copy back, so a part locked for writing
            // needs the rest as GL holds it.
            if (!writeOnly || rect != nullptr) renderer->Download(texture, layout.format, layout.type, pixels.data());
        }
        // This resets the description, so the surface pointer has to be filled in after it.
        GetSurfaceDesc(desc);
        desc->surface = pixels.data() + offset;
        locked = true;
        // Remembered for Unlock, which receives no flags of its own.
        readOnly = (flags & DDLOCK_READONLY) != 0;
        return S_OK;
    }
    HRESULT Unlock(const Rect*) override {
        if (!locked) return DDERR_NOTLOCKED;
        locked = false;
        // A read-only lock sends nothing to GL and keeps the copy for the next Lock. After a
        // write-only one the copy is freed, and the pointer given out by Lock is no longer valid.
        if (!readOnly)
            renderer->Upload(texture, static_cast<int>(width), static_cast<int>(height), layout.internalFormat,
                             layout.format, layout.type, pixels.data());
        // A picture written once is not looked at again; one that is read is
        // likely read (or changed) again and keeps its copy.
        if (writeOnly) ReleaseCopy();
        return S_OK;
    }
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity. An
    // empty vector is also what tells Lock to build the copy again.
    void ReleaseCopy() { std::vector<std::uint8_t>().swap(pixels); }
    HRESULT Blt(const Rect* destRect, Surface* source, const Rect* sourceRect, std::uint32_t) override {
        // Only the screen surfaces can be drawn onto; copying from one image to another is not
        // implemented.
        if (kind != Kind::Primary && kind != Kind::BackBuffer) return E_NOTIMPL;
        auto* from = dynamic_cast<GlSurface*>(source);
        // A source needs a GL texture, so the primary, a back buffer or a z-buffer cannot serve as
        // one.
        if (from == nullptr || from->texture == 0) return E_NOTIMPL;
        // Changes made under a lock reach GL only at Unlock, so the texture may still hold the old
        // picture.
        if (from->locked) return DDERR_SURFACEBUSY;
        const Rect whole{0, 0, renderer->Width(), renderer->Height()};
        const Rect dest = destRect != nullptr ? *destRect : whole;
        const Rect src = sourceRect != nullptr ? *sourceRect
                                               : Rect{0, 0, static_cast<std::int32_t>(from->width),
                                                      static_cast<std::int32_t>(from->height)};
        // Rectangles are refused, not clipped, when they leave their surface. Source and
        // destination sizes are not compared.
        if (dest.left < 0 || dest.top < 0 || dest.right > whole.right || dest.bottom > whole.bottom ||
            dest.left >= dest.right || dest.top >= dest.bottom)
            return DDERR_INVALIDRECT;
        if (src.left < 0 || src.top < 0 || src.right > static_cast<std::int32_t>(from->width) ||
            src.bottom > static_cast<std::int32_t>(from->height) || src.left >= src.right || src.top >= src.bottom)
            return DDERR_INVALIDRECT;
        renderer->Blit(from->texture, static_cast<int>(from->width), static_cast<int>(from->height), src, dest);
        // What is blitted onto the primary is on the screen at once (the
        // splash stays there while everything loads), not at the next flip.
        if (kind == Kind::Primary && !renderer->Present()) return DDERR_SURFACELOST;
        return S_OK;
    }

    // Shared with the display, the 3-D device and the other surfaces, so the renderer outlives
    // each of them whatever the order of release.
    std::shared_ptr<GlRenderer> renderer;
    Kind kind;
    // Set for images and z-buffers only; they stay 0 for the primary and back buffer, whose size
    // is the renderer's.
    std::uint32_t width = 0, height = 0;
    PixelFormat pixelFormat;
    GlPixelLayout layout;
    // The CPU copy of an image, empty while only GL holds the picture.
    std::vector<std::uint8_t> pixels;
    GLuint texture = 0;
    GLuint depth = 0;
    bool withStencil = false;
    bool locked = false;
    bool readOnly = false;
    bool writeOnly = false;
};

class GlDirect3D : public Direct3D {
public:
    explicit GlDirect3D(std::shared_ptr<GlRenderer> renderer) : renderer(std::move(renderer)) {}
    HRESULT EnumZBufferFormats(ZBufferFormatCallback callback, void* context) override {
        for (const PixelFormat& format : TypicalZBufferFormats())
            if (!callback(format, context)) break;
        return S_OK;
    }
    HRESULT CreateDevice(Surface* renderTarget, std::unique_ptr<Device3D>* device) override {
        auto* target = dynamic_cast<GlSurface*>(renderTarget);
        if (target == nullptr || (target->kind != Kind::BackBuffer && target->kind != Kind::Primary))
            return E_INVALIDARG;
        // A device can be made only once SetDisplayMode has created a back buffer to draw into.
        if (!renderer->HasBackBuffer()) return DDERR_NOEXCLUSIVEMODE;
        *device = NewGlDevice3D(renderer);
        return S_OK;
    }
    HRESULT CreateViewport(std::unique_ptr<Viewport>* viewport) override {
        *viewport = NewGlViewport(renderer);
        return S_OK;
    }

private:
    std::shared_ptr<GlRenderer> renderer;
};

class GlDisplay4 : public Display4 {
public:
    explicit GlDisplay4(std::shared_ptr<GlRenderer> renderer) : renderer(std::move(renderer)) {}

    HRESULT CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* surface) override {
        // Checked before the size, since a primary surface takes its size from the back buffer and
        // needs none in the description.
        if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
            if (!renderer->HasBackBuffer()) return DDERR_NOEXCLUSIVEMODE;
            surface->reset(new GlSurface(renderer, Kind::Primary));
            return S_OK;
        }
        // Both size flags must be set: a field without its flag is not taken as given.
        if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc.width == 0 ||
            desc.height == 0)
            return E_INVALIDARG;
        const auto limit = static_cast<std::uint32_t>(renderer->MaxSize());
        if (desc.width > limit || desc.height > limit) return DDERR_OUTOFVIDEOMEMORY;
        if (desc.caps & DDSCAPS_ZBUFFER) {
            if ((desc.flags & DDSD_PIXELFORMAT) == 0) return DDERR_INVALIDPIXELFORMAT;
            bool stencil = false;
            // Tested ahead of MakeDepth so that an unknown format and a failed allocation give
            // different errors; the stencil result is not used here.
            if (DepthFormatOf(desc.pixelFormat, &stencil) == 0) return DDERR_INVALIDPIXELFORMAT;
            auto made = std::make_unique<GlSurface>(renderer, Kind::ZBuffer);
            if (!made->MakeDepth(desc.width, desc.height, desc.pixelFormat)) return DDERR_OUTOFVIDEOMEMORY;
            *surface = std::move(made);
            return S_OK;
        }
        if (desc.caps & (DDSCAPS_TEXTURE | DDSCAPS_OFFSCREENPLAIN)) {
            // Without a format a surface takes the screen's, as it always did.
            PixelFormat format = (desc.flags & DDSD_PIXELFORMAT)
                                     ? desc.pixelFormat
                                     : BackBufferPixelFormat(static_cast<std::uint32_t>(renderer->Bits()));
            const GlPixelLayout layout = LayoutOf(format);
            if (layout.bytes == 0) return DDERR_INVALIDPIXELFORMAT;
            // If both capabilities are asked for, the surface becomes a texture, since only that
            // kind can be set on a stage.
            auto made =
                std::make_unique<GlSurface>(renderer, (desc.caps & DDSCAPS_TEXTURE) ? Kind::Texture : Kind::Plain);
            if (!made->MakeImage(desc.width, desc.height, format, layout)) return DDERR_OUTOFVIDEOMEMORY;
            *surface = std::move(made);
            return S_OK;
        }
        return DDERR_INVALIDCAPS;
    }
    HRESULT QueryDirect3D(std::unique_ptr<Direct3D>* direct3D) override {
        direct3D->reset(new GlDirect3D(renderer));
        return S_OK;
    }

private:
    std::shared_ptr<GlRenderer> renderer;
};

class GlDisplay : public Display {
public:
    GlDisplay(std::shared_ptr<GlRenderer> renderer, SdlWindowSystem& windows)
        : renderer(std::move(renderer)), windows(windows) {}
    // Surfaces and devices may keep the renderer alive after the display, so it must be detached
    // from the window here.
    ~GlDisplay() override { RestoreDisplayMode(); }

    HRESULT QueryDisplay4(std::unique_ptr<Display4>* display4) override {
        display4->reset(new GlDisplay4(renderer));
        return S_OK;
    }
    HRESULT SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override {
        SDL_Window* sdlWindow = windows.SdlWindowOf(window);
        if (sdlWindow == nullptr) return E_INVALIDARG;
        // Moving to another window first gives the old one back its normal state. A repeated call
        // for the same window skips this.
        if (attached != nullptr && attached != sdlWindow) RestoreDisplayMode();
        handle = window;
        attached = sdlWindow;
        if (const std::uint64_t host = windows.HostOf(window)) renderer->TuckContextWindowInto(host);
        if (flags & DDSCL_FULLSCREEN) {
            // SDL returns a negative index on failure; the first display is used then.
            const int index = SDL_GetWindowDisplayIndex(sdlWindow);
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) == 0) {
                // Without a window manager only a window placed and sized
                // like the desktop covers it; full screen alone does not.
                SDL_SetWindowPosition(sdlWindow, bounds.x, bounds.y);
                SDL_SetWindowSize(sdlWindow, bounds.w, bounds.h);
            }
            // Records which route worked, so that RestoreDisplayMode can leave full screen the
            // same way.
            askedFullScreen = AskFullScreen(sdlWindow, true);
            if (!askedFullScreen) SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
            SDL_SetWindowAlwaysOnTop(sdlWindow, SDL_TRUE);
            fullScreen = true;
            // Without this check a second call would find the cursor already hidden and record
            // that as the program's own choice, and it would not be shown again.
            if (!cursorHidden) {
                cursorWasShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
                SDL_ShowCursor(SDL_DISABLE);
                cursorHidden = true;
            }
        }
        SdlWindowSystem* system = &windows;
        const WindowHandle own = window;
        // The handle is looked up again at each call, so once the window is destroyed the renderer
        // learns that its SDL pointer is no longer valid.
        renderer->windowOpen = [system, own](SDL_Window* w) { return system->SdlWindowOf(own) == w; };
        // On failure the full-screen state and the cursor are put back, so the caller is not left
        // with a half-set window.
        if (!renderer->AttachWindow(sdlWindow)) {
            RestoreDisplayMode();
            return E_FAIL;
        }
        return S_OK;
    }
    // The desktop's own mode is not touched here; only a back buffer of the asked size is made.
    // 640 x 480 at 16 bits passes, while 24 bits is refused.
    HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits) override {
        const auto limit = static_cast<std::uint32_t>(renderer->MaxSize());
        if ((bits != 16 && bits != 32) || width == 0 || height == 0 || width > limit || height > limit)
            return DDERR_INVALIDMODE;
        return renderer->CreateBackBuffer(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bits))
                   ? S_OK
                   : DDERR_INVALIDMODE;
    }
    HRESULT RestoreDisplayMode() override {
        // The window may have been destroyed in the meantime. Its pointer goes to SDL only if the
        // handle still leads to that same window.
        if (attached != nullptr && windows.SdlWindowOf(handle) == attached && fullScreen) {
            if (!askedFullScreen || !AskFullScreen(attached, false)) SDL_SetWindowFullscreen(attached, 0);
        }
        if (cursorHidden) {
            // Give back only what we took: a cursor the program hid itself stays its business.
            if (cursorWasShown) SDL_ShowCursor(SDL_ENABLE);
            cursorHidden = false;
        }
        // Clearing everything makes a second call harmless, which matters because the destructor
        // calls this again after an explicit restore.
        fullScreen = false;
        askedFullScreen = false;
        attached = nullptr;
        handle = 0;
        renderer->AttachWindow(nullptr);
        // The callback holds a pointer to the window system, so it must not stay behind in a
        // renderer that others still share.
        renderer->windowOpen = nullptr;
        return S_OK;
    }
    HRESULT SetFrameRateCap(std::uint32_t framesPerSecond) override {
        renderer->frameRateCap = framesPerSecond;
        return S_OK;
    }

    std::shared_ptr<GlRenderer> renderer;

private:
    // Not owned: the window system must outlive the display, whose destructor still looks up the
    // window through it.
    SdlWindowSystem& windows;
    WindowHandle handle = 0;
    SDL_Window* attached = nullptr;
    bool fullScreen = false;
    bool askedFullScreen = false;  // of the window manager directly, not through SDL
    bool cursorHidden = false;
    bool cursorWasShown = true;
};

}  // namespace

HRESULT GlDisplaySystem::CreateDisplay(std::unique_ptr<Display>* display) {
    // Cleared first, so the caller holds null if the renderer cannot be made.
    display->reset();
    std::shared_ptr<GlRenderer> renderer = GlRenderer::Create();
    if (!renderer) return E_FAIL;
    display->reset(new GlDisplay(std::move(renderer), windows));
    return S_OK;
}

// Gives 0 for null, for a plain surface and for another backend's surface, which SetTexture turns
// into E_INVALIDARG. The id stays owned by the surface.
GLuint GlTextureOf(Surface* surface) {
    auto* gl = dynamic_cast<GlSurface*>(surface);
    return gl != nullptr && gl->kind == Kind::Texture ? gl->texture : 0;
}

// The pointer is borrowed and lasts only while something still shares the renderer; another
// backend's display gives null.
GlRenderer* GlRendererOf(Display* display) {
    auto* gl = dynamic_cast<GlDisplay*>(display);
    return gl != nullptr ? gl->renderer.get() : nullptr;
}

GlRenderer* GlRendererOf(Surface* surface) {
    auto* gl = dynamic_cast<GlSurface*>(surface);
    return gl != nullptr ? gl->renderer.get() : nullptr;
}
