// Creating, restoring and deleting the display device on the fake platform.
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/ScriptedApp.h"

namespace {

// As the result of a failing RestoreDisplayMode, this code makes DeleteDevice log the sentence
// about exclusive mode that CopesWithExceptionsAndAFailedModeRestore expects.
constexpr HRESULT kNoExclusiveMode = MakeResult(0x887600E1u);

// Registers the window class and makes the display objects, as Run does
// before it calls InitDevice.
void PrepareDisplay(FakePlatform& fake, ScriptedApp& app) {
    WindowClass windowClass;
    windowClass.name = "DX6APP";
    windowClass.procedure = &CApplication6::AppWndProc;
    fake.windows.RegisterClass(windowClass);
    // ASSERT_EQ only returns from this helper, which has to be void for that. The calling test
    // runs on after a failure here.
    ASSERT_EQ(fake.display.CreateDisplay(&app.directDraw), S_OK);
    ASSERT_EQ(app.directDraw->QueryDisplay4(&app.directDraw4), S_OK);
    // Drops the calls made during the set-up, so the tests see only what InitDevice and the later
    // calls log.
    fake.log.Clear();
}

// One row names the call that is made to fail, the error line InitDevice logs for it, and what has
// been created by then and so has to be released.
struct InitStepCase {
    const char* failingCall;
    const char* message;
    std::vector<std::string> released;  // by DeleteDevice, in order
};

TEST(InitDevice, EachFailingStepLogsReturnsAndLeavesWhatDeleteDeviceReleases) {
    const HRESULT code = DDERR_OUTOFVIDEOMEMORY;
    const std::string text = "DirectDraw does not have enough display memory to perform the operation. ";
    // The rows go step by step through InitDevice. An object enters the released list only in the
    // row after its own creation: when CreateSurface zbuffer fails there is no z-buffer to
    // release, but when AddAttachedSurface fails the z-buffer exists and comes first. The release
    // order is not simply the reverse of creation, as direct3d is made after the primary surface
    // yet goes last.
    const InitStepCase cases[] = {
        {"SetCooperativeLevel", "ERROR: can't set cooperative level", {}},
        {"SetDisplayMode", "ERROR: can't set display mode", {}},
        {"CreateSurface primary", "ERROR: while primary device creating", {}},
        {"GetAttachedSurface", "ERROR: can't get attached surface", {"Release primary"}},
        {"QueryDirect3D", "ERROR: can't query IDirect3D2 interface", {"Release backbuffer", "Release primary"}},
        {"CreateSurface zbuffer", "ERROR: while creating Z-Buffer surface",
         {"Release backbuffer", "Release primary", "Release direct3d"}},
        {"AddAttachedSurface", "ERROR: can't add attached surface (Z-Buffer)",
         {"Release zbuffer", "Release backbuffer", "Release primary", "Release direct3d"}},
        {"CreateDevice", "ERROR: while creating Direct3D device",
         {"Release zbuffer", "Release backbuffer", "Release primary", "Release direct3d"}},
        {"CreateViewport", "ERROR: while creating viewport",
         {"Release device", "Release zbuffer", "Release backbuffer", "Release primary", "Release direct3d"}},
        {"AddViewport", "ERROR: can't add viewport",
         {"Release viewport", "Release device", "Release zbuffer", "Release backbuffer", "Release primary",
          "Release direct3d"}},
        {"SetViewport2", "ERROR: can't set viewport (Viewport)",
         {"Release viewport", "Release device", "Release zbuffer", "Release backbuffer", "Release primary",
          "Release direct3d"}},
        {"SetCurrentViewport", "ERROR: can't set current viewport (D3D device)",
         {"Release viewport", "Release device", "Release zbuffer", "Release backbuffer", "Release primary",
          "Release direct3d"}},
    };
    for (const InitStepCase& c : cases) {
        SCOPED_TRACE(c.failingCall);
        // Each row gets its own platform, so neither the armed failure nor the log of one row
        // reaches the next.
        FakePlatform fake;
        ScriptedApp app{fake};
        PrepareDisplay(fake, app);
        LogCapture logs;
        fake.log.Fail(c.failingCall, code);

        EXPECT_EQ(app.InitDevice(), code);
        // The whole list is compared, so a second error line or a closing "done" line would fail
        // the row. The trailing space in text belongs to the logged sentence.
        EXPECT_EQ(logs.lines, (std::vector<std::string>{"> Device initializing...", c.message, text}));
        EXPECT_FALSE(app.deviceReady);
        EXPECT_EQ(fake.log.Count("hook InitDeviceObjects"), 0);
        // The window exists even when SetCooperativeLevel, the first step listed, fails.
        // DeleteDevice therefore has a window to destroy in each row.
        EXPECT_NE(app.window, 0u);

        fake.log.Clear();
        logs.lines.clear();
        EXPECT_EQ(app.DeleteDevice(), S_OK);
        EXPECT_EQ(fake.log.Matching("Release "), c.released);
        // The display mode is restored and the window destroyed whichever step failed, even in the
        // rows where SetDisplayMode was not reached or did not succeed.
        EXPECT_EQ(fake.log.Count("RestoreDisplayMode"), 1);
        EXPECT_EQ(fake.log.Count("DestroyWindow"), 1);
        // The hook is the counterpart of InitDeviceObjects, which did not run, so it must be left
        // out while deviceReady is false.
        EXPECT_EQ(fake.log.Count("hook DeleteDeviceObjects"), 0);
        EXPECT_EQ(logs.lines[1], "WARNING: Device not initialized. Trying to delete.");
        EXPECT_EQ(app.window, 0u);
    }
}

TEST(InitDevice, SuccessBuildsTheWholeChainAndCallsTheHook) {
    FakePlatform fake;
    ScriptedApp app{fake};
    PrepareDisplay(fake, app);
    app.width = 1024;
    app.height = 768;
    app.windowLeft = 0;
    fake.windows.cursor = {300, 200};
    app.clockStarted = true;
    LogCapture logs;

    EXPECT_EQ(app.InitDevice(), S_OK);
    EXPECT_TRUE(app.deviceReady);
    EXPECT_FALSE(app.clockStarted);
    EXPECT_EQ(app.mouseX, 300);
    EXPECT_EQ(app.mouseY, 200);
    EXPECT_EQ(fake.log.Matching("CreateWindow"),
              std::vector<std::string>{"CreateWindow DX6APP Hollowmere 0 0 1024 768 topmost popup"});
    EXPECT_EQ(fake.log.Matching("SetCooperativeLevel"), std::vector<std::string>{"SetCooperativeLevel 17"});
    EXPECT_EQ(fake.log.Matching("SetDisplayMode"), std::vector<std::string>{"SetDisplayMode 1024 768 32"});
    EXPECT_EQ(fake.log.Matching("GetAttachedSurface"), std::vector<std::string>{"GetAttachedSurface 4"});
    const ViewportDesc& vp = fake.display.state.lastViewport;
    EXPECT_EQ(vp.width, 1024u);
    EXPECT_EQ(vp.height, 768u);
    EXPECT_FLOAT_EQ(vp.clipX, -1.0f);
    EXPECT_FLOAT_EQ(vp.clipY, 1.0f);
    EXPECT_FLOAT_EQ(vp.clipWidth, 2.0f);
    EXPECT_FLOAT_EQ(vp.maxZ, 1.0f);
    const SurfaceDesc& z = fake.display.state.lastZBufferDesc;
    EXPECT_EQ(z.flags, 0x1007u);
    EXPECT_EQ(z.caps, 0x24000u);
    EXPECT_EQ(z.width, 1024u);
    EXPECT_EQ(z.pixelFormat.ZBufferBitDepth(), 16u);
    EXPECT_EQ(logs.lines, (std::vector<std::string>{"> Device initializing...", "> Device initializing... done"}));
    // The window reached its application through the window property.
    EXPECT_EQ(fake.windows.GetProp(app.window, "DX6APPPTR"), &app);

    fake.log.Clear();
    app.DeleteDevice();
    EXPECT_EQ(fake.log.Matching("Release "),
              (std::vector<std::string>{"Release viewport", "Release device", "Release zbuffer",
                                        "Release backbuffer", "Release primary", "Release direct3d"}));
    EXPECT_EQ(fake.log.Count("hook DeleteDeviceObjects"), 1);
    EXPECT_FALSE(app.deviceReady);
}

// The stencil field is what the application asks for. The fields depth and stencilBits describe
// the chosen format and are read only when found is true.
struct ZBufferCase {
    const char* name;
    std::vector<PixelFormat> offered;
    std::uint32_t stencil;
    bool found;
    std::uint32_t depth;
    std::uint32_t stencilBits;
};

TEST(InitDevice, ZBufferSelectionTakesTheFirstAcceptableFormat) {
    auto F = FakeDisplaySystem::DepthFormat;
    // This format claims 24 bits but carries the RGB flag. It stands first in its list, so a
    // selection that looked at the bit count alone would take it instead of the 32-bit one.
    PixelFormat notDepth = F(24, 0);
    notDepth.flags = DDPF_RGB;
    // Without a stencil request a format needs the depth flag, at least 16 bits and no stencil
    // bits. With a request it needs at least that many stencil bits. For a request of 4, F(16, 0)
    // has 0 and F(16, 1) has 1, so both are passed over and F(32, 8) is taken. The order offered
    // decides, not the greatest depth.
    const ZBufferCase cases[] = {
        {"first plain format of 16 bits or more", {F(15, 0), F(16, 0), F(24, 0)}, 0, true, 16, 0},
        {"first wins even when a deeper one follows", {F(24, 0), F(32, 0)}, 0, true, 24, 0},
        {"formats without the depth flag are skipped", {notDepth, F(32, 0)}, 0, true, 32, 0},
        {"stencil formats refused without a stencil request", {F(32, 8), F(16, 1)}, 0, false, 0, 0},
        {"only shallow formats", {F(8, 0), F(15, 0)}, 0, false, 0, 0},
        {"stencil request wants enough stencil bits", {F(16, 0), F(16, 1), F(32, 8)}, 4, true, 32, 8},
        {"stencil request refuses plain formats", {F(24, 0)}, 1, false, 0, 0},
        {"nothing offered", {}, 0, false, 0, 0},
    };
    for (const ZBufferCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        ScriptedApp app{fake};
        PrepareDisplay(fake, app);
        fake.display.state.zBufferFormats = c.offered;
        app.stencilDepth = static_cast<std::int32_t>(c.stencil);
        LogCapture logs;

        const HRESULT hr = app.InitDevice();
        if (c.found) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(fake.display.state.lastZBufferDesc.pixelFormat.ZBufferBitDepth(), c.depth);
            EXPECT_EQ(fake.display.state.lastZBufferDesc.pixelFormat.StencilBitDepth(), c.stencilBits);
        } else {
            EXPECT_EQ(hr, DDERR_EXCEPTION);
            // No explaining sentence follows this one.
            EXPECT_EQ(logs.lines.back(), "ERROR: can't enumerate Z-Buffer formats");
            // InitDevice gives up before it tries to create the surface, so no call with an
            // unsuitable format is made.
            EXPECT_EQ(fake.log.Count("CreateSurface zbuffer"), 0);
        }
    }
}

TEST(RestoreDevice, RestoresTheLostPrimaryAndAlwaysTheZBuffer) {
    struct Case {
        const char* name;
        bool primaryLost;
        const char* failing;
        HRESULT result;
        int restoreHooks;
    };
    const Case cases[] = {
        {"nothing lost", false, nullptr, S_OK, 1},
        {"primary lost", true, nullptr, S_OK, 1},
        {"primary will not come back", true, "Restore primary", DDERR_SURFACELOST, 0},
        {"z-buffer will not come back", false, "Restore zbuffer", DDERR_SURFACELOST, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        ScriptedApp app{fake};
        PrepareDisplay(fake, app);
        ASSERT_EQ(app.InitDevice(), S_OK);
        if (c.primaryLost) fake.display.state.lostSurfaces.insert("primary");
        if (c.failing != nullptr) fake.log.Fail(c.failing, DDERR_SURFACELOST);
        fake.log.Clear();
        // Starts as true because a successful restore clears it and a failed one must leave it
        // alone.
        app.clockStarted = true;

        EXPECT_EQ(app.RestoreDevice(), c.result);
        EXPECT_EQ(fake.log.Count("Restore primary"), c.primaryLost ? 1 : 0);
        // Even with the primary lost, the back buffer gets no restore call of its own.
        EXPECT_EQ(fake.log.Count("Restore backbuffer"), 0);
        // The z-buffer is restored whether or not anything was lost. Only a failed restore of the
        // primary ends RestoreDevice before that call. A call that fails is still logged, so the
        // z-buffer's own failure counts as 1.
        EXPECT_EQ(fake.log.Count("Restore zbuffer"), c.failing && std::string(c.failing) == "Restore primary" ? 0 : 1);
        EXPECT_EQ(fake.log.Count("hook RestoreDeviceObjects"), c.restoreHooks);
        EXPECT_EQ(app.clockStarted, c.restoreHooks == 0);
    }
}

// An exception from the hook must not leave RestoreDevice: it is caught, logged and turned into
// E_OUTOFMEMORY.
TEST(RestoreDevice, HookExceptionBecomesOutOfMemory) {
    FakePlatform fake;
    ScriptedApp app{fake};
    PrepareDisplay(fake, app);
    ASSERT_EQ(app.InitDevice(), S_OK);
    app.throwingHooks.insert("RestoreDeviceObjects");
    LogCapture logs;
    EXPECT_EQ(app.RestoreDevice(), E_OUTOFMEMORY);
    EXPECT_TRUE(logs.Contains("EXCEPTION WHILE DEVICE OBJECTS RESTORING"));
}

TEST(DeleteDevice, CopesWithExceptionsAndAFailedModeRestore) {
    FakePlatform fake;
    ScriptedApp app{fake};
    PrepareDisplay(fake, app);
    ASSERT_EQ(app.InitDevice(), S_OK);
    app.throwingHooks.insert("DeleteDeviceObjects");
    fake.log.Fail("RestoreDisplayMode", kNoExclusiveMode);
    LogCapture logs;

    // Neither the throwing hook nor the failed mode restore changes the result or stops the rest
    // of the clean-up. The order of the logged lines shows that the hook runs before the mode is
    // restored.
    EXPECT_EQ(app.DeleteDevice(), S_OK);
    EXPECT_EQ(logs.lines,
              (std::vector<std::string>{
                  "> Device deleting...", "EXCEPTION WHILE DEVICE OBJECTS DELETING",
                  "WARNING: can't restore display mode",
                  "The operation requires the application to have exclusive mode, but the application does not have "
                  "exclusive mode. ",
                  "> Device deleting... done"}));
    EXPECT_FALSE(app.device);
    EXPECT_EQ(app.window, 0u);
}

}  // namespace
