#pragma once
// The command line, run mode and installation folder of the screensaver.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Messages.h"
#include "platform/Result.h"
#include "platform/System.h"
#include "shell/Options.h"

enum class SaverMode : std::int32_t {
    Configure = 0,
    Preview = 1,
    Run = 2,
    LetterT = 3,
    ChangePassword = 4,
    LetterM = 5,
};

class CSaverShell {
public:
    // Lowers the thread to idle priority, reads the long options and then
    // the run mode from what is left of the process's command line.
    void Init(System& system, InstanceHandle moduleInstance);
    SaverMode ParseCommandLine(const char* commandLine);

    // Password verification applies only to a full-screen run on the
    // platform family that asks for the desktop password itself, with the
    // password switched on and the check library present.
    HRESULT InitPassword(System& system);
    bool VerificationApplies() const { return mode == SaverMode::Run && earlierWindows && passwordCheck != nullptr; }
    // Non-zero when closing is allowed.
    std::int32_t VerifyPassword(WindowHandle owner);
    void Close();

    std::int32_t windowNumber = 0;
    InstanceHandle moduleInstance = 0;
    SaverMode mode = SaverMode::Configure;
    bool earlierWindows = false;
    std::unique_ptr<PasswordCheck> passwordCheck;
    bool verifying = false;
    LaunchOptions options;
};

// The installation folder, always ending with a path separator: the registry
// value when there is one, else the folder of the running program.
std::string GetInstallFolder(System& system);
