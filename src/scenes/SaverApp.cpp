#include "scenes/SaverApp.h"

CSaverApp::CSaverApp(Platform& platform, InstanceHandle moduleInstance) : CApplication6(platform) {
    shell.Init(platform.system, moduleInstance);
}
