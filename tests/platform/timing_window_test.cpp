// The frame clock on both of its sources, and the window procedure's default handling.
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/ScriptedApp.h"

namespace {

// Each row makes three readings. steps[0] passes before the first one, so elapsed[0] is 0 whatever
// that step was: the first reading only sets the base.
struct TimingCase {
    const char* name;
    bool counter;
    std::uint32_t startTick;
    double steps[3];          // milliseconds the clock moves before each reading
    double elapsed[3];        // expected frame times
};

TEST(UpdateTiming, ElapsedAndTimeOnBothClocks) {
    // In the last row the clock goes from 0xFFFFFFFA past the 32-bit limit to 14. The expected 20
    // comes out only if the two ticks are subtracted as unsigned 32-bit values.
    const TimingCase cases[] = {
        {"high-resolution counter", true, 0, {100, 16.5, 40}, {0, 16.5, 40}},
        {"tick count", false, 1000, {5, 16, 33}, {0, 16, 33}},
        {"tick count across the 32-bit wrap", false, 0xFFFFFFF0u, {0, 10, 20}, {0, 10, 20}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        fake.system.hasCounter = c.counter;
        fake.system.tick = c.startTick;
        ScriptedApp app{fake};
        // Checked before any reading, because the app has chosen its clock by the time it is
        // built. A frequency of 0 marks the tick count.
        EXPECT_EQ(app.counterFrequency, c.counter ? fake.system.counterFrequency : 0);
        for (int i = 0; i < 3; ++i) {
            fake.system.Advance(c.steps[i]);
            EXPECT_EQ(app.UpdateTiming(), 0);
            EXPECT_NEAR(app.frameTime, c.elapsed[i], 1e-9);
            if (c.counter) {
                // The counter runs at a million counts a second, so a step of 16.5 ms is 16500
                // counts. Ticks are whole milliseconds and can be compared exactly.
                EXPECT_NEAR(app.timeNow, static_cast<double>(fake.system.counter) * 1000.0 / 1e6, 1e-9);
            } else {
                EXPECT_EQ(app.timeNow, static_cast<double>(fake.system.tick));
            }
        }
    }
}

// Clearing clockStarted makes the next reading a first one again: the 50 ms gap is left out of
// frameTime but still shows in timeNow.
TEST(UpdateTiming, RestartedClockGivesZeroButTimeContinues) {
    FakePlatform fake;
    ScriptedApp app{fake};
    app.UpdateTiming();
    fake.system.Advance(50);
    app.clockStarted = false;
    app.UpdateTiming();
    EXPECT_EQ(app.frameTime, 0.0);
    EXPECT_NEAR(app.timeNow, 50.0, 1e-9);
}

// The app is built from the fake platform, so fake must stay declared before app.
struct Window : ::testing::Test {
    void SetUp() override {
        WindowClass windowClass;
        windowClass.name = "DX6APP";
        windowClass.procedure = &CApplication6::AppWndProc;
        fake.windows.RegisterClass(windowClass);
        WindowCreate create;
        create.className = "DX6APP";
        // The create parameter carries the app's address, which ties the new window's messages to
        // this object.
        create.createParam = &app;
        window = fake.windows.CreateWindow(create);
        // A fatal failure here makes the framework skip the test body, so no test sends to a null
        // window.
        ASSERT_NE(window, 0u);
        fake.windows.defaultProcCalls = 0;  // WM_CREATE went there too
    }
    LRESULT Send(std::uint32_t id, WPARAM wParam = 0, LPARAM lParam = 0) {
        return fake.windows.DispatchMessage(Message{window, id, wParam, lParam});
    }
    FakePlatform fake;
    ScriptedApp app{fake};
    WindowHandle window = 0;
    LogCapture logs;
};

// 0x8001 is 32769 as an unsigned word but would be -32767 if sign-extended; 0xFFFF would likewise
// turn into -1. Right and bottom are the new corner plus the app's width and height.
TEST_F(Window, MovesAndMouseMovesReadUnsignedWords) {
    app.width = 640;
    app.height = 480;
    Send(WM_MOVE, 0, MakePointParam(40, 0x8001));
    EXPECT_EQ(app.windowLeft, 40);
    EXPECT_EQ(app.windowTop, 0x8001);
    EXPECT_EQ(app.windowRight, 680);
    EXPECT_EQ(app.windowBottom, 0x8001 + 480);
    Send(WM_MOUSEMOVE, 0, MakePointParam(0xFFFF, 12));
    EXPECT_EQ(app.mouseX, 0xFFFF);
    EXPECT_EQ(app.mouseY, 12);
    // Both go on to the default procedure, as does anything unhandled.
    Send(WM_KEYDOWN, 'A');
    EXPECT_EQ(fake.windows.defaultProcCalls, 3);
}

TEST_F(Window, CloseAndActivationSetTheFlags) {
    // Starts as true so that the two activation messages can be told apart: gaining focus leaves
    // it alone, losing focus clears it, and the next frame then measures no elapsed time.
    app.clockStarted = true;
    EXPECT_EQ(Send(WM_ACTIVATEAPP, 1), 0);
    EXPECT_TRUE(app.active);
    EXPECT_TRUE(app.clockStarted);
    EXPECT_EQ(Send(WM_ACTIVATEAPP, 0), 0);
    EXPECT_FALSE(app.active);
    EXPECT_FALSE(app.clockStarted);
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(app.closeRequested);
    EXPECT_EQ(fake.windows.defaultProcCalls, 0);
    EXPECT_EQ(logs.lines, (std::vector<std::string>{"(Application activated)", "(Application disactivated)",
                                                    "(Closing window. Probably Alt+F4)"}));
    // WM_CLOSE leaves the window to DeleteDevice.
    EXPECT_TRUE(fake.windows.table.Exists(window));
}

TEST_F(Window, MessagesBeforeCreationGoToTheDefaultProcedure) {
    // Called directly with a handle the fixture never created, so no app can be found for it, and
    // even WM_CLOSE must fall through.
    EXPECT_EQ(CApplication6::AppWndProc(fake.windows, 0x9999, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(fake.windows.defaultProcCalls, 1);
    EXPECT_FALSE(app.closeRequested);
}

}  // namespace
