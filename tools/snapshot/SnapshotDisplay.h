#pragma once
// The machine's display with the run's window kept at the mode's size.
// Full screen sizes the window to the X server's screen and hands it to the
// window manager; a snapshot's window is watched by nobody (the picture is
// read from the back buffer) and its mode may be of another shape than the
// screen, or larger. So the window stays where and as large as the program
// made it, the mode's size, even where part of it lies beyond the screen.
#include <memory>

#include "platform/Display.h"

class GlRenderer;

class WindowedDisplaySystem : public DisplaySystem {
public:
    explicit WindowedDisplaySystem(DisplaySystem& real) : real(real) {}
    HRESULT CreateDisplay(std::unique_ptr<Display>* display) override;

private:
    DisplaySystem& real;
};

// The GL renderer behind a display made by the system above; null otherwise.
GlRenderer* SnapshotRendererOf(Display* display);
