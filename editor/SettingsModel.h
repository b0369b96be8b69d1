#pragma once
// The settings editor's logic, apart from its widgets: what a settings file
// holds as the screensaver reads it, the choices the dialog offers, and the
// file written back with those choices and everything else it held.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/System.h"
#include "scenes/SceneTable.h"

struct VideoMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t colorDepth = 32;  // 16 or 32
};
bool operator==(const VideoMode& a, const VideoMode& b);
inline bool operator!=(const VideoMode& a, const VideoMode& b) { return !(a == b); }

// The scene is in the file's own numbering (the scenes' table's); 0 is each
// in turn.
constexpr std::int32_t kSceneRotate = 0;

struct EditorChoices {
    std::int32_t scene = FileNumberOf(kDefaultScene);
    VideoMode mode{800, 600, 32};
    bool clouds = false;
    bool rain = false;
    bool sound = false;
    std::int32_t bats = 0;
    std::int32_t fps = 60;  // frames a second at most; 0: no cap
    bool fill = true;       // the screen's shape, more scene at the sides; false: the mode's, with bars
};
bool operator==(const EditorChoices& a, const EditorChoices& b);
inline bool operator!=(const EditorChoices& a, const EditorChoices& b) { return !(a == b); }

// The same choices within what the screensaver takes: each in turn or a scene
// of the table (else the fallback's), sizes 1 to 16384, depth 16 or 32 (24 is
// drawn as 32, and anything else gives the fallback's mode), bats 0 to 100,
// fps 0 to 1000.
EditorChoices Clamped(const EditorChoices& choices, const EditorChoices& fallback);

// What one settings text holds.
struct SettingsRead {
    bool read = false;        // parsed within the screensaver's limits
    std::string problem;      // why it was not
    EditorChoices choices;    // the values the screensaver takes from it; the fallback's where it has none
    std::int32_t last = 0;    // the scene shown last in turn (its "last" attribute), 0 when none
    std::vector<VideoMode> modes;  // the file's own list of modes, those the screensaver could use
};
SettingsRead ReadChoices(const std::string& text, const EditorChoices& fallback);

// The text to write: `base` (a text that reads, or empty for a new file) with
// the choices put in, clamped, and every element, attribute and comment the
// editor does not know kept. The video mode is the list's entry of the same
// size and depth, appended when the list has none. Empty, with the reason,
// when the result would not read back as these choices.
std::string WriteChoices(const std::string& base, const EditorChoices& choices, const EditorChoices& fallback,
                         std::string* problem);

// One editing session: the user's file, or the installation's defaults when
// the user has none yet.
struct SettingsSession {
    enum class Source { User, System, BuiltIn };
    std::string userPath;     // the file Save writes
    Source source = Source::BuiltIn;
    EditorChoices defaults;   // the installation's settings.xml, else the built-in values
    SettingsRead opened;      // what the dialog starts with
    std::string base;         // the document Save starts from ("" for a new one)
    // The user's file exists but cannot be read: the dialog says so, and
    // Save asks first and keeps the old bytes in `userPath`.bak.
    bool userUnreadable = false;
    std::string oldBytes;     // that file as it was, for the .bak
    bool oldBytesWhole = false;  // false: it could not be read whole, so it is moved to the .bak instead
    std::string warning;      // one line for the dialog, empty when all is well
};

// Reads at most a settings file's limit of bytes; false (with the reason) when
// the file cannot be opened, read or is larger. `exists` tells a missing file.
bool ReadSettingsFile(const std::string& path, std::string* text, bool* exists, std::string* problem);

SettingsSession OpenSession(const std::string& userPath, const std::string& systemPath);

// Writes the choices to the user's file through System::ReplaceFile (all or
// nothing); for an unreadable file, its old bytes go to `userPath`.bak first.
// False, with the reason, when nothing could be written.
bool SaveSession(System& system, const SettingsSession& session, const EditorChoices& choices, std::string* error);

// The screensaver's options that show these choices without writing any file:
// a run in turn shows the scene it would come to next. windowId 0: full screen.
std::vector<std::string> PreviewArguments(const EditorChoices& choices, std::int32_t last, std::uint64_t windowId);
