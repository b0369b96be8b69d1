// The run of the framework on the fake platform: hook order, the frame loop's
// flags, lost and busy surfaces, inactivity and the handlers for exceptions.
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/ScriptedApp.h"

namespace {

// With a start position of 0, rfind is a prefix test. Hooks, frames and flips are kept in log
// order and other entries dropped, so platform calls in between do not disturb the comparison.
std::vector<std::string> Hooks(const CallLog& log) {
    std::vector<std::string> out;
    for (const std::string& c : log.calls)
        if (c.rfind("hook ", 0) == 0 || c.rfind("ProcessFrame", 0) == 0 || c.rfind("Flip", 0) == 0) out.push_back(c);
    return out;
}

// The framework builds a new fixture for each test. The app is constructed from fake, so fake must
// be declared first: it is then built before the app and destroyed after it.
struct RunFixture : ::testing::Test {
    FakePlatform fake;
    ScriptedApp app{fake};
    LogCapture logs;

    // The first wait of the loop finds the window activated.
    void ActivateOnFirstWait() {
        // The frame count limits this to the start of a run. An application that goes inactive
        // after its first frame is not woken from here again.
        fake.windows.onIdle = [this] {
            if (!app.active && app.frames == 0) fake.windows.Post(WM_ACTIVATEAPP, 1);
        };
    }
};

TEST_F(RunFixture, HooksRunInOrderAndFramesFollowBackToBack) {
    ActivateOnFirstWait();
    app.onFrame = [this](int frame) {
        // The close is posted from inside frame 3, which still runs to its end: its flip is
        // expected below before the device objects are deleted.
        if (frame == 3) fake.windows.Post(WM_CLOSE);
        return S_OK;
    };
    app.Run(7);

    EXPECT_EQ(Hooks(fake.log), (std::vector<std::string>{
                                   "hook OneTimeSceneInit", "hook InitDeviceObjects",
                                   "ProcessFrame 1 elapsed 0", "Flip 1",
                                   "ProcessFrame 2 elapsed 16", "Flip 1",
                                   "ProcessFrame 3 elapsed 16", "Flip 1",
                                   "hook DeleteDeviceObjects", "hook FinalCleanup"}));
    // One wait for the activation, one for the close; none between frames.
    EXPECT_EQ(fake.log.Count("GetMessage"), 2);
    EXPECT_EQ(app.instance, 7u);
    EXPECT_TRUE(app.closeRequested);
    EXPECT_FALSE(app.fatalError);
    EXPECT_EQ(logs.lines.front(), "> Device initializing...");
    EXPECT_TRUE(logs.Contains("(Closing window. Probably Alt+F4)"));
    EXPECT_LT(logs.IndexOf("> ========= Application rendering cycle =========="),
              logs.IndexOf("> =============Closing application ==============="));
    // Everything made during the run is gone again.
    EXPECT_EQ(fake.log.Matching("Release display"),
              (std::vector<std::string>{"Release display4", "Release display"}));
    EXPECT_EQ(fake.log.calls.back(), "UnregisterClass DX6APP");
    // The app object is still alive here, so the empty pointer and the zero window show that Run
    // itself let them go, not the destructor.
    EXPECT_FALSE(app.directDraw);
    EXPECT_EQ(app.window, 0u);
}

// Frames 1 and 2 follow the first wait, and frame 2 deactivates the application. The second wait
// moves the clock and posts a paint message, which wakes the loop without starting a frame. The
// third wait activates again, and frame 3 reports 0 instead of more than 5000.
TEST_F(RunFixture, InactiveApplicationDrawsNothingAndRestartsTheClock) {
    int idleWaits = 0;
    fake.windows.onIdle = [&] {
        ++idleWaits;
        if (idleWaits == 1) fake.windows.Post(WM_ACTIVATEAPP, 1);
        if (idleWaits == 2) {
            // Time spent away must not count as elapsed time.
            fake.system.Advance(5000);
            fake.windows.Post(WM_PAINT);
        }
        if (idleWaits == 3) fake.windows.Post(WM_ACTIVATEAPP, 1);
    };
    app.onFrame = [this](int frame) {
        if (frame == 2) fake.windows.Post(WM_ACTIVATEAPP, 0);
        if (frame == 4) fake.windows.Post(WM_CLOSE);
        return S_OK;
    };
    app.Run(1);

    EXPECT_EQ(idleWaits, 3);
    EXPECT_EQ(fake.log.Matching("ProcessFrame"),
              (std::vector<std::string>{"ProcessFrame 1 elapsed 0", "ProcessFrame 2 elapsed 16",
                                        "ProcessFrame 3 elapsed 0", "ProcessFrame 4 elapsed 16"}));
    EXPECT_TRUE(logs.Contains("(Application disactivated)"));
}

// The counts are totals for a run of three frames, or of one frame when the status is fatal. A
// null message means that the log is not checked.
struct FrameStatusCase {
    const char* name;
    HRESULT status;
    int flips;           // presents among the first three frames
    int restores;
    bool fatal;
    const char* message;
};

TEST_F(RunFixture, FrameStatusDecidesRestoreAndPresent) {
    const FrameStatusCase cases[] = {
        {"lost surfaces restore every frame and present nothing", DDERR_SURFACELOST, 0, 3, false, nullptr},
        {"busy surfaces skip the present", DDERR_SURFACEBUSY, 0, 0, false, nullptr},
        {"any other failure is fatal but still presented", E_FAIL, 1, 0, true, "ERROR: error while processing frame"},
    };
    for (const FrameStatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These three locals hide the fixture's members of the same names, so each case starts
        // with an empty log, a frame count of 0 and no flags from the case before.
        FakePlatform fake;
        ScriptedApp app{fake};
        LogCapture logs;
        fake.windows.onIdle = [&] {
            if (!app.active) fake.windows.Post(WM_ACTIVATEAPP, 1);
        };
        app.onFrame = [&](int frame) {
            if (frame == 3) fake.windows.Post(WM_CLOSE);
            return c.status;
        };
        app.Run(1);

        // E_FAIL ends the run in frame 1, so the WM_CLOSE of frame 3 is not reached. The two
        // surface statuses let the loop go on until that close arrives.
        EXPECT_EQ(app.frames, c.fatal ? 1 : 3);
        EXPECT_EQ(fake.log.Count("Flip"), c.flips);
        EXPECT_EQ(fake.log.Count("hook RestoreDeviceObjects"), c.restores);
        EXPECT_EQ(app.fatalError, c.fatal);
        if (c.message != nullptr) {
            EXPECT_TRUE(logs.Contains(c.message));
        }
        // The loop ends through its flags, and the device is taken down either way.
        EXPECT_EQ(fake.log.Count("hook DeleteDeviceObjects"), 1);
        EXPECT_EQ(fake.log.Count("hook FinalCleanup"), 1);
    }
}

// Frame 1 reports the loss, the surfaces are restored and the clock starts again, so frame 2 sees
// 0 and not 16. Frame 3 follows an ordinary frame and is back at 16.
TEST_F(RunFixture, RestoreAfterLossRestartsTheClock) {
    ActivateOnFirstWait();
    fake.display.state.lostSurfaces.insert("primary");
    app.onFrame = [this](int frame) {
        if (frame == 3) fake.windows.Post(WM_CLOSE);
        return frame == 1 ? DDERR_SURFACELOST : S_OK;
    };
    app.Run(1);

    EXPECT_EQ(fake.log.Matching("ProcessFrame"),
              (std::vector<std::string>{"ProcessFrame 1 elapsed 0", "ProcessFrame 2 elapsed 0",
                                        "ProcessFrame 3 elapsed 16"}));
    EXPECT_EQ(fake.log.Count("Restore primary"), 1);
    // The z-buffer was not marked as lost, yet it is restored together with the primary surface.
    EXPECT_EQ(fake.log.Count("Restore zbuffer"), 1);
}

// DDERR_SURFACEBUSY merely skips the present when a frame returns it, but ends the run when the
// flip itself returns it. It does so through closeRequested, so the run does not count as a fatal
// error.
TEST_F(RunFixture, FailedPresentEndsTheLoop) {
    ActivateOnFirstWait();
    fake.log.Fail("Flip", DDERR_SURFACEBUSY);
    app.Run(1);

    EXPECT_EQ(app.frames, 1);
    EXPECT_TRUE(app.closeRequested);
    EXPECT_FALSE(app.fatalError);
    EXPECT_EQ(logs.lines[logs.IndexOf("ERROR: can't flip surfaces") + 1],
              "Access to the surface is refused because the surface is locked by another thread. ");
    EXPECT_TRUE(logs.Contains("ERROR: while frame final processing"));
    EXPECT_EQ(fake.log.Count("hook FinalCleanup"), 1);
}

// Drawing and presenting have separate handlers, told apart by their messages. The message of the
// handler around the whole run must be absent, because the final cleanup is skipped once an
// exception gets that far.
TEST_F(RunFixture, ExceptionsInFramesAreCaughtAndEndTheLoop) {
    struct Case {
        const char* name;
        bool inFrame;
        const char* message;
    };
    const Case cases[] = {
        {"frame processing", true, "EXCEPTION WHILE FRAME PROCESSING"},
        {"frame finalizing", false, "EXCEPTION WHILE FRAME FINALIZING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        ScriptedApp app{fake};
        LogCapture logs;
        fake.windows.onIdle = [&] {
            if (!app.active) fake.windows.Post(WM_ACTIVATEAPP, 1);
        };
        if (c.inFrame) {
            app.onFrame = [](int) -> HRESULT { throw std::runtime_error("frame"); };
        } else {
            fake.log.throwing.insert("Flip");
        }
        app.Run(1);

        EXPECT_EQ(app.frames, 1);
        EXPECT_TRUE(app.fatalError);
        EXPECT_TRUE(logs.Contains(c.message));
        EXPECT_FALSE(logs.Contains("EXCEPTION WHILE APPLICATION RUN"));
        EXPECT_EQ(fake.log.Count("hook DeleteDeviceObjects"), 1);
        EXPECT_EQ(fake.log.Count("hook FinalCleanup"), 1);
    }
}

TEST_F(RunFixture, StartFailuresSkipTheDeviceButStillCleanUp) {
    struct Case {
        const char* name;
        const char* failingCall;   // platform operation made to fail, or null
        bool oneTimeFails;
        std::vector<std::string> messages;
        bool oneTimeCalled;
    };
    const std::string closing = "> =============Closing application ===============";
    const Case cases[] = {
        {"no display object", "CreateDisplay", false,
         {"ERROR: can't create Direct Draw object", "ERROR: while one time scene initializing", closing}, false},
        {"no second interface", "QueryDisplay4", false,
         {"ERROR: can't query IDirectDraw4 interface", "ERROR: while one time scene initializing", closing}, false},
        {"one-time initialisation fails", nullptr, true, {"ERROR: while one time scene initializing", closing},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        ScriptedApp app{fake};
        LogCapture logs;
        if (c.failingCall != nullptr) fake.log.Fail(c.failingCall, E_FAIL);
        if (c.oneTimeFails) app.hookResults["OneTimeSceneInit"] = E_FAIL;
        app.Run(1);

        // Comparing the whole log also proves that the line about device initializing was not
        // written: a failed start goes straight to closing.
        EXPECT_EQ(logs.lines, c.messages);
        EXPECT_EQ(fake.log.Count("hook OneTimeSceneInit"), c.oneTimeCalled ? 1 : 0);
        EXPECT_EQ(fake.log.Count("CreateWindow"), 0);
        EXPECT_EQ(fake.log.Count("SetDisplayMode"), 0);
        EXPECT_EQ(fake.log.Count("hook FinalCleanup"), 1);
        EXPECT_TRUE(app.fatalError);
        EXPECT_FALSE(app.directDraw);
        EXPECT_FALSE(app.directDraw4);
    }
}

TEST_F(RunFixture, FailedDeviceEndsTheRunThroughDeleteDevice) {
    fake.log.Fail("SetDisplayMode", DDERR_INVALIDMODE);
    app.Run(1);

    EXPECT_TRUE(app.fatalError);
    EXPECT_EQ(app.frames, 0);
    const std::vector<std::string> expected = {
        "> Device initializing...",
        "ERROR: can't set display mode",
        "DirectDraw does not support the requested mode. ",
        "ERROR: while device initializing process",
        "> =============Closing application ===============",
        "> Device deleting...",
        "WARNING: Device not initialized. Trying to delete.",
        "> Device deleting... done",
    };
    EXPECT_EQ(logs.lines, expected);
    // The mode is put back and the window destroyed although setting the mode failed. The scene's
    // objects had not been set up by then, so their delete hook must stay uncalled.
    EXPECT_EQ(fake.log.Count("RestoreDisplayMode"), 1);
    EXPECT_EQ(fake.log.Count("DestroyWindow"), 1);
    EXPECT_EQ(fake.log.Count("hook DeleteDeviceObjects"), 0);
    EXPECT_EQ(fake.log.Count("hook FinalCleanup"), 1);
}

TEST_F(RunFixture, ExceptionOutsideTheHandlersEndsTheRunWithoutCleanup) {
    app.throwingHooks.insert("OneTimeSceneInit");
    const int cursorBefore = fake.system.cursorCount;
    app.Run(1);

    EXPECT_TRUE(logs.Contains("EXCEPTION WHILE APPLICATION RUN"));
    EXPECT_TRUE(app.fatalError);
    EXPECT_EQ(fake.system.cursorCount, cursorBefore + 1);
    // An exception from this hook leaves the normal path of the run, so the final hook is skipped,
    // while the window class is still unregistered.
    EXPECT_EQ(fake.log.Count("hook FinalCleanup"), 0);
    EXPECT_EQ(fake.log.Count("UnregisterClass DX6APP"), 1);
}

TEST_F(RunFixture, InitDeviceObjectsExceptionStillDeletesDeviceObjects) {
    app.throwingHooks.insert("InitDeviceObjects");
    app.Run(1);

    EXPECT_TRUE(logs.Contains("EXCEPTION WHILE DEVICE OBJECTS INIT"));
    EXPECT_TRUE(logs.Contains("ERROR: while device initializing process"));
    // A hook that throws halfway may already have made some objects, so its counterpart runs even
    // then, unlike after a failure to set the display mode.
    EXPECT_EQ(fake.log.Count("hook DeleteDeviceObjects"), 1);
    EXPECT_EQ(app.frames, 0);
}

}  // namespace
