#include "shell/Entry.h"

#include <memory>

#include "assets/ResourceArchive.h"
#include "scenes/SaverApp.h"
#include "shell/Preview.h"

namespace {
const char* const kGuardName = "Mutex_Vasksaver";
}

int SaverMain(Platform& platform, InstanceHandle moduleInstance) {
    auto app = std::make_unique<CSaverApp>(platform, moduleInstance);
    const SaverMode mode = app->shell.mode;

    if (mode == SaverMode::Run) {
        if (platform.system.CreateInstanceGuard(kGuardName) == GuardResult::AlreadyExists) return 0;
        app->installFolder = GetInstallFolder(platform.system);
    }

    if (mode == SaverMode::Preview || mode == SaverMode::Run) {
        // The preview needs the archive too, so its folder is looked up here
        // rather than left empty, which would open resource.dat wherever the
        // program happened to be started.
        const std::string folder = mode == SaverMode::Run ? app->installFolder : GetInstallFolder(platform.system);
        CResourceArchive::Instance().Open(platform.system, (folder + "resource.dat").c_str());
    }

    switch (mode) {
    case SaverMode::Run:
        app->Run(moduleInstance);
        platform.system.ReleaseInstanceGuard();
        break;
    case SaverMode::Configure:
        // The separator in front of the editor's name doubles the folder's
        // own; the path rules accept that.
        platform.system.StartProcess(GetInstallFolder(platform.system) + "/settings.dat");
        break;
    case SaverMode::Preview:
        // Without a window (no pane, or no splash picture) the mode simply
        // ends; either way the exit is orderly and silent.
        RunPreview(platform.preview, CResourceArchive::Instance(), app->shell.windowNumber);
        break;
    default:
        break;
    }
    return 0;
}
