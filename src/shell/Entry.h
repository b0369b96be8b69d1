#pragma once
#include "platform/Platform.h"

// The program: reads the options and the run mode and does what they ask.
// Returns the exit code: 0 for every mode and for --help and --version; 1
// when the command line cannot be followed (an unknown or malformed option,
// a window that is not there) or a run (full screen or in another program's
// window) ends for a failure (no display, no archive, a missing asset, a
// video mode that cannot be had), after saying why in one line on stderr.
int SaverMain(Platform& platform, InstanceHandle moduleInstance);
