#pragma once
// The screensaver application object. It owns everything of a run; the
// framework calls its hooks.
#include <string>

#include "framework/Application6.h"
#include "shell/SaverShell.h"

class CSaverApp : public CApplication6 {
public:
    CSaverApp(Platform& platform, InstanceHandle moduleInstance);

    CSaverShell shell;
    std::string installFolder;
};
