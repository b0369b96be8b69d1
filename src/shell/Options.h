#pragma once
// The long options of the Linux desktop: hack mode (--root, --window-id) and
// per-run overrides of the settings file. The screensaver's own switches
// (/s, /p, /c, /a, /t, /m) are not read here: every argument that does not
// begin with "--" is left, in order, for the switch parser.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Values that replace what settings.xml says, for one run only; never written back.
struct SettingsOverrides {
    std::optional<std::int32_t> sceneFileNumber;  // the settings file's: 0 each in turn, else a scene's row
    std::optional<std::int32_t> clouds;           // 0 or 1
    std::optional<std::int32_t> rain;             // 0 or 1
    std::optional<std::int32_t> sound;            // 0 or 1
    std::optional<std::int32_t> bats;             // 0 to 100
    std::optional<std::int32_t> fps;              // 0 (no cap) to 1000
    std::optional<std::int32_t> fill;             // 1 the screen's shape, 0 the mode's
    std::optional<std::int32_t> width;            // --mode: width and height together,
    std::optional<std::int32_t> height;
    std::optional<std::int32_t> colorDepth;       // and the depth (16 or 32) only when it was given
};

struct LaunchOptions {
    bool anyLong = false;    // at least one argument began with "--"
    bool root = false;       // --root
    std::optional<std::uint64_t> windowId;  // --window-id ID
    bool help = false;       // --help
    bool listScenes = false; // --list-scenes
    bool version = false;    // --version
    SettingsOverrides overrides;
    // Empty when every argument was understood; otherwise one line that
    // names the offending option (without the usage).
    std::string error;
    // The arguments left for the switch parser, in their order.
    std::vector<std::string> rest;
};

// arguments: the program's arguments without the program path.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments);

// An X window id as the screensaver daemons write it: decimal, or hex with
// 0x/0X. False for 0, for text that is not wholly a number, and for values
// beyond 32 bits (X ids are 29 bits).
bool ParseWindowId(const std::string& text, std::uint64_t* id);

// The usage text printed by --help and after an option error, ending with a newline.
std::string UsageText();
// --list-scenes: a line a scene, its --scene name, archive folder and name
// separated by tabs, in the settings file's order.
std::string SceneListText();
// "hollowmere VERSION", ending with a newline.
const char* VersionText();
