#pragma once
// Everything the logic reaches of the machine, handed to the objects that
// need it. Sound joins here with the sound layer.
#include "platform/Display.h"
#include "platform/System.h"
#include "platform/WindowSystem.h"

struct Platform {
    System& system;
    WindowSystem& windows;
    DisplaySystem& display;
};
