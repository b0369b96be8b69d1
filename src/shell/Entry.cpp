#include "shell/Entry.h"

#include <cstdio>
#include <memory>
#include <string>

#include "assets/ResourceArchive.h"
#include "scenes/SaverApp.h"
#include "shell/Options.h"
#include "shell/Preview.h"

namespace {
const char* const kGuardName = "Mutex_Vasksaver";

std::string HexId(std::uint64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

// Hack mode's window: the one named on the command line, else the one the
// screensaver daemon hands its hacks, else the whole screen. 0, with the
// reason, when there is none to draw in.
WindowHandle HostWindowOf(Platform& platform, const LaunchOptions& options, std::string* error) {
    std::uint64_t id = 0;
    std::string text;
    if (options.windowId) {
        id = *options.windowId;
    } else if (platform.system.GetEnvironment("XSCREENSAVER_WINDOW", &text)) {
        if (!ParseWindowId(text, &id)) {
            *error = "XSCREENSAVER_WINDOW is not a window id: '" + text + "'";
            return 0;
        }
    } else {
        id = platform.preview.ScreenWindow();
        if (id == 0) {
            *error = "no X display to draw on";
            return 0;
        }
    }
    Rect rect;
    if (!platform.preview.GetWindowRect(static_cast<WindowHandle>(id), &rect)) {
        *error = "there is no window " + HexId(id) + " to draw in";
        return 0;
    }
    return static_cast<WindowHandle>(id);
}
}  // namespace

int SaverMain(Platform& platform, InstanceHandle moduleInstance) {
    auto app = std::make_unique<CSaverApp>(platform, moduleInstance);
    if (!app->shell.options.error.empty()) {
        platform.system.WriteErrorLine("hollowmere: " + app->shell.options.error);
        // A bad window id comes from whatever started us (a daemon, a
        // dialog), not from a user at a prompt: one line is all it needs.
        if (app->shell.options.error.rfind("--window-id", 0) == 0) return 1;
        const std::string usage = UsageText();
        for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
            end = usage.find('\n', start);
            if (end == std::string::npos) end = usage.size();
            platform.system.WriteErrorLine(usage.substr(start, end - start));
        }
        return 1;
    }
    if (app->shell.options.help) {
        platform.system.WriteOutput(UsageText());
        return 0;
    }
    if (app->shell.options.version) {
        platform.system.WriteOutput(VersionText());
        return 0;
    }
    const SaverMode mode = app->shell.mode;

    const LaunchOptions& options = app->shell.options;
    const bool hackAsked = options.root || options.windowId.has_value();
    if (hackAsked && mode != SaverMode::Run) {
        platform.system.WriteErrorLine("hollowmere: --root and --window-id run the screensaver; they do not go with "
                                       "the /p, /c, /a, /t or /m switches");
        return 1;
    }

    if (hackAsked) {
        // No single-instance guard: a daemon runs one hack per monitor at once.
        std::string error;
        app->hostWindow = HostWindowOf(platform, options, &error);
        if (app->hostWindow == 0) {
            platform.system.WriteErrorLine("hollowmere: " + error);
            return 1;
        }
        app->installFolder = GetInstallFolder(platform.system);
    } else if (mode == SaverMode::Run) {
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
