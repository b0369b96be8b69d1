// What ends the screensaver, the scene events' handler and the exit fade.
#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "scenes/shared/ExitFade.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "support/LogCapture.h"
#include "support/OggSine.h"

namespace {

struct SaverFixture : ::testing::Test {
    SaverFixture() {
        fake.system.commandLine = "hollowmere /s";
        app = std::make_unique<CSaverApp>(fake.platform, 1);
        // A window of the application, active, with the device ready.
        WindowClass windowClass{"DX6APP", &CApplication6::AppWndProc, true};
        fake.windows.RegisterClass(windowClass);
        WindowCreate create;
        create.className = "DX6APP";
        create.createParam = app.get();
        app->window = fake.windows.CreateWindow(create);
        fake.windows.activeWindow = app->window;
        app->deviceReady = true;
        app->mouseX = 100;
        app->mouseY = 100;
        // Every sound slot the handlers use holds a short sound.
        EXPECT_EQ(fake.sound.CreateDevice(&device), S_OK);
        const std::vector<std::uint8_t> ogg = oggsine::Encode(1, 22050, 2205);
        for (CSoundBuffer* slot : {&app->sounds.exit[0], &app->sounds.exit[1], &app->sounds.thunder[0],
                                   &app->sounds.thunder[1], &app->sounds.thunder[2], &app->sounds.wind,
                                   &app->sounds.walker, &app->sounds.animal[0], &app->sounds.animal[1],
                                   &app->sounds.animal[2], &app->sounds.animal[3], &app->sounds.animal[4]})
            EXPECT_EQ(slot->Load(*device, ogg.data(), static_cast<std::uint32_t>(ogg.size()), 1), S_OK);
        app->exitSound = 1;
        fake.log.Clear();
    }
    LRESULT Send(std::uint32_t id, WPARAM wParam = 0, LPARAM lParam = 0) {
        return fake.windows.DispatchMessage(Message{app->window, id, wParam, lParam});
    }
    bool ExitStarted() const { return app->Remaining(ExitInput) >= 0 && app->Remaining(ExitDelay) >= 0; }

    // Declared before device and app, which are made from it. Members are destroyed in reverse
    // order, so the platform outlives both.
    FakePlatform fake;
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<CSaverApp> app;
    LogCapture logs;
};

TEST_F(SaverFixture, InputsThatStartTheExitSequence) {
    struct Case {
        const char* name;
        std::uint32_t message;
        LPARAM lParam;
        bool starts;
        bool mouseLog;
    };
    // Each axis is judged by itself and in both directions. A move of 6 pixels on one axis is
    // enough, while 5 on both axes at once is not, although the distance is about 7.
    const Case cases[] = {
        {"any key", WM_KEYDOWN, 0, true, false},
        {"left button", WM_LBUTTONDOWN, MakePointParam(100, 100), true, false},
        {"right button", WM_RBUTTONDOWN, MakePointParam(100, 100), true, false},
        {"middle button", WM_MBUTTONDOWN, MakePointParam(100, 100), false, false},
        {"system key", WM_SYSKEYDOWN, 0, false, false},
        {"6 px along x", WM_MOUSEMOVE, MakePointParam(106, 100), true, true},
        {"6 px back along y", WM_MOUSEMOVE, MakePointParam(100, 94), true, true},
        {"5 px on both axes", WM_MOUSEMOVE, MakePointParam(105, 95), false, false},
        {"no movement", WM_MOUSEMOVE, MakePointParam(100, 100), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->events.clear();
        app->mouseX = 100;
        app->mouseY = 100;
        logs.lines.clear();
        // The exit sound is not started again while it plays, so each row has to begin with silent
        // voices.
        for (auto& voice : fake.sound.state.voices) voice->playing = false;
        // The platform's log keeps growing over the rows, so the check uses the difference.
        const int playsBefore = fake.log.Count("Play voice1");
        Send(c.message, 0, c.lParam);
        EXPECT_EQ(ExitStarted(), c.starts);
        EXPECT_EQ(fake.log.Count("Play voice1") - playsBefore, c.starts ? 1 : 0);  // exit sound 1 is voice1
        EXPECT_EQ(logs.Contains("EXIT: Mouse move"), c.mouseLog);
        // An input only starts the sequence. The close request comes after the fade.
        EXPECT_FALSE(app->closeRequested);
    }
}

TEST_F(SaverFixture, SlowDriftNeverStartsTheSequence) {
    // Each move is measured from the position of the last message, not from the start. Against a
    // fixed start the second step, 10 pixels away, would already begin the sequence. After 40
    // steps x is 100 + 5 * 40 = 300.
    for (int step = 1; step <= 40; ++step) Send(WM_MOUSEMOVE, 0, MakePointParam(100 + 5 * step, 100 + 5 * step));
    EXPECT_FALSE(ExitStarted());
    EXPECT_EQ(app->mouseX, 300);
}

TEST_F(SaverFixture, ExitSequenceClosesAbout2800msAfterTheFirstInput) {
    Send(WM_KEYDOWN, 'A');
    app->Update(100);
    Send(WM_KEYDOWN, 'B');  // a second input 100 ms later changes nothing
    EXPECT_EQ(fake.log.Count("Play voice1"), 1);  // the sound still plays
    // ExitInput lasts 500 ms and ExitDelay 300 ms, so 400 and 200 are left after 100 ms. Had the
    // second input scheduled them again, the full times would stand here.
    EXPECT_DOUBLE_EQ(app->Remaining(ExitInput), 400);
    EXPECT_DOUBLE_EQ(app->Remaining(ExitDelay), 200);
    double t = 100;
    // The limit of 10000 ms keeps the test from looping for ever if the close request does not
    // come.
    while (!app->closeRequested && t < 10000) {
        app->Update(10);
        t += 10;
    }
    // 300 ms to the delay's end (fires on the next step), then 2500 ms of fade.
    EXPECT_TRUE(app->closeRequested);
    // The delay reaches 0 at 300 and fires at 310. The fade of 2500 ms reaches 0 at 2810 and fires
    // at 2820. The tolerance is one step of 10 ms.
    EXPECT_NEAR(t, 2820, 10);
}

TEST_F(SaverFixture, FocusLossClosesAtOnceOnlyWhenTheDeviceIsReady) {
    struct Case {
        const char* name;
        bool ready;
        WindowHandle active;
        bool iconic;
        bool closes;
    };
    const WindowHandle other = app->window + 0x1000;
    const Case cases[] = {
        {"another window active, device ready", true, other, false, true},
        {"minimised", true, 0, true, true},
        {"another window active during start-up", false, other, false, false},
        {"still active", true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->closeRequested = false;
        app->events.clear();
        logs.lines.clear();
        app->deviceReady = c.ready;
        // In a row, 0 stands for the application's own window. The minimised row thus differs from
        // the last one only in the iconic flag.
        fake.windows.activeWindow = c.active != 0 ? c.active : app->window;
        fake.windows.iconicWindow = c.iconic ? app->window : 0;
        // Even a key press is not taken as an input when the focus is gone.
        Send(WM_KEYDOWN, 'A');
        EXPECT_EQ(app->closeRequested, c.closes);
        EXPECT_EQ(logs.Contains("EXIT: Focus is lost"), c.closes);
        // In the rows that do not close, the same key press is taken as an ordinary input, even
        // during start-up with another window active.
        EXPECT_EQ(ExitStarted(), !c.closes);
    }
}

TEST(PasswordCheck, AppliesOnlyToARunOnTheEarlierFamilyWithThePasswordOn) {
    struct Case {
        const char* name;
        const char* commandLine;
        bool win9x;
        bool registryValue;
        std::uint32_t usePassword;
        bool library;
        bool applies;
    };
    // Each later row takes away one condition of the first. Where registryValue is false the value
    // is not written at all, which is a different case from a stored 0.
    const Case cases[] = {
        {"everything in place", "s /s", true, true, 1, true, true},
        {"Linux is never the earlier family", "s /s", false, true, 1, true, false},
        {"password off", "s /s", true, true, 0, true, false},
        {"no registry value", "s /s", true, false, 0, true, false},
        {"no library", "s /s", true, true, 1, false, false},
        {"preview mode", "s /p 5", true, true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        fake.system.commandLine = c.commandLine;
        fake.system.win9x = c.win9x;
        fake.system.passwordLibrary = c.library;
        if (c.registryValue)
            fake.system.registryDwords["HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword"] = c.usePassword;
        CSaverShell shell;
        shell.Init(fake.system, 1);
        // InitPassword returns 0 even when no check will apply, so its result does not answer that
        // question. VerificationApplies does.
        EXPECT_EQ(shell.InitPassword(fake.system), 0);
        EXPECT_EQ(shell.VerificationApplies(), c.applies);
        shell.Close();
        EXPECT_FALSE(shell.VerificationApplies());
    }
}

TEST_F(SaverFixture, RefusedVerificationKeepsTheScreensaverRunning) {
    fake.system.win9x = true;
    fake.system.passwordLibrary = true;
    fake.system.registryDwords["HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword"] = 1;
    // The registry value and the library are put in place after the application was built, so the
    // shell has to read them now.
    ASSERT_EQ(app->shell.InitPassword(fake.system), 0);
    ASSERT_TRUE(app->shell.VerificationApplies());
    // The answers are used up in order: 0 refuses the first check and 1 accepts the second.
    fake.system.passwordAnswers = {0, 1};

    // A fade with no time left fires on the next Update, which is the moment the close would be
    // requested.
    app->Schedule(ExitFade, 0);
    app->Update(16);
    EXPECT_FALSE(app->closeRequested);
    EXPECT_EQ(app->Remaining(ExitFade), -1.0);  // nothing pending: the next input starts anew
    EXPECT_EQ(fake.system.passwordOwners, std::vector<WindowHandle>{app->window});

    // WM_CLOSE goes through the check too, and this time it is accepted.
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(app->closeRequested);
    EXPECT_FALSE(logs.Contains("(Closing window. Probably Alt+F4)"));
}

TEST_F(SaverFixture, MessagesDuringVerificationChangeNothing) {
    // Without this flag the lost focus would close the application, as the device is ready. While
    // the password is being asked for, both the focus check and the input are ignored.
    app->shell.verifying = true;
    fake.windows.activeWindow = 0;
    Send(WM_KEYDOWN, 'A');
    EXPECT_FALSE(ExitStarted());
    EXPECT_FALSE(app->closeRequested);
}

TEST_F(SaverFixture, ThunderCycleDrawsInOrderAndSchedulesItsEvents) {
    SeedRandom(12345);
    std::vector<int> draws;
    // Records the numbers the seed yields and then seeds again, so the handler draws the same
    // ones. The checks below depend on its draws keeping their order.
    for (int i = 0; i < 5; ++i) draws.push_back(Rand());
    SeedRandom(12345);
    app->OnEvent(ThunderCycle, 0);

    // The first draw gives 20 to 29 units of 800 ms, so a cycle lasts from 16000 to 23200 ms.
    const double cycle = (draws[0] % 10 + 20) * 800.0;
    EXPECT_DOUBLE_EQ(app->Remaining(ThunderCycle), cycle);
    // Remainders 5 to 9 bring the apparition, and below 4 to 9 bring the walker, which is then due
    // when the cycle ends.
    EXPECT_EQ(app->Remaining(Apparition) >= 0, draws[1] % 10 > 4);
    EXPECT_EQ(app->Remaining(Walker) >= 0, draws[2] % 10 > 3);
    if (draws[2] % 10 > 3) EXPECT_DOUBLE_EQ(app->Remaining(Walker), cycle);
    EXPECT_DOUBLE_EQ(app->Remaining(ThunderClap), 1000);
    // The clap plays one of the three thunder sounds with the next draw.
    app->Update(1001);
    // The thunder sounds were loaded third to fifth, so a remainder of 0 is voice2 and a remainder
    // of 2 is voice4.
    const int thunder = draws[3] % 3;
    EXPECT_EQ(fake.log.Count("Play voice" + std::to_string(2 + thunder)), 1);
}

TEST_F(SaverFixture, CyclesRenewThemselves) {
    // The windows' and the witch's cycles are their scenes' own.
    struct Case {
        std::int32_t id;
        Scene scene;
        double low, high;
        bool wholeSeconds;
    };
    const Case cases[] = {
        {Window1, Scene::Crypt, 40000, 72767, false},   {Window2, Scene::Crypt, 40000, 72767, false},
        {WitchCycle, Scene::WitchHouse, 10000, 10000, true}, {Wind, Scene::Graveyard, 10000, 19000, true},
        {AnimalCall, Scene::Graveyard, 15000, 19000, true},
    };
    SeedRandom(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app->ChooseScene(c.scene);
        for (int round = 0; round < 20; ++round) {
            app->events.clear();
            app->OnEvent(c.id, 0);
            const double delay = app->Remaining(c.id);
            EXPECT_GE(delay, c.low);
            EXPECT_LE(delay, c.high);
            if (c.wholeSeconds) EXPECT_EQ(static_cast<long long>(delay) % 1000, 0);
        }
    }
}

TEST(ExitFade, ColourAlongTheFade) {
    struct Case {
        double f;
        std::uint32_t argb;
    };
    // Alpha is the top byte and red the next. At 0.3 alpha is 0xBF, 191 of 255, with red at 0xB0.
    // At 0.6 alpha is almost full with the same red. After that red falls, to 0x2C at 0.8 and to 0
    // at 1.0, which leaves opaque black. At 0 and below nothing is drawn over the scene.
    const Case cases[] = {
        {-1.0, 0}, {0.0, 0}, {0.3, 0xBFB00000u}, {0.6, 0xFEB00000u}, {0.8, 0xFF2C0000u}, {1.0, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(ExitFadeColor(c.f), c.argb);
    }
}

}  // namespace
