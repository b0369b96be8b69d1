// The SDL window system on a real X server (Xvfb, no window manager), with
// input made by xdotool the way a user's devices would make it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cerrno>
#include <chrono>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sdl/RealPlatform.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "XServerHold.h"

extern char** environ;

namespace {

const char* const kClass = "HMTEST";
const char* const kTitle = "Hollowmere window test";

std::vector<Message> received;
int refuseCreate = 0;

LRESULT RecordingProcedure(WindowSystem& windows, WindowHandle window, std::uint32_t id, WPARAM wParam,
                           LPARAM lParam) {
    if (id == WM_CREATE) {
        void* param = reinterpret_cast<const CreateInfo*>(lParam)->createParam;
        if (param == &refuseCreate) return -1;
        windows.SetProp(window, "TESTPTR", param);
    }
    received.push_back(Message{window, id, wParam, lParam});
    return windows.DefWindowProc(window, id, wParam, lParam);
}

pid_t StartTool(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

bool Finish(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs xdotool to the end; it returns once the server has the input.
bool Xdotool(const std::vector<std::string>& args) {
    pid_t pid = StartTool(args);
    return pid > 0 && Finish(pid);
}

// Xvfb resets itself whenever its last client disconnects, which puts the
// pointer back in the middle and races with the next test's connection. One
// connection held for the whole run keeps the server as a user's session is;
// SDL counts the window system's own start and stop on top of it.
class XConnection : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};
::testing::Environment* const xConnection = ::testing::AddGlobalTestEnvironment(new XConnection);

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A wait that never ends fails the run instead of hanging it.
        alarm(60);
        received.clear();
        ASSERT_TRUE(windows.RegisterClass(WindowClass{kClass, RecordingProcedure, true}));
    }
    void TearDown() override { alarm(0); }

    // Full screen by default: without a window manager only a window at
    // (0, 0) with the screen's size covers the screen.
    WindowHandle Open(void* param = nullptr, int width = 1024, int height = 768) {
        WindowCreate create;
        create.className = kClass;
        create.title = kTitle;
        create.topMost = true;
        create.popup = true;
        create.width = width;
        create.height = height;
        create.createParam = param;
        return windows.CreateWindow(create);
    }

    // Dispatches queued messages until one matches; a bounded wait, not a timing.
    bool WaitFor(const std::function<bool(const Message&)>& match, Message* found = nullptr) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            Message message;
            while (windows.PeekMessage(&message, 0, true)) {
                windows.DispatchMessage(message);
                if (match(message)) {
                    if (found != nullptr) *found = message;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool WaitForId(std::uint32_t id, Message* found = nullptr) {
        return WaitFor([id](const Message& m) { return m.id == id; }, found);
    }
    void Drain() {
        Message message;
        while (windows.PeekMessage(&message, 0, true)) windows.DispatchMessage(message);
    }
    bool WaitForActive(WindowHandle window) {
        return WaitFor([window](const Message& m) { return m.window == window && m.id == WM_ACTIVATEAPP && m.wParam == 1; });
    }

    SdlWindowSystem windows;
};

}  // namespace

TEST_F(SdlWindowTest, CreatesAnX11WindowAndHandsItsParameterToCreate) {
    int owner = 0;
    WindowHandle window = Open(&owner);
    ASSERT_NE(window, 0u);
    ASSERT_NE(SDL_GetCurrentVideoDriver(), nullptr);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "SDL fell back from the X server";

    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().id, static_cast<std::uint32_t>(WM_CREATE));
    EXPECT_EQ(received.front().window, window);
    EXPECT_EQ(windows.GetProp(window, "TESTPTR"), &owner);
    ASSERT_NE(windows.SdlWindowOf(window), nullptr);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(windows.SdlWindowOf(window))), kTitle);
    EXPECT_NE(SDL_GetWindowFlags(windows.SdlWindowOf(window)) & SDL_WINDOW_BORDERLESS, 0u);

    Rect rect;
    ASSERT_TRUE(windows.GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(rect.bottom, 768);
    EXPECT_FALSE(windows.IsIconic(window));
    EXPECT_TRUE(WaitForId(WM_PAINT)) << "the first exposure comes as a paint";

    // Refusals: the procedure answers -1, an unknown class, a child window.
    EXPECT_EQ(Open(&refuseCreate), 0u);
    WindowCreate unknown;
    unknown.className = "NOSUCHCLASS";
    unknown.width = unknown.height = 10;
    EXPECT_EQ(windows.CreateWindow(unknown), 0u);
    WindowCreate child;
    child.className = kClass;
    child.parent = window;
    child.width = child.height = 10;
    EXPECT_EQ(windows.CreateWindow(child), 0u);
}

TEST_F(SdlWindowTest, TakesFocusEvenAwayFromThePointer) {
    // The server's default focus follows the pointer; a window beside it
    // must still get the keyboard, and no window manager is here to give it.
    ASSERT_TRUE(Xdotool({"mousemove", "900", "700"}));
    WindowHandle window = Open(nullptr, 200, 150);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitForActive(window));
    EXPECT_EQ(windows.GetActiveWindow(), window);
    ASSERT_TRUE(Xdotool({"key", "x"}));
    Message key;
    ASSERT_TRUE(WaitForId(WM_KEYDOWN, &key));
    EXPECT_EQ(key.window, window);
    EXPECT_EQ(key.wParam, static_cast<WPARAM>('X'));
}

TEST_F(SdlWindowTest, ReportsThePointerWhereItIsWhenTheWindowAppears) {
    // A run starts SDL's video once, knowing nothing of the pointer; in this
    // binary video runs from test to test, with the pointer where the last
    // window saw it. Stopped and started again as often as it was started
    // (the server held meanwhile), it is as in a run.
    {
        XServerHold hold;
        ASSERT_TRUE(hold.Held());
        int starts = 0;
        for (; SDL_WasInit(SDL_INIT_VIDEO) != 0; ++starts) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        for (int i = 0; i < starts; ++i) ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    ASSERT_TRUE(Xdotool({"mousemove", "321", "234"}));
    WindowHandle window = Open();
    ASSERT_NE(window, 0u);
    auto firstOf = [](std::uint32_t id) -> const Message* {
        for (const Message& m : received) {
            if (m.id == id) return &m;
        }
        return nullptr;
    };
    ASSERT_TRUE(WaitFor([&](const Message&) { return firstOf(WM_MOUSEMOVE) && firstOf(WM_ACTIVATEAPP); }));
    EXPECT_EQ(firstOf(WM_ACTIVATEAPP)->wParam, 1u);
    EXPECT_EQ(windows.GetActiveWindow(), window);

    // The move SDL makes up when the window appears carries the real
    // position, so the exit rules see no movement in it.
    const Message* move = firstOf(WM_MOUSEMOVE);
    EXPECT_EQ(move->window, window);
    EXPECT_EQ(LowWord(move->lParam), 321);
    EXPECT_EQ(HighWord(move->lParam), 234);

    Point cursor;
    ASSERT_TRUE(windows.GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 321);
    EXPECT_EQ(cursor.y, 234);
}

TEST_F(SdlWindowTest, TranslatesKeysAndButtonsIntoMessages) {
    WindowHandle window = Open();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForActive(window));

    struct Key {
        const char* name;
        WPARAM virtualKey;
    };
    const Key keys[] = {{"a", 'A'},          {"z", 'Z'},          {"7", '7'},         {"Escape", 0x1B},
                        {"space", 0x20},     {"Return", 0x0D},    {"Left", 0x25},     {"Down", 0x28},
                        {"F5", 0x74},        {"Delete", 0x2E},    {"semicolon", 0}};
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        ASSERT_TRUE(Xdotool({"key", key.name}));
        Message message;
        ASSERT_TRUE(WaitForId(WM_KEYDOWN, &message));
        EXPECT_EQ(message.window, window);
        EXPECT_EQ(message.wParam, key.virtualKey);
    }

    ASSERT_TRUE(Xdotool({"mousemove", "500", "400"}));
    Message move;
    ASSERT_TRUE(WaitFor(
        [](const Message& m) { return m.id == WM_MOUSEMOVE && LowWord(m.lParam) == 500 && HighWord(m.lParam) == 400; },
        &move));
    EXPECT_EQ(move.window, window);

    struct Button {
        const char* number;
        std::uint32_t id;
    };
    const Button buttons[] = {{"1", WM_LBUTTONDOWN}, {"3", WM_RBUTTONDOWN}, {"2", WM_MBUTTONDOWN}};
    for (const Button& button : buttons) {
        SCOPED_TRACE(button.number);
        ASSERT_TRUE(Xdotool({"click", button.number}));
        Message message;
        ASSERT_TRUE(WaitFor([](const Message& m) { return m.id != WM_MOUSEMOVE && m.id != WM_PAINT; }, &message));
        EXPECT_EQ(message.id, button.id);
        EXPECT_EQ(message.window, window);
        EXPECT_EQ(message.lParam, MakePointParam(500, 400));
    }
}

TEST_F(SdlWindowTest, PeekLeavesGetTakesAndFiltersByWindow) {
    WindowHandle window = Open();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForActive(window));
    Drain();

    ASSERT_TRUE(Xdotool({"key", "q"}));
    Message peeked;
    bool seen = false;
    for (int attempt = 0; attempt < 500 && !seen; ++attempt) {
        if (!windows.PeekMessage(&peeked, window, false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (peeked.id == WM_KEYDOWN) {
            seen = true;
        } else {
            windows.PeekMessage(&peeked, window, true);  // something else first: skip it
        }
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(peeked.wParam, static_cast<WPARAM>('Q'));
    Message again;
    EXPECT_FALSE(windows.PeekMessage(&again, window + 1, false)) << "a filter on another window sees nothing";
    ASSERT_TRUE(windows.PeekMessage(&again, window, false)) << "peeking without removal left it queued";
    EXPECT_EQ(again.id, static_cast<std::uint32_t>(WM_KEYDOWN));

    Message got;
    ASSERT_TRUE(windows.GetMessage(&got, window));
    EXPECT_EQ(got.id, static_cast<std::uint32_t>(WM_KEYDOWN));
    EXPECT_EQ(got.wParam, static_cast<WPARAM>('Q'));

    // With nothing queued, the wait blocks until the server delivers the key.
    Drain();
    pid_t later = StartTool({"sleep", "0.3", "key", "b"});
    ASSERT_GT(later, 0);
    do {
        ASSERT_TRUE(windows.GetMessage(&got, window));
    } while (got.id != WM_KEYDOWN);
    EXPECT_EQ(got.wParam, static_cast<WPARAM>('B'));
    EXPECT_TRUE(Finish(later));

    windows.PostQuitMessage(3);
    EXPECT_FALSE(windows.GetMessage(&got, window)) << "the quit message passes a window filter";
    EXPECT_EQ(got.id, static_cast<std::uint32_t>(WM_QUIT));
    EXPECT_EQ(got.wParam, 3u);
}

TEST_F(SdlWindowTest, MoveCloseAndDestroyReachTheProcedure) {
    int owner = 0;
    WindowHandle window = Open(&owner);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForActive(window));

    ASSERT_TRUE(Xdotool({"search", "--name", kTitle, "windowmove", "%1", "40", "50"}));
    Message move;
    ASSERT_TRUE(WaitFor([](const Message& m) { return m.id == WM_MOVE && m.lParam == MakePointParam(40, 50); }, &move));
    EXPECT_EQ(move.window, window);
    Rect rect;
    ASSERT_TRUE(windows.GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 40 + 1024);

    // The close command, from the window and from a request to end the
    // process: SDL makes both events itself, so they are pushed here.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(windows.SdlWindowOf(window));
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    Message close;
    ASSERT_TRUE(WaitForId(WM_CLOSE, &close));
    EXPECT_EQ(close.window, window);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ASSERT_TRUE(WaitForId(WM_CLOSE, &close));
    EXPECT_EQ(close.window, window);
    EXPECT_EQ(windows.SdlWindowOf(window) != nullptr, true) << "closing does not destroy";

    received.clear();
    windows.DestroyWindow(window);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, static_cast<std::uint32_t>(WM_DESTROY));
    EXPECT_EQ(received[0].window, window);
    EXPECT_EQ(windows.SdlWindowOf(window), nullptr);
    EXPECT_EQ(windows.GetProp(window, "TESTPTR"), nullptr);
    EXPECT_FALSE(windows.GetWindowRect(window, &rect));
    Message left;
    EXPECT_FALSE(windows.PeekMessage(&left, window, false));
    windows.DestroyWindow(window);
    EXPECT_EQ(received.size(), 1u) << "a second destroy sends nothing";
}

TEST(RealPlatformCursor, HiddenBeforeTheWindowExistsStaysHiddenOverIt) {
    char program[] = "hollowmere";
    char* argv[] = {program, nullptr};
    RealPlatform real(1, argv);
    ASSERT_TRUE(real.windows.RegisterClass(WindowClass{kClass, RecordingProcedure, true}));
    // The screensaver hides the cursor during its start-up, before its window.
    EXPECT_EQ(real.system.ShowCursor(false), -1);
    WindowCreate create;
    create.className = kClass;
    create.width = 1024;
    create.height = 768;
    ASSERT_NE(real.windows.CreateWindow(create), 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    EXPECT_EQ(real.system.ShowCursor(true), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(real.system.ShowCursor(false), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_ShowCursor(SDL_ENABLE);
}
