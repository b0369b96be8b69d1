#pragma once
// settings.xml: the video mode, the scene (fixed or rotating, with the scene
// shown last written back) and the options. Every value keeps what it held
// when the file, the element or the number is missing.
//
// Two files can hold them: the installation folder's settings.xml, the
// defaults for every user of the machine, and the user's own, which is the
// only one ever written. Options given on the command line override both for
// one run and are never written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/System.h"
#include "shell/Options.h"

struct SaverSettings {
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::int32_t colorDepth = 32;
    std::int32_t sceneIndex = 3;
    std::int32_t optClouds = 0;
    std::int32_t optSound = 0;
    std::int32_t optRain = 0;
    std::int32_t optBats = 0;
};

// $XDG_CONFIG_HOME/hollowmere/settings.xml (the variable is used only when it
// is an absolute path, as the desktop's rules ask), else
// $HOME/.config/hollowmere/settings.xml (again only for an absolute $HOME);
// empty when there is neither, and then no user file is read or written.
std::string UserSettingsPath(System& system);

// Reads the user's file when there is one (an empty userPath: none), else
// the system-wide file, else keeps the built-in defaults; applies the
// overrides; advances the rotation. The scene number comes out in the
// program's own numbering (1 graveyard, 2 crypt, 3 witch's house).
//
// Only an advanced rotation is written, to the user's file alone, starting
// from the document that was read, through System::ReplaceFile. A user file
// that exists but cannot be read is never written: the run takes the built-in
// defaults. Tolerated problems come back as "WARNING: ..." lines in *log.
void LoadSettings(System& system, const std::string& userPath, const std::string& systemPath,
                  const SettingsOverrides& overrides, SaverSettings& settings, std::vector<std::string>* log);
