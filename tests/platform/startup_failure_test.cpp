// A run that fails says so: the framework keeps the first failure's reason in
// plain words, and the entry turns it into one line on stderr and exit code
// 1, in a full-screen run and in another program's window. A normal end
// stays silent with 0.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/ArchiveWriter.h"
#include "platform/fake/FakePlatform.h"
#include "shell/Entry.h"
#include "support/GeneratedArchive.h"
#include "support/LogCapture.h"
#include "support/ScriptedApp.h"

namespace {

// Checks failed runs at two levels. The RunFailure tests run a ScriptedApp directly on a fake
// platform, break one step per case and compare the stored reason and the fatalError flag. The
// StartUp tests go through SaverMain by way of Machine and compare the exit code, the lines on
// stderr and the log. At both levels handlers on the fake windows post the close that ends a run
// which does not fail, so they must be in place before the run starts.
TEST(RunFailure, EachFailingStepGivesItsReasonAndOnlyTheFirstIsKept) {
    struct Case {
        const char* name;
        std::function<void(FakePlatform&, ScriptedApp&)> arrange;
        const char* reason;  // empty: the run ends normally
    };
    // Makes a case's arrange step that lets one named platform call fail with the given code. Both
    // values are captured by copy, because the returned function is called long after this one has
    // returned.
    const auto failing = [](const char* operation, HRESULT code) {
        return [operation, code](FakePlatform& fake, ScriptedApp&) { fake.log.Fail(operation, code); };
    };
    const Case cases[] = {
        {"no display", failing("CreateDisplay", E_FAIL), "no X display with OpenGL 3.3 to draw on"},
        {"no second interface", failing("QueryDisplay4", E_FAIL), "the display offers nothing to draw with"},
        {"the one-time set-up",
         [](FakePlatform&, ScriptedApp& app) { app.hookResults["OneTimeSceneInit"] = E_FAIL; },
         "the scene could not be prepared"},
        {"no full-screen window",
         [](FakePlatform& fake, ScriptedApp&) {
             // Two calls fail together here, and the reason must name the window that could not be
             // made. When SetCooperativeLevel fails alone with E_FAIL, a later row expects "cannot
             // draw in the window" instead.
             fake.windows.failCreate = true;
             fake.log.Fail("SetCooperativeLevel", E_INVALIDARG);
         },
         "cannot make a full-screen window of 800x600"},
        {"no window inside the host's",
         [](FakePlatform& fake, ScriptedApp& app) {
             // With a host window set, the same pair of failures is worded with the host's number
             // in hexadecimal instead of the screen size.
             app.hostWindow = 0x51;
             fake.windows.failCreate = true;
             fake.log.Fail("SetCooperativeLevel", E_INVALIDARG);
         },
         "cannot make a window inside window 0x51"},
        {"a window that cannot be drawn in", failing("SetCooperativeLevel", E_FAIL), "cannot draw in the window"},
        // The run's own catch-all comes second and changes nothing.
        {"a size the card refuses", failing("SetDisplayMode", DDERR_INVALIDMODE),
         "cannot use the video mode 800x600 at 32 bits: the graphics card does not take that size"},
        {"a depth nobody offers",
         [](FakePlatform& fake, ScriptedApp& app) {
             // The refusal code is the same as in the row above; only the depth differs. At 32
             // bits the reason blames the size, at 8 bits it blames the depth, since 8 is not one
             // of 16, 24 and 32.
             app.colorDepth = 8;
             fake.log.Fail("SetDisplayMode", DDERR_INVALIDMODE);
         },
         "cannot use the video mode 800x600 at 8 bits: the depth must be 16, 24 or 32"},
        {"a later device step", failing("CreateViewport", E_OUTOFMEMORY), "the display could not be set up"},
        {"the device objects",
         [](FakePlatform&, ScriptedApp& app) { app.hookResults["InitDeviceObjects"] = E_FAIL; },
         "the display could not be set up"},
        {"a frame",
         [](FakePlatform&, ScriptedApp& app) { app.onFrame = [](int) { return E_FAIL; }; },
         "a frame could not be drawn"},
        {"a frame that throws",
         [](FakePlatform&, ScriptedApp& app) {
             // The return type has to be written out: a body that only throws would be deduced as
             // returning void, which does not fit a hook that returns a result.
             app.onFrame = [](int) -> HRESULT { throw std::runtime_error("frame"); };
         },
         "an unexpected error while drawing a frame"},
        {"the hook that starts the run throws",
         [](FakePlatform&, ScriptedApp& app) { app.throwingHooks.insert("OneTimeSceneInit"); },
         "an unexpected error ended the run"},
        {"a close", [](FakePlatform&, ScriptedApp&) {}, ""},
        {"a present that fails ends the run without calling it a failure", failing("Flip", E_FAIL), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        ScriptedApp app{fake};
        LogCapture logs;
        fake.windows.onIdle = [&] {
            // The first wait activates the program so that it goes on to draw frames; a wait after
            // that closes it. Closing at once would end the run before the frame hook, and the
            // rows about frames would test nothing.
            if (!app.active) fake.windows.Post(WM_ACTIVATEAPP, 1);
            else fake.windows.Post(WM_CLOSE);
        };
        // This must come before the default frame hook below, which is filled in only when the
        // case has not set its own.
        c.arrange(fake, app);
        // The default frame succeeds and asks for the close, so a case that breaks nothing ends
        // after drawing instead of looping on.
        if (!app.onFrame) app.onFrame = [&](int) {
            fake.windows.Post(WM_CLOSE);
            return S_OK;
        };
        app.Run(1);
        EXPECT_EQ(app.FailureReason(), c.reason);
        // The flag and the text must agree: fatalError is set exactly when a reason is expected,
        // and an empty reason means a normal end.
        EXPECT_EQ(app.fatalError, c.reason[0] != '\0');
    }
}

// A requested depth of 24 reaches the display as 32, while 16 and 32 pass through unchanged.
// Exactly one mode is set per run, and 24 must not count as a failure.
TEST(RunFailure, ADepthOf24IsA32BitBackBuffer) {
    struct Case {
        std::int32_t depth;
        const char* mode;
    };
    for (const Case& c : {Case{24, "SetDisplayMode 800 600 32"}, Case{16, "SetDisplayMode 800 600 16"},
                          Case{32, "SetDisplayMode 800 600 32"}}) {
        SCOPED_TRACE(c.depth);
        FakePlatform fake;
        ScriptedApp app{fake};
        fake.windows.onIdle = [&] { fake.windows.Post(WM_CLOSE); };
        app.colorDepth = c.depth;
        app.Run(1);
        EXPECT_EQ(fake.log.Matching("SetDisplayMode"), std::vector<std::string>{c.mode});
        EXPECT_FALSE(app.fatalError) << app.FailureReason();
    }
}

// An archive that opens but holds none of the assets.
std::vector<std::uint8_t> ArchiveWithoutAssets() {
    ArchiveWriter writer;
    // One unrelated entry makes the archive valid to open, so the run gets past the archive check
    // and fails later, at the first asset it cannot find.
    writer.AddFile("readme.txt", {'h', 'i'});
    return writer.Build();
}

// The program installed in /opt/hm, on a machine whose screen (and daemon's
// window) is 0x51. The full-screen window gets the focus at the first wait,
// as the real one does once events are read, and is closed there; a hack's
// is closed as soon as it is made.
struct Machine {
    Machine() {
        fake.system.moduleFileName = "/opt/hm/hollowmere";
        fake.windows.onIdle = [this] {
            fake.windows.activeWindow = fake.windows.lastWindow;
            fake.windows.Post(WM_CLOSE);
        };
        // Foreign window 0x51 is registered only for a hack, so this handler leaves a full-screen
        // run alone and lets the wait handler close it. The handlers capture this object's
        // address, so a Machine must stay where it was built.
        fake.windows.onCreate = [this](WindowHandle window) {
            if (fake.windows.foreignWindows.count(0x51) != 0) fake.windows.Post(WM_CLOSE, 0, 0, window);
        };
        // The same window is both a host with a size and the root window, so "--window-id 0x51"
        // and "--root" end up drawing in one place.
        fake.preview.windows[0x51] = Rect{0, 0, 640, 480};
        fake.preview.rootWindow = 0x51;
    }
    int Start(const std::string& arguments) {
        // Only the exact text "/s" counts as a full-screen run; other arguments mark 0x51 as
        // foreign. This has to be done before SaverMain, because the handler for created windows
        // looks it up during the run.
        if (arguments != "/s") fake.windows.foreignWindows.insert(0x51);
        fake.system.commandLine = "/opt/hm/hollowmere " + arguments;
        return SaverMain(fake.platform, 1);
    }
    FakePlatform fake;
};

TEST(StartUp, AFailedRunIsOneLineOnStderrAndExitCodeOne) {
    const std::string archive = "/opt/hm/resource.dat";
    // Missing leaves no entry in the fake's file map, while Empty adds a file of zero bytes. The
    // two give different lines: the first "is missing", the second "cannot read", which Garbage
    // shares.
    enum class Archive { Generated, Missing, Empty, Garbage, WithoutAssets };
    struct Case {
        const char* name;
        const char* arguments;
        Archive archive;
        const char* failingCall;  // null: none
        const char* line;         // null: a normal end, exit code 0 and nothing on stderr
    };
    const Case cases[] = {
        {"a normal run", "/s", Archive::Generated, nullptr, nullptr},
        {"a normal hack", "--window-id 0x51", Archive::Generated, nullptr, nullptr},
        {"no display", "/s", Archive::Generated, "CreateDisplay", "hollowmere: no X display with OpenGL 3.3 to draw on"},
        {"no archive", "/s", Archive::Missing, nullptr, "hollowmere: the asset archive /opt/hm/resource.dat is missing"},
        {"no archive and no display: the archive came first", "/s", Archive::Missing, "CreateDisplay",
         "hollowmere: the asset archive /opt/hm/resource.dat is missing"},
        {"an empty archive", "/s", Archive::Empty, nullptr,
         "hollowmere: cannot read the asset archive /opt/hm/resource.dat (empty, unreadable or damaged)"},
        {"not an archive", "/s", Archive::Garbage, nullptr,
         "hollowmere: cannot read the asset archive /opt/hm/resource.dat (empty, unreadable or damaged)"},
        {"an asset missing", "/s", Archive::WithoutAssets, nullptr,
         "hollowmere: the asset archive /opt/hm/resource.dat has no bat_frame00.x"},
        {"a video mode refused", "/s", Archive::Generated, "SetDisplayMode",
         "hollowmere: cannot use the video mode 800x600 at 32 bits: the graphics card does not take that size"},
        {"a hack without its archive", "--window-id 0x51", Archive::Missing, nullptr,
         "hollowmere: the asset archive /opt/hm/resource.dat is missing"},
        {"a hack with an asset missing", "--root", Archive::WithoutAssets, nullptr,
         "hollowmere: the asset archive /opt/hm/resource.dat has no bat_frame00.x"},
        {"a hack whose mode is refused", "--window-id 0x51", Archive::Generated, "SetDisplayMode",
         "hollowmere: cannot use the video mode 800x600 at 32 bits: the graphics card does not take that size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        FakePlatform& fake = machine.fake;
        switch (c.archive) {
        case Archive::Generated: fake.system.files[archive] = GeneratedArchive(); break;
        case Archive::Missing: break;
        case Archive::Empty: fake.system.files[archive] = {}; break;
        case Archive::Garbage: fake.system.files[archive] = {1, 2, 3}; break;
        case Archive::WithoutAssets: fake.system.files[archive] = ArchiveWithoutAssets(); break;
        }
        // The one code serves both failing calls: the video mode's wording depends on it, while a
        // failed CreateDisplay gives the same reason here as with E_FAIL in the first test.
        if (c.failingCall != nullptr) fake.log.Fail(c.failingCall, DDERR_INVALIDMODE);
        LogCapture logs;

        const int code = machine.Start(c.arguments);

        if (c.line == nullptr) {
            EXPECT_EQ(code, 0);
            // The streamed text is evaluated only when the check fails, that is when there is a
            // line, so front() is not called on an empty list.
            EXPECT_TRUE(fake.system.errorLines.empty()) << fake.system.errorLines.front();
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(fake.system.errorLines, std::vector<std::string>{c.line});
        }
        // The window going away after a failure is no loss of focus.
        EXPECT_FALSE(logs.Contains("EXIT: Focus is lost"));
        // The guard of a full-screen run is given back however it ended.
        EXPECT_FALSE(fake.system.guardHeld);
        if (c.archive == Archive::WithoutAssets) {
            // The log keeps its detail.
            EXPECT_TRUE(logs.Contains("ERROR: Can't load mesh:"));
            EXPECT_TRUE(logs.Contains("bat_frame00.x"));
        }
    }
}

// A stop (a signal) is a normal end, even one that comes before anything
// is loaded.
TEST(StartUp, AStopDuringStartUpEndsSilentlyWithZero) {
    for (const char* arguments : {"/s", "--window-id 0x51"}) {
        SCOPED_TRACE(arguments);
        Machine machine;
        // The archive is present so that a missing file cannot decide the result; the stop,
        // requested before the start, is the one unusual thing in this run.
        machine.fake.system.files["/opt/hm/resource.dat"] = GeneratedArchive();
        machine.fake.system.stopRequested = true;
        EXPECT_EQ(machine.Start(arguments), 0);
        EXPECT_TRUE(machine.fake.system.errorLines.empty());
    }
}

}  // namespace
