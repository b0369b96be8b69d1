/*
 * Constructs the application and initialises its shell before any framework hook runs.
 */
#include "scenes/SaverApp.h"

#include <cstdlib>

#include "scenes/Random.h"

CSaverApp::CSaverApp(Platform& platform, InstanceHandle moduleInstance) : CApplication6(platform) {
    shell.Init(platform.system, moduleInstance);
}
