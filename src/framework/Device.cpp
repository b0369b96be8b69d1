#include "framework/Application6.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
std::string ModeText(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}
}  // namespace

std::int32_t FittedWidth(std::int32_t height, std::int32_t windowWidth, std::int32_t windowHeight,
                         std::int32_t widest) {
    if (windowWidth <= 0 || windowHeight <= 0 || height <= 0) return 0;
    const std::int64_t fitted =
        (static_cast<std::int64_t>(height) * windowWidth * 2 + windowHeight) / (static_cast<std::int64_t>(windowHeight) * 2);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(fitted, 1, widest > 0 ? widest : fitted));
}

// Returning true asks for the next format and false ends the enumeration, so the first acceptable
// format wins, not the deepest one. Until then the context still holds the request, because
// nothing is written to it for a rejected format.
bool SelectZBufferFormat(const PixelFormat& format, void* context) {
    auto* chosen = static_cast<PixelFormat*>(context);
    if ((format.flags & DDPF_ZBUFFER) == 0 || format.ZBufferBitDepth() < 16) return true;
    const std::uint32_t wantedStencil = chosen->StencilBitDepth();
    const bool hasStencil = (format.flags & DDPF_STENCILBUFFER) != 0;
    // A request for 0 refuses formats that carry a stencil, while any other request is a minimum:
    // asking for 4 bits accepts a format with 8.
    const bool acceptable =
        wantedStencil == 0 ? !hasStencil : (hasStencil && format.StencilBitDepth() >= wantedStencil);
    if (!acceptable) return true;
    *chosen = format;
    // The copy has replaced the requested stencil depth with the format's own, so the enumeration
    // must not go on comparing against it.
    return false;
}

// The window, the display mode and the chain of surfaces, device and
// viewport the scenes draw through; the test rigs build theirs with it too.
HRESULT CApplication6::CreateDeviceChain() {
    WindowCreate create;
    create.className = "DX6APP";
    // What task switchers and window lists show; the class name is only
    // the window table's own.
    create.title = "Hollowmere";
    create.topMost = true;
    create.popup = true;
    create.x = 0;
    create.y = 0;
    create.width = width;
    create.height = height;
    create.createParam = this;
    std::uint32_t cooperation = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
    if (hostWindow != 0) {
        // Inside another program's window: it decides the size and what is
        // on top, so nothing is taken over.
        create.parent = hostWindow;
        create.foreignParent = true;
        create.topMost = false;
        create.popup = false;
        cooperation = DDSCL_NORMAL;
    }
    window = platform.windows.CreateWindow(create);

    HRESULT hr = directDraw->SetCooperativeLevel(window, cooperation);
    if (FAILED(hr)) {
        if (window == 0 && hostWindow != 0) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(hostWindow));
            Fail(std::string("cannot make a window inside window ") + id);
        } else if (window == 0) {
            Fail("cannot make a full-screen window of " + ModeText(width, height));
        } else {
            Fail("cannot draw in the window");
        }
        return LogFailure("ERROR: can't set cooperative level", hr);
    }

    // The window covers the screen (or the host's window) by now: a mode of
    // another shape draws the same height, as wide as the window wants.
    const std::int32_t modeWidth = width;
    Rect shape;
    if (window != 0 && platform.windows.GetWindowRect(window, &shape)) {
        if (const std::int32_t fitted = WidthForWindow(shape.right - shape.left, shape.bottom - shape.top))
            width = fitted;
    }

    // 24 is the desktop depth most settings files name; no back buffer packs
    // 24 bits, and 32 holds the same colours.
    if (colorDepth == 24) colorDepth = 32;
    hr = directDraw->SetDisplayMode(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                    static_cast<std::uint32_t>(colorDepth));
    // A wider picture than the card takes still leaves the mode itself,
    // with bars; and a mode that fails is reported as the mode it was.
    if (FAILED(hr) && width != modeWidth) {
        Log(("Picture " + ModeText(width, height) + " refused; the mode's own " + ModeText(modeWidth, height)).c_str());
        width = modeWidth;
        hr = directDraw->SetDisplayMode(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                        static_cast<std::uint32_t>(colorDepth));
    }
    if (FAILED(hr)) {
        const bool depthKnown = colorDepth == 16 || colorDepth == 32;
        Fail("cannot use the video mode " + ModeText(width, height) + " at " + std::to_string(colorDepth) +
             (depthKnown ? " bits: the graphics card does not take that size" : " bits: the depth must be 16, 24 or 32"));
        return LogFailure("ERROR: can't set display mode", hr);
    }

    SurfaceDesc primaryDesc;
    primaryDesc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    primaryDesc.backBufferCount = 1;
    primaryDesc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    hr = directDraw4->CreateSurface(primaryDesc, &primarySurface);
    if (FAILED(hr)) return LogFailure("ERROR: while primary device creating", hr);

    hr = primarySurface->GetAttachedSurface(DDSCAPS_BACKBUFFER, &backBuffer);
    if (FAILED(hr)) return LogFailure("ERROR: can't get attached surface", hr);

    hr = directDraw4->QueryDirect3D(&direct3D);
    if (FAILED(hr)) return LogFailure("ERROR: can't query IDirect3D2 interface", hr);

    hr = CreateDepthBuffer();
    if (FAILED(hr)) return hr;

    hr = direct3D->CreateDevice(backBuffer.get(), &device);
    if (FAILED(hr)) return LogFailure("ERROR: while creating Direct3D device", hr);

    hr = direct3D->CreateViewport(&viewport);
    if (FAILED(hr)) return LogFailure("ERROR: while creating viewport", hr);

    hr = device->AddViewport(viewport.get());
    if (FAILED(hr)) return LogFailure("ERROR: can't add viewport", hr);

    hr = SetViewportGeometry();
    if (FAILED(hr)) return hr;
    hr = device->SetCurrentViewport(viewport.get());
    if (FAILED(hr)) return LogFailure("ERROR: can't set current viewport (D3D device)", hr);
    return S_OK;
}

std::int32_t CApplication6::WidthForWindow(std::int32_t w, std::int32_t h) {
    // A mode that cannot be had is not made one by the window's shape.
    if (!fillWindow || width <= 0 || height <= 0) return 0;
    const std::int32_t fitted = FittedWidth(height, w, h, widestWidth != nullptr ? widestWidth(height) : 0);
    if (fitted <= 0 || fitted == width) return 0;
    Log(("Picture " + ModeText(fitted, height) + " for a window of " + ModeText(w, h)).c_str());
    return fitted;
}

HRESULT CApplication6::CreateDepthBuffer() {
    HRESULT hr = S_OK;
    SurfaceDesc zDesc;
    zDesc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    zDesc.height = static_cast<std::uint32_t>(height);
    zDesc.width = static_cast<std::uint32_t>(width);
    zDesc.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    zDesc.pixelFormat.redMask = static_cast<std::uint32_t>(stencilDepth);  // the stencil depth slot
    direct3D->EnumZBufferFormats(&SelectZBufferFormat, &zDesc.pixelFormat);
    if (zDesc.pixelFormat.size == 0) {
        Log("ERROR: can't enumerate Z-Buffer formats");
        return DDERR_EXCEPTION;
    }

    hr = directDraw4->CreateSurface(zDesc, &zBuffer);
    if (FAILED(hr)) return LogFailure("ERROR: while creating Z-Buffer surface", hr);

    hr = backBuffer->AddAttachedSurface(zBuffer.get());
    if (FAILED(hr)) return LogFailure("ERROR: can't add attached surface (Z-Buffer)", hr);
    return S_OK;
}

HRESULT CApplication6::SetViewportGeometry() {
    HRESULT hr = S_OK;
    ViewportDesc geometry;
    geometry.width = static_cast<std::uint32_t>(width);
    geometry.height = static_cast<std::uint32_t>(height);
    geometry.clipX = -1.0f;
    geometry.clipY = 1.0f;
    geometry.clipWidth = 2.0f;
    geometry.clipHeight = 2.0f;
    geometry.minZ = 0.0f;
    geometry.maxZ = 1.0f;
    hr = viewport->SetViewport2(geometry);
    if (FAILED(hr)) return LogFailure("ERROR: can't set viewport (Viewport)", hr);
    return S_OK;
}

HRESULT CApplication6::ReshapePicture(std::int32_t windowWidth, std::int32_t windowHeight) {
    // Once closing, a host's last reshapes (it may shrink the window as it
    // takes it away) are not worth a new back buffer.
    if (closeRequested) return S_OK;
    const std::int32_t fitted = WidthForWindow(windowWidth, windowHeight);
    if (fitted == 0 || !deviceReady) return S_OK;
    width = fitted;
    HRESULT hr = directDraw->SetDisplayMode(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                            static_cast<std::uint32_t>(colorDepth));
    if (FAILED(hr)) return LogFailure("ERROR: can't set display mode", hr);
    zBuffer.reset();
    hr = CreateDepthBuffer();
    if (FAILED(hr)) return hr;
    hr = SetViewportGeometry();
    if (FAILED(hr)) return hr;
    PictureReshaped();
    return S_OK;
}

HRESULT CApplication6::InitDevice() {
    Log("> Device initializing...");
    deviceReady = false;

    const HRESULT chain = CreateDeviceChain();
    if (FAILED(chain)) return chain;

    // Raised before the scene's hook runs, so DeleteDevice calls DeleteDeviceObjects even when
    // InitDeviceObjects failed halfway. Overrides must therefore cope with objects that were only
    // partly made.
    deviceReady = true;
    Point cursor;
    platform.windows.GetCursorPos(&cursor);
    // Turns screen coordinates into window ones, as mouse messages report them: a cursor at 500
    // with the window's left edge at 100 gives 400. It serves until the first WM_MOUSEMOVE.
    mouseX = cursor.x - windowLeft;
    mouseY = cursor.y - windowTop;
    Log("> Device initializing... done");

    HRESULT hr = S_OK;
    try {
        hr = InitDeviceObjects();
    } catch (...) {
        Log("EXCEPTION WHILE DEVICE OBJECTS INIT");
        // An exception becomes an ordinary failure code, so Run still goes through its normal
        // teardown.
        hr = E_OUTOFMEMORY;
    }
    // Keeps the time spent loading scene objects out of the first frame's step.
    clockStarted = false;
    return hr;
}

// Brings back surface memory first and scene contents second, because restored surfaces do not get
// their old pixels back. If a surface cannot be restored, it returns before the scene's hook is
// called.
HRESULT CApplication6::RestoreDevice() {
    Log("> Device restoring...");
    HRESULT hr = S_OK;
    // The back buffer belongs to the primary's flipping chain and comes back with it.
    if (primarySurface && primarySurface->IsLost() != 0) {
        hr = primarySurface->Restore();
        if (FAILED(hr)) return LogFailure("ERROR: can't restore Primary surface", hr);
    }
    // The z-buffer was created on its own, outside the flipping chain, so restoring the primary
    // does not cover it.
    if (zBuffer) {
        hr = zBuffer->Restore();
        if (FAILED(hr)) return LogFailure("ERROR: can't restore Z-Buffer surface", hr);
    }
    Log("> Device restoring... done");

    try {
        hr = RestoreDeviceObjects();
    } catch (...) {
        Log("EXCEPTION WHILE DEVICE OBJECTS RESTORING");
        hr = E_OUTOFMEMORY;
    }
    clockStarted = false;
    return hr;
}

// Works on a complete chain as well as a half-built one: each step tests for or tolerates what was
// not created. The scene's objects go first, while the device they were made with still exists.
HRESULT CApplication6::DeleteDevice() {
    Log("> Device deleting...");
    if (deviceReady) {
        try {
            DeleteDeviceObjects();
        } catch (...) {
            // The exception stops here so that the display mode, the surfaces and the window are
            // still given back.
            Log("EXCEPTION WHILE DEVICE OBJECTS DELETING");
        }
    } else {
        Log("WARNING: Device not initialized. Trying to delete.");
    }

    if (directDraw) {
        HRESULT hr = directDraw->RestoreDisplayMode();
        // Only a warning, since the rest of the teardown has to happen either way.
        if (FAILED(hr)) LogFailure("WARNING: can't restore display mode", hr);
    }

    // Released against the order of dependence: viewport and device before the surfaces they use,
    // the back buffer before the primary whose chain it belongs to, and the Direct3D object last.
    viewport.reset();
    device.reset();
    zBuffer.reset();
    backBuffer.reset();
    primarySurface.reset();
    direct3D.reset();

    if (window != 0) platform.windows.DestroyWindow(window);
    // Clearing the handle keeps the exception path in Run from destroying the same window again.
    window = 0;
    deviceReady = false;
    Log("> Device deleting... done");
    return 0;
}

HRESULT CApplication6::PresentFrame() {
    // DDFLIP_WAIT makes the call wait for a flip that cannot start yet instead of returning
    // DDERR_WASSTILLDRAWING. Without a primary surface the result is reported as a lost surface,
    // which takes the same logged failure path.
    HRESULT hr = primarySurface ? primarySurface->Flip(DDFLIP_WAIT) : DDERR_SURFACELOST;
    if (FAILED(hr)) return LogFailure("ERROR: can't flip surfaces", hr);
    return 0;
}
