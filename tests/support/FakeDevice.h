#pragma once
// A 3-D device of the fake display, ready to draw, built by the same steps
// the program takes (a 640 x 480 x 32 mode), with an empty call log.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/Application6.h"
#include "platform/fake/FakePlatform.h"

struct FakeDevice {
    FakeDevice() {
        app.width = 640;
        app.height = 480;
        app.colorDepth = 32;
        fake.display.CreateDisplay(&app.directDraw);
        app.directDraw->QueryDisplay4(&app.directDraw4);
        EXPECT_EQ(app.CreateDeviceChain(), S_OK);
        fake.log.Clear();
    }
    const std::vector<FakeDraw>& Draws() const { return fake.display.state.draws; }
    const D3DMATRIX& World() const { return fake.display.state.transforms[D3DTRANSFORMSTATE_WORLD]; }

    FakePlatform fake;
    CApplication6 app{fake.platform};
    std::unique_ptr<Display4>& display4 = app.directDraw4;
    std::unique_ptr<Device3D>& device = app.device;
};
