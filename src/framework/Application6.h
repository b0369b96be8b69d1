#pragma once
// The framework base of the full-screen program: window, display device,
// frame clock, message and frame loop, and the hooks a screensaver fills.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

class CApplication6 {
public:
    explicit CApplication6(Platform& platform);
    virtual ~CApplication6() = default;
    CApplication6(const CApplication6&) = delete;
    CApplication6& operator=(const CApplication6&) = delete;

    virtual void Log(const char* text);
    virtual HRESULT OneTimeSceneInit() { return 0; }
    virtual HRESULT InitDeviceObjects() { return 0; }
    virtual HRESULT RestoreDeviceObjects() { return 0; }
    virtual HRESULT DeleteDeviceObjects() { return 0; }
    virtual HRESULT FinalCleanup() { return 0; }
    virtual HRESULT ProcessFrame() { return 0; }
    virtual LRESULT MsgProc(WindowHandle window, std::uint32_t message, WPARAM wParam, LPARAM lParam);
    // The picture has taken a new width for the window's new shape.
    virtual void PictureReshaped() {}

    void Run(InstanceHandle instance);
    HRESULT UpdateTiming();

    HRESULT InitDevice();
    HRESULT CreateDeviceChain();
    // After the window changed to this size: the picture takes the new shape
    // (a new back buffer and depth buffer of the new width), then
    // PictureReshaped. Nothing happens unless the picture fills the window
    // and its width moves.
    HRESULT ReshapePicture(std::int32_t windowWidth, std::int32_t windowHeight);
    HRESULT RestoreDevice();
    HRESULT DeleteDevice();
    HRESULT PresentFrame();
    void LogDisplayError(HRESULT code);
    // Logs a failed step's own message, then the sentence that explains the
    // code; answers the code.
    HRESULT LogFailure(const char* message, HRESULT code);
    // Ends the run for a failure: raises fatal error and keeps the reason in
    // plain words for whoever started the program (the log has the detail).
    // Only the first reason is kept; what fails after it mostly follows from it.
    void Fail(const std::string& reason);
    // Why the run failed; empty when nothing has called Fail.
    const std::string& FailureReason() const { return failureReason; }

    // The window procedure registered for the application's window class.
    static LRESULT AppWndProc(WindowSystem& windows, WindowHandle window, std::uint32_t message, WPARAM wParam,
                              LPARAM lParam);

protected:
    Platform& platform;

public:
    InstanceHandle instance = 0;
    WindowHandle window = 0;
    // Hack mode: the window of another program (a screensaver daemon, a
    // settings dialog) that the picture goes into instead of a full-screen
    // window of our own; 0 otherwise.
    WindowHandle hostWindow = 0;
    bool active = false;
    bool closeRequested = false;
    bool deviceReady = false;
    bool fatalError = false;
    std::unique_ptr<Display> directDraw;
    std::unique_ptr<Display4> directDraw4;
    std::unique_ptr<Surface> primarySurface;
    std::unique_ptr<Surface> backBuffer;
    std::unique_ptr<Surface> zBuffer;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<Device3D> device;
    std::unique_ptr<Viewport> viewport;
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::int32_t colorDepth = 32;
    // The picture takes the window's shape: the mode's height, and the width
    // that gives the window's aspect, up to widestWidth (0: the mode's own
    // width, shown with bars where the shapes differ).
    bool fillWindow = false;
    std::int32_t (*widestWidth)(std::int32_t height) = nullptr;
    std::int32_t stencilDepth = 0;
    std::int32_t windowLeft = 0;
    std::int32_t windowTop = 0;
    std::int32_t windowRight = 0;
    std::int32_t windowBottom = 0;
    bool clockStarted = false;
    std::int64_t counterFrequency = 0;
    std::uint32_t lastTick = 0;
    std::int64_t lastCount = 0;
    double timeNow = 0.0;
    double frameTime = 0.0;

private:
    void RunFrameLoop();
    void ReleaseDirectDraw();
    // The width a window of this size asks for, 0 when it asks for none.
    std::int32_t WidthForWindow(std::int32_t windowWidth, std::int32_t windowHeight);
    // The depth buffer at the picture's size, attached to the back buffer;
    // the viewport over the whole picture.
    HRESULT CreateDepthBuffer();
    HRESULT SetViewportGeometry();
    std::string failureReason;
};

// The explaining sentence of a display result code, or null when the code has none.
const char* DisplayErrorText(HRESULT code);

// The z-buffer selection callback: context is the z-buffer description's
// pixel format, whose stencil bit depth holds the requested stencil depth.
bool SelectZBufferFormat(const PixelFormat& format, void* context);
// The width, for a picture of this height, whose shape is the window's,
// rounded to the nearest pixel and at most widest (0: no limit); 0 for a
// window or height without a size.
std::int32_t FittedWidth(std::int32_t height, std::int32_t windowWidth, std::int32_t windowHeight,
                         std::int32_t widest);
