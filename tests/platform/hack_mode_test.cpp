// Hack mode on the fake platform: which window the picture goes into, what
// is refused, and that only the other program ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "scenes/SaverApp.h"
#include "shell/Entry.h"
#include "support/GeneratedArchive.h"
#include "support/LogCapture.h"
#include "support/SaverRun.h"

namespace {

// Runs the whole program through SaverMain against one fake platform. That fake lives as long as
// the test, so a test that calls Start in a loop has to clear the log, the environment and the
// error lines between its cases.
struct HackEntry : ::testing::Test {
    HackEntry() {
        fake.system.moduleFileName = "/opt/hm/hollowmere";
        fake.windows.onIdle = [this] { fake.windows.Post(WM_CLOSE); };
        // A hack's window is active at once and would draw for ever.
        fake.windows.onCreate = [this](WindowHandle window) { fake.windows.Post(WM_CLOSE, 0, 0, window); };
        // These three handles are 81, 82 and 16 in decimal, the form the creation log shows. Each
        // is entered both with a rectangle and as a foreign window; 0x77 and 0x78, used further
        // down, are in neither list and so count as no window.
        for (WindowHandle id : {WindowHandle{0x51}, WindowHandle{0x52}, WindowHandle{0x10}}) {
            fake.preview.windows[id] = Rect{0, 0, 640, 480};
            fake.windows.foreignWindows.insert(id);
        }
        fake.preview.rootWindow = 0x10;
        fake.system.files["/opt/hm/resource.dat"] = GeneratedArchive();
    }
    int Start(const std::string& arguments) {
        fake.system.commandLine = "/opt/hm/hollowmere " + arguments;
        return SaverMain(fake.platform, 1);
    }
    FakePlatform fake;
};

TEST_F(HackEntry, TheWindowComesFromTheOptionThenTheDaemonThenTheScreen) {
    struct Case {
        const char* name;
        const char* arguments;
        const char* daemonWindow;  // XSCREENSAVER_WINDOW, null when unset
        const char* created;
    } cases[] = {
        {"--window-id in hex", "--window-id 0x51", nullptr, "in 81"},
        {"--window-id in decimal", "--window-id=82", nullptr, "in 82"},
        {"--window-id beats the daemon's", "--window-id 0x51", "0x52", "in 81"},
        {"--root takes the daemon's window", "--root", "0x52", "in 82"},
        {"the daemon's window with --window-id's form", "--root --scene crypt", "82", "in 82"},
        {"--root alone takes the screen", "--root", nullptr, "in 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.log.Clear();
        fake.system.environment.clear();
        if (c.daemonWindow != nullptr) fake.system.environment["XSCREENSAVER_WINDOW"] = c.daemonWindow;
        EXPECT_EQ(Start(c.arguments), 0);
        const std::vector<std::string> created = fake.log.Matching("CreateWindow");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0], std::string("CreateWindow DX6APP Hollowmere 0 0 800 600 ") + c.created);
        // Nothing is taken over in another program's window.
        EXPECT_EQ(fake.log.Matching("SetCooperativeLevel"), std::vector<std::string>{"SetCooperativeLevel 8"});
        // A daemon runs one hack per monitor at once.
        EXPECT_EQ(fake.log.Count("CreateInstanceGuard"), 0);
        EXPECT_TRUE(fake.system.errorLines.empty());
    }
}

// Each refusal must give exit code 1 and exactly one error line that names the culprit: the
// option, the bad text, the handle, the variable or the display.
TEST_F(HackEntry, ABadWindowIsOneLineAndExitCodeOne) {
    struct Case {
        const char* name;
        const char* arguments;
        const char* daemonWindow;
        // Goes into the fake's root window in every round. The 0 of the "no screen" case therefore
        // does not carry over to the case after it.
        WindowHandle screen;
        const char* says;
    } cases[] = {
        {"window id 0", "--window-id 0", nullptr, 0x10, "--window-id"},
        {"window id not a number", "--window-id pane", nullptr, 0x10, "'pane'"},
        {"not a window", "--window-id 0x77", nullptr, 0x10, "no window 0x77"},
        {"the daemon's is not a window", "--root", "0x78", 0x10, "no window 0x78"},
        {"the daemon's is not a number", "--root", "pane", 0x10, "XSCREENSAVER_WINDOW"},
        {"no screen to draw on", "--root", nullptr, 0, "display"},
        {"with the preview switch", "/p 81 --window-id 0x51", nullptr, 0x10, "/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.log.Clear();
        fake.system.errorLines.clear();
        fake.system.environment.clear();
        if (c.daemonWindow != nullptr) fake.system.environment["XSCREENSAVER_WINDOW"] = c.daemonWindow;
        fake.preview.rootWindow = c.screen;
        EXPECT_EQ(Start(c.arguments), 1);
        ASSERT_EQ(fake.system.errorLines.size(), 1u);
        // Only a fragment is looked for, so the wording around it may change as long as the
        // culprit is still named.
        EXPECT_NE(fake.system.errorLines[0].find(c.says), std::string::npos) << fake.system.errorLines[0];
        // Refused before anything is opened or shown.
        EXPECT_EQ(fake.log.Count("MapFile"), 0);
        EXPECT_EQ(fake.log.Count("RegisterClass"), 0);
        EXPECT_EQ(fake.log.Count("CreateInstanceGuard"), 0);
    }
}

// Input and focus end a full-screen run; inside another program's window
// they change nothing, and there is no exit sequence.
TEST(HackInput, OnlyTheOtherProgramEndsAHack) {
    struct Case {
        const char* name;
        std::uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"key", WM_KEYDOWN, 0x20, 1},
        {"left button", WM_LBUTTONDOWN, 0, MakePointParam(10, 10)},
        {"right button", WM_RBUTTONDOWN, 0, MakePointParam(10, 10)},
        {"a long mouse move", WM_MOUSEMOVE, 0, MakePointParam(300, 200)},
    };
    for (const Case& c : cases) {
        // The full-screen pass is the control: it proves that the same message does start the exit
        // sequence there, which gives the hack's silence its meaning. Platform and application are
        // new in each pass, so no exit timer leaks from one to the other.
        for (bool hack : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hack ? " in a hack" : " full screen"));
            FakePlatform fake;
            CSaverApp app(fake.platform, 1);
            // A host window other than 0 is all that makes this application a hack; the rest of
            // the set-up is the same for both passes.
            app.hostWindow = hack ? 0x51 : 0;
            app.window = 7;
            app.deviceReady = true;
            // The application's own window is the active one, so lost focus cannot be what ends
            // the run here. The second loop tests that case alone.
            fake.windows.activeWindow = 7;
            app.MsgProc(7, c.message, c.wParam, c.lParam);
            // A remaining time of 0 or more means the exit sequence is pending; a hack must stay
            // below 0. Even full screen, one input only starts the sequence, so no close is
            // requested yet.
            EXPECT_EQ(app.Remaining(ExitInput) >= 0, !hack);
            EXPECT_FALSE(app.closeRequested);
        }
    }
    for (bool hack : {false, true}) {
        SCOPED_TRACE(hack ? "focus elsewhere in a hack" : "focus elsewhere full screen");
        FakePlatform fake;
        CSaverApp app(fake.platform, 1);
        app.hostWindow = hack ? 0x51 : 0;
        app.window = 7;
        app.deviceReady = true;
        fake.windows.activeWindow = 0;
        // A paint message is no input, so a close request after it can only come from the active
        // window not being window 7.
        app.MsgProc(7, WM_PAINT, 0, 0);
        EXPECT_EQ(app.closeRequested, !hack);
    }
}

// The one message that does end a hack: WM_CLOSE requests the close at once, with no exit sequence
// to wait for, and leaves a log line telling who ended the run.
TEST(HackInput, TheOwnersCloseEndsItAndSaysSo) {
    LogCapture capture;
    FakePlatform fake;
    CSaverApp app(fake.platform, 1);
    app.hostWindow = 0x51;
    app.window = 7;
    app.deviceReady = true;
    app.MsgProc(7, WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.closeRequested);
    EXPECT_TRUE(capture.Contains("EXIT: The window's owner ended the run"));
}

TEST(HackRun, TheCursorIsTheOtherProgramsBusiness) {
    for (bool hack : {false, true}) {
        SCOPED_TRACE(hack ? "hack" : "full screen");
        SaverRun run("hm-hack-cursor", 2);
        run.fake.windows.foreignWindows.insert(0x51);
        // Posts the close as soon as the window exists, so Run comes back by itself in both modes.
        run.fake.windows.onCreate = [&run](WindowHandle window) { run.fake.windows.Post(WM_CLOSE, 0, 0, window); };
        run.app->hostWindow = hack ? 0x51 : 0;
        run.Run();
        EXPECT_EQ(run.fake.log.Count("ShowCursor"), hack ? 0 : 2);
    }
}

// A signal during start-up: what is left to load is skipped, without a
// word about missing pictures, and no splash goes up.
TEST(HackRun, AStopDuringStartUpLoadsNothingMore) {
    LogCapture capture;
    SaverRun run("hm-hack-stop", 2);
    // Set before Run, so the request already stands when the loading begins.
    run.fake.system.stopRequested = true;
    run.Run();
    // rfind with position 0 matches only at the start of the line, so the word ERROR further along
    // in a message does no harm.
    for (const std::string& line : capture.lines) EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
    EXPECT_EQ(run.fake.log.Count("Blt"), 0);
    EXPECT_EQ(run.fake.log.Count("Sleep"), 0);  // not even the splash's three seconds
}

}  // namespace
