#pragma once
#include "platform/Platform.h"

// The program: reads the run mode and does what it asks. Always returns 0,
// the exit code of every mode.
int SaverMain(Platform& platform, InstanceHandle moduleInstance);
