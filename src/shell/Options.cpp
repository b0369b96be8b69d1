#include "shell/Options.h"

#include "scenes/SceneTable.h"

#include <cstdint>

#ifndef HOLLOWMERE_VERSION
#error "HOLLOWMERE_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

// Digits only: no sign, no blanks, no trailing letters. False past the limit,
// checked digit by digit so a long run cannot overflow.
bool ParseDecimal(const std::string& text, std::uint64_t limit, std::uint64_t* value) {
    // Without this an empty text would skip the loop and count as 0, so "--bats=" would pass.
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // The result is at most the limit before each step, so it never grows past limit * 10 + 9,
        // far inside 64 bits for the limits used here. With limit 100, "1000" goes 1, 10, 100 and
        // is refused at 1000. Leading zeros are accepted: "007" is 7.
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
        if (result > limit) return false;
    }
    *value = result;
    return true;
}

// Works like ParseDecimal in base 16, with letters in either case. The caller has to cut off the
// "0x" first, since an 'x' is refused here like any other stray character.
bool ParseHex(const std::string& text, std::uint64_t limit, std::uint64_t* value) {
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (char c : text) {
        std::uint64_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint64_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint64_t>(c - 'A' + 10);
        else return false;
        // "1F" goes 1, then 1 * 16 + 15 = 31.
        result = result * 16 + digit;
        if (result > limit) return false;
    }
    *value = result;
    return true;
}

// One side of a display mode, from 1 to 16384. The upper limit also guarantees that the cast to 32
// bits keeps the value.
bool ParseSize(const std::string& text, std::int32_t* value) {
    std::uint64_t number = 0;
    if (!ParseDecimal(text, 16384, &number) || number < 1) return false;
    *value = static_cast<std::int32_t>(number);
    return true;
}

// WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH.
bool ParseMode(const std::string& text, SettingsOverrides* overrides) {
    const std::size_t first = text.find('x');
    if (first == std::string::npos) return false;
    // Only a lower-case 'x' separates. A third one is not looked for: it stays in the depth text,
    // which then matches neither "16" nor "32".
    const std::size_t second = text.find('x', first + 1);
    std::int32_t width = 0, height = 0;
    if (!ParseSize(text.substr(0, first), &width)) return false;
    // In "800x600x32" the separators are at 3 and 7, so the height is the 7 - 3 - 1 = 3 characters
    // from position 4, "600".
    const std::string heightText =
        second == std::string::npos ? text.substr(first + 1) : text.substr(first + 1, second - first - 1);
    if (!ParseSize(heightText, &height)) return false;
    std::optional<std::int32_t> depth;
    if (second != std::string::npos) {
        const std::string depthText = text.substr(second + 1);
        // Compared as text, so "032" is refused although a size may have leading zeros.
        if (depthText != "16" && depthText != "32") return false;
        depth = depthText == "16" ? 16 : 32;
    }
    // Written only after every part has been checked, so a bad depth does not leave a width and
    // height behind.
    overrides->width = width;
    overrides->height = height;
    // Without a depth the file's own stays in force.
    overrides->colorDepth = depth;
    return true;
}

bool ParseScene(const std::string& text, std::int32_t* fileNumber) {
    if (text == "rotate") {
        *fileNumber = 0;
        return true;
    }
    const SceneRow* row = FindSceneByOption(text.c_str());
    if (row != nullptr) *fileNumber = row->fileNumber;
    return row != nullptr;
}

// What a value option does with its value; an empty result means it was taken.
std::string ApplyValue(const std::string& name, const std::string& value, LaunchOptions& options) {
    const std::string quoted = "'" + value + "'";
    if (name == "--window-id") {
        std::uint64_t id = 0;
        if (!ParseWindowId(value, &id)) return "--window-id wants an X window id (decimal or 0x hex), not " + quoted;
        options.windowId = id;
    } else if (name == "--scene") {
        std::int32_t fileNumber = 0;
        if (!ParseScene(value, &fileNumber))
            return "--scene wants rotate, " + SceneOptionList() + ", not " + quoted;
        options.overrides.sceneFileNumber = fileNumber;
    } else if (name == "--bats") {
        std::uint64_t bats = 0;
        if (!ParseDecimal(value, 100, &bats)) return "--bats wants a whole number from 0 to 100, not " + quoted;
        options.overrides.bats = static_cast<std::int32_t>(bats);
    } else if (name == "--fps") {
        std::uint64_t fps = 0;
        if (!ParseDecimal(value, 1000, &fps)) return "--fps wants a whole number from 0 to 1000, not " + quoted;
        options.overrides.fps = static_cast<std::int32_t>(fps);
    } else if (name == "--mode") {
        SettingsOverrides mode;
        if (!ParseMode(value, &mode))
            return "--mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, depth 16 or 32), not " + quoted;
        options.overrides.width = mode.width;
        options.overrides.height = mode.height;
        options.overrides.colorDepth = mode.colorDepth;
    }
    return std::string();
}

bool IsValueOption(const std::string& name) {
    return name == "--window-id" || name == "--scene" || name == "--bats" || name == "--fps" ||
           name == "--mode";
}

// A flag: true when it is one, and then it has been applied.
bool ApplyFlag(const std::string& name, LaunchOptions& options) {
    SettingsOverrides& o = options.overrides;
    if (name == "--root") options.root = true;
    else if (name == "--help") options.help = true;
    else if (name == "--list-scenes") options.listScenes = true;
    else if (name == "--version") options.version = true;
    else if (name == "--clouds") o.clouds = 1;
    else if (name == "--no-clouds") o.clouds = 0;
    else if (name == "--rain") o.rain = 1;
    else if (name == "--no-rain") o.rain = 0;
    else if (name == "--fill") o.fill = 1;
    else if (name == "--no-fill") o.fill = 0;
    else if (name == "--sound") o.sound = 1;
    else if (name == "--no-sound") o.sound = 0;
    else return false;
    return true;
}

}  // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    // The first problem ends the reading: it is the one reported.
    for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        // A single dash is not enough: "-p" goes to rest, while a bare "--" goes on and ends as an
        // unknown option.
        if (argument.compare(0, 2, "--") != 0) {
            options.rest.push_back(argument);
            continue;
        }
        // Set before the name is checked, so an unknown option counts too. CSaverShell::Init uses
        // it to decide which text the switch parser gets.
        options.anyLong = true;

        const std::size_t equals = argument.find('=');
        // Without an '=' the position is npos and substr takes the whole argument.
        const std::string name = argument.substr(0, equals);
        if (IsValueOption(name)) {
            std::string value;
            if (equals != std::string::npos) {
                // Later '=' signs belong to the value. An empty value is passed on as it is, and
                // each of the value parsers refuses it.
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is the value whatever it looks like, so "--bats --rain"
                // complains about '--rain'. Advancing i keeps the loop from reading it again as an
                // option.
                value = arguments[++i];
            } else {
                options.error = name + " wants a value";
                break;
            }
            options.error = ApplyValue(name, value, options);
        } else if (equals == std::string::npos && ApplyFlag(name, options)) {
            // taken
        } else {
            // The probe is thrown away: it tells whether the name is a flag without applying it to
            // the real options. "--root=1" is thus told that --root takes no value, while
            // "--foo=1" is an unknown option.
            LaunchOptions probe;
            if (equals != std::string::npos && ApplyFlag(name, probe)) {
                options.error = name + " takes no value, not '" + argument.substr(equals + 1) + "'";
            } else {
                options.error = "unknown option '" + name + "'";
            }
        }
    }
    return options;
}

bool ParseWindowId(const std::string& text, std::uint64_t* id) {
    std::uint64_t value = 0;
    // More than two characters are required, so "0x" alone goes to ParseDecimal and fails at the
    // 'x'. "0x1A" gives 26; a leading 0 without an x stays decimal, so "010" is 10.
    const bool parsed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')
                            ? ParseHex(text.substr(2), 0xFFFFFFFFu, &value)
                            : ParseDecimal(text, 0xFFFFFFFFu, &value);
    if (!parsed || value == 0) return false;
    *id = value;
    return true;
}

std::string UsageText() {
    return "usage: hollowmere [OPTION...] [SWITCH]\n"
           "  /s                  run full screen (also with no switch at all)\n"
           "  /p ID               paint the preview into the window ID\n"
           "  /c                  start the settings editor\n"
           "  /a                  nothing (the password is the screen locker's business)\n"
           "  /t                  nothing\n"
           "  /m                  nothing\n"
           "  --root              draw into $XSCREENSAVER_WINDOW, or into the root window\n"
           "  --window-id ID      draw into the X window ID (decimal or 0x hex)\n"
           "  --scene NAME        rotate, " + SceneOptionList() + ", for this run\n"
           "  --clouds            draw the clouds, for this run\n"
           "  --no-clouds         no clouds, for this run\n"
           "  --rain              draw the rain, for this run\n"
           "  --no-rain           no rain, for this run\n"
           "  --sound             play the sounds, for this run\n"
           "  --no-sound          silence, for this run\n"
           "  --bats N            N bats, 0 to 100, for this run\n"
           "  --fps N             at most N frames a second, 0 to 1000 (0: no cap), for this run\n"
           "  --mode WxH[xD]      display mode: width and height 1 to 16384, depth 16 or 32, for this run\n"
           "  --fill              the screen's shape, more of the scene at the sides, for this run (the default)\n"
           "  --no-fill           the mode's own shape, bars where the screen's differs, for this run\n"
           "  --list-scenes       show the scenes: --scene's name, archive folder, name\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

std::string SceneListText() {
    std::string text;
    for (const SceneRow& row : SceneRows())
        text += std::string(row.option) + "\t" + row.folder + "\t" + row.readable + "\n";
    return text;
}

// The pieces are joined at compile time, so HOLLOWMERE_VERSION must be defined as a quoted string
// literal.
const char* VersionText() { return "hollowmere " HOLLOWMERE_VERSION "\n"; }
