#include "platform/sdl/RealPlatform.h"

#include "platform/sdl/GlDisplay.h"

RealPlatform::RealPlatform(int argc, char** argv)
    : system(argc, argv), display(std::make_unique<GlDisplaySystem>(windows)) {
    // The screensaver hides the cursor before its window (and SDL video)
    // exists; the window system applies it once video starts.
    system.SetCursorSink([this](bool shown) { windows.SetCursorShown(shown); });
}

RealPlatform::~RealPlatform() = default;
