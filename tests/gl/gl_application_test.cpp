// The device start-up and teardown of the framework on the real platform.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string>

#include "framework/Application6.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/GlDisplay.h"
#include "platform/sdl/RealPlatform.h"

namespace {

// Keeps the log lines in memory so that a test can compare them.
class QuietApp : public CApplication6 {
public:
    explicit QuietApp(Platform& platform) : CApplication6(platform) {}
    void Log(const char* text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Members are built in the order they are declared below: argv points at name, real takes argv,
// platform comes from real and app from platform. Moving one would pass on something not built
// yet.
struct Machine {
    Machine() : real(1, argv), platform(real.platform()), app(platform) {
        WindowClass windowClass;
        windowClass.name = "DX6APP";
        windowClass.procedure = &CApplication6::AppWndProc;
        real.windows.RegisterClass(windowClass);
    }
    ~Machine() {
        // The objects queried from the display system are dropped here, while real, which supplied
        // them, is still alive; directDraw4 came from directDraw and goes first.
        app.directDraw4.reset();
        app.directDraw.reset();
        real.windows.UnregisterClass("DX6APP");
    }
    // A writable array, because argv needs char pointers and a string literal does not convert to
    // one.
    char name[16] = "hm_gl_tests";
    char* argv[2] = {name, nullptr};
    RealPlatform real;
    Platform platform;
    QuietApp app;
};

TEST(GlApplication, InitDeviceBuildsAFullScreenDeviceAndDeleteDeviceTakesItDown) {
    Machine m;
    ASSERT_EQ(m.real.display->CreateDisplay(&m.app.directDraw), S_OK);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    ASSERT_EQ(m.app.directDraw->QueryDisplay4(&m.app.directDraw4), S_OK);
    m.app.width = 320;
    m.app.height = 240;
    m.app.colorDepth = 16;

    ASSERT_EQ(m.app.InitDevice(), S_OK);
    EXPECT_TRUE(m.app.deviceReady);
    ASSERT_NE(m.app.device, nullptr);
    SurfaceDesc desc;
    ASSERT_EQ(m.app.primarySurface->GetSurfaceDesc(&desc), S_OK);
    EXPECT_EQ(desc.width, 320u);
    EXPECT_EQ(desc.height, 240u);
    EXPECT_EQ(desc.pixelFormat.bitCount, 16u);
    SDL_Window* window = m.real.windows.SdlWindowOf(m.app.window);
    ASSERT_NE(window, nullptr);
    // The surface keeps the mode's 320 x 240 while the window is expected to cover the whole
    // desktop, so the two sizes are checked apart.
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);

    // Fetched through the display and used again after DeleteDevice, which works because
    // directDraw is still held then.
    GlRenderer* renderer = GlRendererOf(m.app.directDraw.get());
    ASSERT_NE(renderer, nullptr);
    renderer->pacingEnabled = false;
    EXPECT_EQ(m.app.device->BeginScene(), S_OK);
    EXPECT_EQ(m.app.device->EndScene(), S_OK);
    EXPECT_EQ(m.app.PresentFrame(), 0);

    EXPECT_EQ(m.app.DeleteDevice(), 0);
    EXPECT_EQ(m.app.window, 0u);
    EXPECT_EQ(m.app.device, nullptr);
    // The display outlives the window and still works without it.
    EXPECT_EQ(m.app.directDraw->SetDisplayMode(64, 48, 32), S_OK);
    EXPECT_EQ(renderer->AttachedWindow(), nullptr);
}

TEST(GlApplication, ARefusedModeEndsInitAndDeleteDeviceStillCleansUp) {
    Machine m;
    ASSERT_EQ(m.real.display->CreateDisplay(&m.app.directDraw), S_OK);
    ASSERT_EQ(m.app.directDraw->QueryDisplay4(&m.app.directDraw4), S_OK);
    m.app.width = 320;
    m.app.height = 240;
    m.app.colorDepth = 8;  // 24 is taken as 32 now; 8 has no back buffer format
    EXPECT_EQ(m.app.InitDevice(), DDERR_INVALIDMODE);
    ASSERT_FALSE(m.app.lines.empty());
    EXPECT_EQ(m.app.lines[1], "ERROR: can't set display mode");
    // Teardown has to cope with an app whose start-up stopped early, and still report success and
    // clear the window handle.
    EXPECT_EQ(m.app.DeleteDevice(), 0);
    EXPECT_EQ(m.app.window, 0u);
}

}  // namespace
