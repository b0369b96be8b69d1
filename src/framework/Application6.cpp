#include "framework/Application6.h"

#include "framework/Logger.h"

namespace {
// Must stay equal to the class name written out in CreateDeviceChain, or the window is created
// from a class that was not registered here.
const char* const kWindowClass = "DX6APP";
const char* const kAppProperty = "DX6APPPTR";
}  // namespace

CApplication6::CApplication6(Platform& platform) : platform(platform) {
    std::int64_t frequency = 0;
    // A frequency of 0 makes UpdateTiming use the millisecond tick count, so it also keeps that
    // method from dividing by zero.
    counterFrequency = platform.system.QueryPerformanceFrequency(&frequency) ? frequency : 0;
}

void CApplication6::Log(const char* text) { CLogger::Log(text); }

void CApplication6::LogDisplayError(HRESULT code) {
    // A code without a sentence adds nothing to the log, so the null must be caught before Log.
    if (const char* text = DisplayErrorText(code)) Log(text);
}

HRESULT CApplication6::LogFailure(const char* message, HRESULT code) {
    Log(message);
    LogDisplayError(code);
    return code;
}

void CApplication6::Fail(const std::string& reason) {
    fatalError = true;
    // When CreateDeviceChain has already named a refused video mode, the later "the display could
    // not be set up" from Run leaves that more exact reason in place.
    if (failureReason.empty()) failureReason = reason;
}

LRESULT CApplication6::AppWndProc(WindowSystem& windows, WindowHandle window, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) {
    CApplication6* app = nullptr;
    // CreateDeviceChain passes its own this pointer as createParam, and the cast back from void*
    // relies on it being exactly a CApplication6 pointer. The creation message is the one moment
    // it is delivered, so it is stored on the window for all later messages.
    if (message == WM_CREATE) {
        const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
        app = info != nullptr ? static_cast<CApplication6*>(info->createParam) : nullptr;
        windows.SetProp(window, kAppProperty, app);
    } else {
        app = static_cast<CApplication6*>(windows.GetProp(window, kAppProperty));
    }
    // Messages that arrive before the property is set find null here and get the default handling.
    if (app != nullptr) return app->MsgProc(window, message, wParam, lParam);
    return windows.DefWindowProc(window, message, wParam, lParam);
}

LRESULT CApplication6::MsgProc(WindowHandle hwnd, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOVE:
        windowLeft = LowWord(lParam);
        windowTop = HighWord(lParam);
        windowRight = windowLeft + width;
        windowBottom = windowTop + height;
        break;
    case WM_SIZE:
        // Only another program's window changes shape under us.
        if (hostWindow != 0 && FAILED(ReshapePicture(LowWord(lParam), HighWord(lParam))))
            Fail("the picture could not follow the window's new shape");
        return 0;
    case WM_CLOSE:
        Log("(Closing window. Probably Alt+F4)");
        closeRequested = true;
        return 0;
    case WM_ACTIVATEAPP:
        if (wParam != 0) {
            active = true;
            Log("(Application activated)");
        } else {
            Log("(Application disactivated)");
            active = false;
            clockStarted = false;
        }
        return 0;
    case WM_MOUSEMOVE:
        mouseX = LowWord(lParam);
        mouseY = HighWord(lParam);
        break;
    default:
        break;
    }
    return platform.windows.DefWindowProc(hwnd, message, wParam, lParam);
}

void CApplication6::Run(InstanceHandle moduleInstance) {
    try {
        instance = moduleInstance;
        WindowClass windowClass;
        windowClass.name = kWindowClass;
        windowClass.procedure = &CApplication6::AppWndProc;
        windowClass.blackBackground = true;
        // The class has to exist before InitDevice creates the window from it.
        platform.windows.RegisterClass(windowClass);

        if (FAILED(platform.display.CreateDisplay(&directDraw))) {
            directDraw.reset();
            Log("ERROR: can't create Direct Draw object");
            Fail("no X display with OpenGL 3.3 to draw on");
        }
        if (directDraw && FAILED(directDraw->QueryDisplay4(&directDraw4))) {
            directDraw4.reset();
            Log("ERROR: can't query IDirectDraw4 interface");
            Fail("the display offers nothing to draw with");
        }

        bool deviceStage = true;
        // With a fatal error already raised, the short circuit skips OneTimeSceneInit, so the hook
        // does not run without a display. The Fail below then leaves the earlier reason standing.
        if (fatalError || FAILED(OneTimeSceneInit())) {
            Fail("the scene could not be prepared");
            Log("ERROR: while one time scene initializing");
            Log("> =============Closing application ===============");
            deviceStage = false;
        }
        if (deviceStage) {
            // DeleteDevice follows on both branches, because a failed InitDevice can leave a
            // half-built chain, a changed display mode and an open window behind.
            if (FAILED(InitDevice())) {
                // The step that failed has named itself if it could.
                Fail("the display could not be set up");
                Log("ERROR: while device initializing process");
            } else {
                Log("> ========= Application rendering cycle ==========");
                RunFrameLoop();
            }
            Log("> =============Closing application ===============");
            DeleteDevice();
        }

        // This hook runs even when OneTimeSceneInit failed or was skipped, so an override must
        // cope with things that were not prepared. The display objects still exist if they were
        // created.
        FinalCleanup();
        // Has to come after DeleteDevice, which needs directDraw to put the display mode back.
        ReleaseDirectDraw();
        platform.windows.UnregisterClass(kWindowClass);
    } catch (...) {
        // The window goes first because Windows refuses to unregister a class that still has a
        // window. After a completed DeleteDevice the handle is 0 and nothing is destroyed twice.
        if (window != 0) platform.windows.DestroyWindow(window);
        window = 0;
        platform.windows.UnregisterClass(kWindowClass);
        Log("EXCEPTION WHILE APPLICATION RUN");
        Fail("an unexpected error ended the run");
        platform.system.ShowCursor(true);
    }
    CLogger::EndRun(instance);
}

void CApplication6::ReleaseDirectDraw() {
    // The newer interface was queried from directDraw, so it is let go before its source.
    directDraw4.reset();
    directDraw.reset();
}

void CApplication6::RunFrameLoop() {
    WindowSystem& windows = platform.windows;
    Message message;
    while (!closeRequested && !fatalError) {
        // Waits here while the application is inactive, so no frames are drawn and no processor
        // time is spent until a message changes that.
        windows.GetMessage(&message, window);
        windows.DispatchMessage(message);
        windows.TranslateMessage(message);

        // Frames follow back to back while active and no message waits;
        // leaving this loop goes back to waiting for the next message.
        for (;;) {
            if (!active) break;
            if (closeRequested) return;
            if (fatalError) break;
            // The message is only looked at and stays queued; the GetMessage of the outer loop
            // then fetches and dispatches it.
            if (windows.PeekMessage(&message, window, false)) break;

            if (FAILED(UpdateTiming())) {
                closeRequested = true;
                Log("ERROR: while frame preparing");
            }

            HRESULT hr = S_OK;
            try {
                hr = ProcessFrame();
            } catch (...) {
                Log("EXCEPTION WHILE FRAME PROCESSING");
                Fail("an unexpected error while drawing a frame");
                break;
            }
            // The frame is drawn again from the start after the surfaces come back. A restore that
            // gets as far as its hook also resets the clock, so the repeated frame has a step of
            // 0.
            if (hr == DDERR_SURFACELOST) {
                RestoreDevice();
                continue;
            }
            // The frame is dropped without a flip and tried again on the next pass.
            if (hr == DDERR_SURFACEBUSY) continue;
            // There is no break here: PresentFrame still runs for this frame, and the fatalError
            // check stops the loop on the next pass.
            if (FAILED(hr)) {
                Fail("a frame could not be drawn");
                Log("ERROR: error while processing frame");
            }

            try {
                hr = PresentFrame();
            } catch (...) {
                Log("EXCEPTION WHILE FRAME FINALIZING");
                Fail("an unexpected error while showing a frame");
                break;
            }
            if (FAILED(hr)) {
                closeRequested = true;
                Log("ERROR: while frame final processing");
            }
        }
    }
}

// Sets timeNow and frameTime in milliseconds from either clock. With a frequency of 10,000,000, a
// last count of 50,000,000 and a reading of 50,160,000, timeNow becomes 5016 and frameTime 16.
HRESULT CApplication6::UpdateTiming() {
    if (counterFrequency != 0) {
        std::int64_t reading = 0;
        platform.system.QueryPerformanceCounter(&reading);
        // The first reading after a reset is its own predecessor, which gives a frame time of 0.
        if (!clockStarted) {
            lastCount = reading;
            clockStarted = true;
        }
        const double frequency = static_cast<double>(counterFrequency);
        // Converting to double before multiplying avoids overflowing 64-bit integers on large
        // counts.
        timeNow = static_cast<double>(reading) * 1000.0 / frequency;
        frameTime = static_cast<double>(reading - lastCount) * 1000.0 / frequency;
        lastCount = reading;
    } else {
        const std::uint32_t reading = platform.system.GetTickCount();
        timeNow = reading;
        if (!clockStarted) {
            lastTick = reading;
            clockStarted = true;
        }
        // Unsigned subtraction keeps the step right across the 32-bit wrap.
        frameTime = static_cast<std::uint32_t>(reading - lastTick);
        lastTick = reading;
    }
    return 0;
}
