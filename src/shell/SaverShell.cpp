#include "shell/SaverShell.h"

#include <limits>
#include <string>
#include <vector>

void CSaverShell::Init(System& system, InstanceHandle instance) {
    system.SetIdlePriority();
    moduleInstance = instance;
    const std::vector<std::string> arguments = system.GetArguments();
    options = ParseLaunchOptions(arguments.empty() ? arguments
                                                   : std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (!options.anyLong) {
        mode = ParseCommandLine(system.GetCommandLine().c_str());
        return;
    }
    // The switch parser takes the first '-' after the program name, so a long
    // option must never reach it: it sees the program and the rest only. The
    // quotes make it skip the whole path; a quote inside would end it early.
    std::string line = "\"";
    if (!arguments.empty()) {
        for (char c : arguments.front()) {
            if (c != '"') line += c;
        }
    }
    line += '"';
    for (const std::string& argument : options.rest) line += " " + argument;
    mode = ParseCommandLine(line.c_str());
}

SaverMode CSaverShell::ParseCommandLine(const char* text) {
    windowNumber = 0;
    const char* p = text;

    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ') ++p;
        if (*p == ' ') ++p;
    }

    while (*p != '\0' && *p != '/' && *p != '-') ++p;
    if (*p == '\0') return SaverMode::Run;
    ++p;

    SaverMode result;
    switch (*p) {
    case 'c': case 'C': result = SaverMode::Configure; break;
    case 'p': case 'P': result = SaverMode::Preview; break;
    case 'a': case 'A': result = SaverMode::ChangePassword; break;
    case 't': case 'T': return SaverMode::LetterT;
    case 'm': case 'M': return SaverMode::LetterM;
    default: return SaverMode::Run;
    }

    ++p;
    while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
    // Read as a 32-bit long conversion would: a run too long for the type
    // saturates at its maximum.
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
    }
    windowNumber = static_cast<std::int32_t>(value);
    return result;
}

std::string GetInstallFolder(System& system) {
    std::string folder;
    // Both paths are taken whole, however long: a path cut short names some
    // other folder (a parent, or one that does not exist), whose archive and
    // settings would then be used.
    if (system.ReadRegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\VaskDesign\\Hollowmere", "InstallPath",
                                  &folder)) {
        folder = folder.c_str();
    } else {
        folder.clear();
    }
    if (!folder.empty()) return folder;

    const std::string path = system.GetModuleFileName();
    std::string drive;
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        start = 2;
    }
    const std::size_t lastSeparator = path.find_last_of("/\\");
    std::string directory;
    if (lastSeparator != std::string::npos && lastSeparator >= start)
        directory = path.substr(start, lastSeparator - start + 1);
    return drive + directory;
}

HRESULT CSaverShell::InitPassword(System& system) {
    earlierWindows = system.IsWin9xFamily();
    if (mode != SaverMode::Run || !earlierWindows) return 0;
    std::uint32_t usePassword = 0;
    if (!system.ReadRegistryDword(RegistryRoot::CurrentUser, "Control Panel\\Desktop", "ScreenSaveUsePassword",
                                  &usePassword) ||
        usePassword == 0)
        return 0;
    passwordCheck = system.LoadPasswordCheck();
    return 0;
}

std::int32_t CSaverShell::VerifyPassword(WindowHandle owner) {
    if (!VerificationApplies()) return 1;
    // A request while the dialog is open is refused: the dialog's own
    // message loop dispatches our window's messages too.
    if (verifying) return 0;
    verifying = true;
    const std::int32_t accepted = passwordCheck->Verify(owner);
    verifying = false;
    return accepted;
}

void CSaverShell::Close() { passwordCheck.reset(); }
