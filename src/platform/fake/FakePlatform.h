#pragma once
// The whole fake platform in one object, for tests and tools that drive time by hand.
#include "platform/Platform.h"
#include "platform/fake/CallLog.h"
#include "platform/fake/FakeDisplay.h"
#include "platform/fake/FakePreview.h"
#include "platform/fake/FakeSound.h"
#include "platform/fake/FakeSystem.h"
#include "platform/fake/FakeWindowSystem.h"

class FakePlatform {
public:
    FakePlatform() : system(log), windows(log), display(log), sound(log), preview(log),
                     platform{system, windows, display, sound, preview} {}

    CallLog log;
    FakeSystem system;
    FakeWindowSystem windows;
    FakeDisplaySystem display;
    FakeSoundSystem sound;
    FakePreviewSystem preview;
    Platform platform;
};
