// A hack's host window changes shape: the picture takes the new width (a
// new back buffer and depth buffer), the scene's pixel-bound layers follow;
// nothing moves for the same shape, for a full-screen run, without fill or
// once the run is closing.
#include <gtest/gtest.h>

#include "scenes/graveyard/GraveyardScene.h"
#include "support/SceneRig.h"

namespace {

struct Reshape : SceneRig {
    Reshape() : SceneRig(1024, 768) {
        app->ChooseScene(Scene::Graveyard);
        app->SceneAs<GraveyardScene>().sparks = GraveyardScene::MakeSparks(app->Canvas());
        app->hostWindow = 77;
        app->fillWindow = true;
        app->widestWidth = &CanvasMap::WidestPicture;
        app->deviceReady = true;
        fake.log.Clear();
    }
    void Resized(int width, int height) {
        app->MsgProc(app->window, WM_SIZE, 0, MakePointParam(width, height));
    }
};

TEST(Reshape, AHostWindowOfANewShapeGetsAPictureOfItsShape) {
    struct Case {
        const char* name;
        int windowWidth, windowHeight;
        int width;  // the picture's afterwards
    };
    const Case cases[] = {
        {"16:9", 1920, 1080, 1365},
        {"a pane of 16:9", 640, 360, 1365},
        {"wider than the widest painting", 3840, 1080, CanvasMap::WidestPicture(768)},
        {"5:4", 1280, 1024, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reshape r;
        r.Resized(c.windowWidth, c.windowHeight);
        EXPECT_FALSE(r.app->fatalError);
        EXPECT_EQ(r.app->width, c.width);
        EXPECT_EQ(r.app->height, 768);
        EXPECT_EQ(r.fake.log.Count("SetDisplayMode " + std::to_string(c.width) + " 768 32"), 1);
        ASSERT_EQ(r.fake.log.Count("CreateSurface zbuffer"), 1);
        EXPECT_EQ(r.fake.display.state.lastZBufferDesc.width, static_cast<std::uint32_t>(c.width));
        // The fireflies span the new picture.
        const CSparkSwarm* sparks = r.app->SceneAs<GraveyardScene>().sparks.get();
        ASSERT_NE(sparks, nullptr);
        EXPECT_EQ(sparks->right, c.width);
    }
}

TEST(Reshape, NothingMovesForTheSameShapeForFullScreenWithoutFillOrClosing) {
    struct Case {
        const char* name;
        WindowHandle host;
        bool fill;
        int windowWidth, windowHeight;
        bool closing;
    };
    const Case cases[] = {
        {"the same shape, another size", 77, true, 640, 480, false},
        {"full screen", 0, true, 1920, 1080, false},
        {"the mode's own shape", 77, false, 1920, 1080, false},
        {"closing", 77, true, 1920, 1080, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reshape r;
        r.app->hostWindow = c.host;
        r.app->fillWindow = c.fill;
        r.app->closeRequested = c.closing;
        r.Resized(c.windowWidth, c.windowHeight);
        EXPECT_EQ(r.app->width, 1024);
        EXPECT_EQ(r.fake.log.Count("SetDisplayMode"), 0);
        EXPECT_EQ(r.fake.log.Count("CreateSurface"), 0);
    }
}

TEST(Reshape, AFailedModeEndsTheRunWithAReason) {
    Reshape r;
    r.fake.log.Fail("SetDisplayMode", DDERR_INVALIDMODE);
    r.Resized(1920, 1080);
    EXPECT_TRUE(r.app->fatalError);
    EXPECT_EQ(r.app->FailureReason(), "the picture could not follow the window's new shape");
}

}  // namespace

namespace {

// Full screen on a 16:9 screen: the picture is made as wide as the screen
// wants; where the card refuses that width, the mode's own is taken (with
// bars), and a mode refused too is reported as the mode it was.
TEST(PictureShape, AWidthTheCardRefusesFallsBackToTheModesOwn) {
    struct Case {
        const char* name;
        std::uint32_t widest;  // the card's widest mode; 0 any
        HRESULT result;
        int width;
        const char* reason;
    };
    const Case cases[] = {
        {"taken", 0, S_OK, 1365, ""},
        {"too wide: the mode's own", 1200, S_OK, 1024, ""},
        {"the mode refused too", 1000, DDERR_INVALIDMODE, 1024,
         "cannot use the video mode 1024x768 at 32 bits: the graphics card does not take that size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        fake.system.commandLine = "hollowmere /s";
        CSaverApp app(fake.platform, 1);
        fake.windows.RegisterClass(WindowClass{"DX6APP", &CApplication6::AppWndProc, true});
        app.width = 1024;
        app.height = 768;
        app.fillWindow = true;
        app.widestWidth = &CanvasMap::WidestPicture;
        fake.display.state.widestMode = c.widest;
        // The window is made the screen's size, as full screen makes it.
        fake.windows.onCreate = [&fake](WindowHandle w) { fake.windows.rects[w] = Rect{0, 0, 1920, 1080}; };
        fake.display.CreateDisplay(&app.directDraw);
        app.directDraw->QueryDisplay4(&app.directDraw4);
        EXPECT_EQ(app.CreateDeviceChain(), c.result);
        EXPECT_EQ(app.width, c.width);
        EXPECT_EQ(app.FailureReason(), c.reason);
        if (SUCCEEDED(c.result)) EXPECT_EQ(fake.display.state.modeWidth, static_cast<std::uint32_t>(c.width));
    }
}

}  // namespace
