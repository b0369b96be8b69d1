#pragma once
// Everything the logic reaches of the machine, handed to the objects that
// need it.
#include "platform/Display.h"
#include "platform/PreviewWindow.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/WindowSystem.h"

struct Platform {
    System& system;
    WindowSystem& windows;
    DisplaySystem& display;
    SoundSystem& sound;
    PreviewSystem& preview;
};
