#pragma once
// settings.xml: the video mode, the scene (fixed or rotating, with the scene
// shown last written back) and the options. Every value keeps what it held
// when the file, the element or the number is missing.
//
// Two files can hold them: the installation folder's settings.xml, the
// defaults for every user of the machine, and the user's own, which is the
// only one ever written. Options given on the command line override both for
// one run and are never written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/System.h"
#include "scenes/SceneTable.h"
#include "shell/Options.h"

class TiXmlElement;

struct SaverSettings {
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::int32_t colorDepth = 32;
    Scene sceneIndex = kDefaultScene;
    std::int32_t optClouds = 0;
    std::int32_t optSound = 0;
    std::int32_t optRain = 0;
    std::int32_t optBats = 0;
    // Frames a second at most; 0 leaves it to the display (its refresh, or
    // as fast as it goes where it has none).
    std::int32_t optFps = 60;
    // 1: the picture takes the screen's (or the window's) shape, the layout
    // in the middle and more of the scene at the sides; 0: the mode's own
    // shape, with bars where the shapes differ.
    std::int32_t optFill = 1;
};

// What is read as a settings file at all. The file holds a dozen short
// elements; anything near these limits is damaged or hostile, and is
// refused before the XML parser sees it (the parser descends once per
// nesting level and compares every attribute with all those before it on the
// same element, so depth costs stack and attributes cost time).
constexpr std::size_t kMaxSettingsBytes = 1 << 20;
constexpr int kMaxSettingsDepth = 64;
constexpr int kMaxSettingsAttributes = 256;

// The most bats a flock has: the --bats option's and the settings dialog's
// maximum. A larger count in the file flies this many, a negative one none.
constexpr std::int32_t kMaxBats = 100;

// The highest frame-rate cap; a larger one in the file is taken as this, a
// negative one keeps the default.
constexpr std::int32_t kMaxFps = 1000;

// What one settings text gave.
struct SettingsText {
    bool read = false;    // parsed, within the limits; otherwise only the defaults and overrides apply
    std::string problem;  // why it was not read, or why the rewrite is withheld
    std::string rewrite;  // the document to write back; empty when nothing moved (or it is withheld)
};

// The settings in one text, without touching any file: values, overrides,
// rotation, bounds and the scene number's translation as LoadSettings does
// them. An empty text stands for no file.
SettingsText ReadSettingsText(const std::string& text, const SettingsOverrides& overrides, SaverSettings& settings);

// An attribute's number as every reader of the file takes it: scanned as
// "%d" scans it (leading blanks, a sign, digits, whatever follows ignored; a
// text that does not start with a number refused), except that a number too
// large for 32 bits stops at the largest one of its sign. The settings
// dialog reads with it too, so that it shows what the screensaver would use.
bool QuerySettingsInt(const TiXmlElement* element, const char* attribute, std::int32_t* value);

// The text as the XML parser's own file loader hands it over: up to the first
// zero byte, every CR LF and lone CR made a LF.
std::string SettingsParserText(const std::string& text);

// $XDG_CONFIG_HOME/hollowmere/settings.xml (the variable is used only when it
// is an absolute path, as the desktop's rules ask), else
// $HOME/.config/hollowmere/settings.xml (again only for an absolute $HOME);
// empty when there is neither, and then no user file is read or written.
std::string UserSettingsPath(System& system);

// Reads the user's file when there is one (an empty userPath: none), else
// the system-wide file, else keeps the built-in defaults; applies the
// overrides; advances the rotation. The file's scene number comes out as
// the Scene it names.
//
// Only an advanced rotation is written, to the user's file alone, starting
// from the document that was read, through System::ReplaceFile. A user file
// that exists but cannot be read (or is over the limits above) is never
// written: the run takes the built-in defaults. A scene number the table
// does not have (nor 0) keeps the default, like any other unusable value.
// Tolerated problems come back as "WARNING: ..." lines in *log.
void LoadSettings(System& system, const std::string& userPath, const std::string& systemPath,
                  const SettingsOverrides& overrides, SaverSettings& settings, std::vector<std::string>* log);
