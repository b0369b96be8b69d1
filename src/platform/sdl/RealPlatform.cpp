#include "platform/sdl/RealPlatform.h"

#include "platform/sdl/GlDisplay.h"

namespace {
void (*backendSink)(const char*) = nullptr;

void ForwardSdlLog(void*, int, SDL_LogPriority, const char* message) {
    if (backendSink != nullptr) backendSink(message);
}
}  // namespace

RealPlatform::RealPlatform(int argc, char** argv)
    : system(argc, argv), display(std::make_unique<GlDisplaySystem>(windows)) {
    // A signal asks for a clean end in every phase (the splash included):
    // ours set a flag the loops look at; SDL's would only work once its
    // event loop runs, and it has none for HUP or QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    PosixSystem::CatchStopSignals();
    windows.SetStopSource([this] { return system.StopRequested(); });
    // A key or a button during the splash is answered at once (the exit
    // rules start the exit sequence); in a hack no input ever arrives.
    system.SetSleepBreaker([this] { return windows.InputWaiting(); });
    // The screensaver hides the cursor before its window (and SDL video)
    // exists; the window system applies it once video starts.
    system.SetCursorSink([this](bool shown) { windows.SetCursorShown(shown); });
}

RealPlatform::~RealPlatform() = default;

void RealPlatform::RouteBackendLog(void (*sink)(const char* text)) {
    backendSink = sink;
    SDL_LogSetOutputFunction(&ForwardSdlLog, nullptr);
}
