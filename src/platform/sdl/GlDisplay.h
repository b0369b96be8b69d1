#pragma once
// Checklist of the GL display:
// - creation fails (E_FAIL) where no X display or no GL 3.3 context is to be had;
// - SetCooperativeLevel with DDSCL_FULLSCREEN: the window is moved to (0, 0),
//   sized to the desktop, made full screen (desktop size) and the cursor
//   hidden; without it the window is presented into as it is;
// - SetDisplayMode(w, h, 16 or 32) makes the back buffer; the monitor's mode
//   is never switched; other depths and sizes beyond GL's limit give
//   DDERR_INVALIDMODE; RestoreDisplayMode leaves full screen;
// - surfaces: primary (flip chain with one back buffer), z-buffer (16, 24,
//   32 bits, 24 + 8 stencil), plain off-screen surfaces and textures in the
//   enumerated formats plus X8B8G8R8/A8B8G8R8; they keep the bytes written
//   through Lock and upload them with the matching packed GL type on Unlock;
// - Blt onto the back buffer or primary from a plain surface or texture,
//   stretched (linear for whole surfaces, point-sampled for parts of one),
//   no colour fills, keys or effects; a blit onto the primary lands in the
//   back buffer and is presented at once;
// - memory is never lost: IsLost is always S_OK, Restore does nothing;
// - Flip presents with vertical sync, or paces itself to 60 per second where
//   the driver refuses a swap interval (HOLLOWMERE_NO_PACING=1 turns that off);
// - X errors about windows that vanished are logged, not fatal.
#include <memory>
#include <vector>

#include "platform/Display.h"

class SdlWindowSystem;
class GlRenderer;

class GlDisplaySystem : public DisplaySystem {
public:
    explicit GlDisplaySystem(SdlWindowSystem& windows) : windows(windows) {}
    HRESULT CreateDisplay(std::unique_ptr<Display>* display) override;

private:
    SdlWindowSystem& windows;
};

// For tests and benchmarks of the real backend: reach the renderer behind
// any object the GL display made (display, surface, device). Null otherwise.
GlRenderer* GlRendererOf(Display* display);
GlRenderer* GlRendererOf(Surface* surface);
GlRenderer* GlRendererOf(Device3D* device);
