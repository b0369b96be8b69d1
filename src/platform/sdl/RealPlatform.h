#pragma once
// The real machine as one object that main owns: POSIX services, SDL windows,
// the display and the sound output. Members are destroyed in reverse order,
// so the display goes before the windows it draws into.
#include <memory>

#include "platform/Platform.h"
#include "platform/sdl/AlSound.h"
#include "platform/sdl/PosixSystem.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/sdl/X11Preview.h"

class RealPlatform {
public:
    RealPlatform(int argc, char** argv);
    ~RealPlatform();
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    Platform platform() { return Platform{system, windows, *display, sound, preview}; }
    // What the backend libraries have to say (X errors about vanished
    // windows, driver notes) goes here instead of standard error.
    static void RouteBackendLog(void (*sink)(const char* text));

    PosixSystem system;
    SdlWindowSystem windows;
    std::unique_ptr<DisplaySystem> display;
    AlSoundSystem sound;
    X11PreviewSystem preview;
};
