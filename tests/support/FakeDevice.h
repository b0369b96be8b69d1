#pragma once
// A 3-D device of the fake display, ready to draw, with an empty call log.
#include <memory>

#include "platform/fake/FakePlatform.h"

struct FakeDevice {
    FakeDevice() {
        fake.display.CreateDisplay(&display);
        display->QueryDisplay4(&display4);
        display4->QueryDirect3D(&direct3D);
        direct3D->CreateDevice(nullptr, &device);
        fake.log.Clear();
    }
    FakePlatform fake;
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<Device3D> device;
};
