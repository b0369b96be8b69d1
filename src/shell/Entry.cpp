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

// Why the asset archive at the path could not be opened; existed: whether
// anything was there before the attempt.
std::string ArchiveProblem(const std::string& path, bool existed) {
    if (!existed) return "the asset archive " + path + " is missing";
    return "cannot read the asset archive " + path + " (empty, unreadable or damaged)";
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
    if (app->shell.options.listScenes) {
        platform.system.WriteOutput(SceneListText());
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

    // A run without its archive fails for that reason, whatever fails after.
    std::string archiveProblem;
    if (mode == SaverMode::Preview || mode == SaverMode::Run) {
        // The preview needs the archive too, so its folder is looked up here
        // rather than left empty, which would open resource.dat wherever the
        // program happened to be started.
        const std::string folder = mode == SaverMode::Run ? app->installFolder : GetInstallFolder(platform.system);
        const std::string path = folder + "resource.dat";
        // Asked before opening: opening creates the file when it is missing.
        const bool existed = mode == SaverMode::Run && platform.system.FileExists(path);
        if (!CResourceArchive::Instance().Open(platform.system, path.c_str()) && mode == SaverMode::Run)
            archiveProblem = ArchiveProblem(path, existed);
    }

    switch (mode) {
    case SaverMode::Run: {
        app->Run(moduleInstance);
        platform.system.ReleaseInstanceGuard();
        // A run that ended for a failure says what failed, in one line; the
        // log has the detail. The first failure is the one named.
        std::string reason = archiveProblem;
        if (reason.empty() && app->fatalError) reason = app->FailureReason();
        if (reason.empty() && app->fatalError) reason = "the run failed (HOLLOWMERE_LOG=stderr shows why)";
        if (reason.empty()) break;
        platform.system.WriteErrorLine("hollowmere: " + reason);
        return 1;
    }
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
