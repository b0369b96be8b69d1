#include "SettingsModel.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "scenes/Settings.h"

namespace {

constexpr std::int32_t kMaxSize = 16384;

bool HasMark(const std::string& text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0; }

// Parses a text the screensaver's reader accepted (so within its limits).
bool ParseAccepted(const std::string& text, TiXmlDocument& document) {
    std::string lines = SettingsParserText(text);
    // The four added zero bytes give the parser room after the text, so a look a few bytes ahead
    // stays inside the string.
    lines.append(4, '\0');
    document.Parse(lines.c_str());
    return !document.Error();
}

// Depths 24 and 32 count as one: a listed 1024x768x24 matches a wanted 1024x768x32. Both sides of
// a comparison must have gone through here, as operator== itself knows nothing of it.
VideoMode Normalised(VideoMode mode) {
    if (mode.colorDepth == 24) mode.colorDepth = 32;
    return mode;
}

bool Usable(const VideoMode& mode) {
    return mode.width >= 1 && mode.width <= kMaxSize && mode.height >= 1 && mode.height <= kMaxSize &&
           (mode.colorDepth == 16 || mode.colorDepth == 32);
}

VideoMode ModeOf(const TiXmlElement* element) {
    // Zeros are a size and depth that Usable refuses, so they can't pass for a real mode.
    VideoMode mode{0, 0, 0};
    QuerySettingsInt(element, "width", &mode.width);
    QuerySettingsInt(element, "height", &mode.height);
    QuerySettingsInt(element, "colordepth", &mode.colorDepth);
    return Normalised(mode);
}

TiXmlElement* ChildOrNew(TiXmlNode* parent, const char* name) {
    TiXmlElement* child = parent->FirstChildElement(name);
    if (child != nullptr) return child;
    // LinkEndChild takes over the new element, so the document frees it; the pointer returned is
    // valid as long as its parent keeps the child.
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void SetValue(TiXmlElement* parent, const char* name, std::int32_t value) {
    ChildOrNew(parent, name)->SetAttribute("value", value);
}

// The index of the list's mode with this size and depth, appending one when
// there is none.
std::int32_t ModeIndex(TiXmlElement* videoMode, const VideoMode& wanted) {
    // Counts unusable modes too, since the file's value attribute is a position among the mode
    // elements as they stand. After a search without a match, index equals their number, which is
    // the place of the appended one: with three modes the new one is 3.
    std::int32_t index = 0;
    for (TiXmlElement* mode = videoMode->FirstChildElement("mode"); mode != nullptr;
         mode = mode->NextSiblingElement("mode"), ++index) {
        if (ModeOf(mode) == wanted) return index;
    }
    TiXmlElement added("mode");
    added.SetAttribute("width", wanted.width);
    added.SetAttribute("height", wanted.height);
    added.SetAttribute("colordepth", wanted.colorDepth);
    // After the last mode, so comments and other elements keep their places.
    TiXmlElement* lastMode = nullptr;
    for (TiXmlElement* mode = videoMode->FirstChildElement("mode"); mode != nullptr;
         mode = mode->NextSiblingElement("mode"))
        lastMode = mode;
    if (lastMode != nullptr) videoMode->InsertAfterChild(lastMode, added);
    else videoMode->InsertEndChild(added);
    return index;
}

std::string Printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return std::string(printer.CStr(), printer.Size());
}

}  // namespace

bool operator==(const VideoMode& a, const VideoMode& b) {
    return a.width == b.width && a.height == b.height && a.colorDepth == b.colorDepth;
}

bool operator==(const EditorChoices& a, const EditorChoices& b) {
    return a.scene == b.scene && a.mode == b.mode && a.clouds == b.clouds && a.rain == b.rain && a.sound == b.sound &&
           a.bats == b.bats && a.fps == b.fps && a.fill == b.fill;
}

EditorChoices Clamped(const EditorChoices& choices, const EditorChoices& fallback) {
    EditorChoices out = choices;
    if (out.scene < kSceneRotate || out.scene > LastFileNumber()) out.scene = fallback.scene;
    out.mode = Normalised(out.mode);
    if (out.mode.colorDepth != 16 && out.mode.colorDepth != 32) out.mode = fallback.mode;
    out.mode.width = std::clamp(out.mode.width, 1, kMaxSize);
    out.mode.height = std::clamp(out.mode.height, 1, kMaxSize);
    out.bats = std::clamp(out.bats, 0, kMaxBats);
    out.fps = std::clamp(out.fps, 0, kMaxFps);
    return out;
}

SettingsRead ReadChoices(const std::string& text, const EditorChoices& fallback) {
    SettingsRead result;
    result.choices = fallback;
    SaverSettings values;
    values.width = fallback.mode.width;
    values.height = fallback.mode.height;
    values.colorDepth = fallback.mode.colorDepth;
    values.sceneIndex = SceneFromFileNumber(fallback.scene);
    values.optClouds = fallback.clouds ? 1 : 0;
    values.optRain = fallback.rain ? 1 : 0;
    values.optSound = fallback.sound ? 1 : 0;
    values.optBats = fallback.bats;
    values.optFps = fallback.fps;
    values.optFill = fallback.fill ? 1 : 0;
    // The screensaver's own reader decides what is read and what each value
    // is; only the scene's number (which it turns into the next in turn) and
    // the mode list are looked up here.
    const SettingsText read = ReadSettingsText(text, SettingsOverrides(), values);
    TiXmlDocument document;
    if (!read.read || !ParseAccepted(text, document)) {
        result.problem = read.problem.empty() ? "not a settings file" : read.problem;
        return result;
    }
    result.read = true;
    result.choices.mode = Normalised({values.width, values.height, values.colorDepth});
    if (!Usable(result.choices.mode)) result.choices.mode = fallback.mode;
    result.choices.clouds = values.optClouds != 0;
    result.choices.rain = values.optRain != 0;
    result.choices.sound = values.optSound != 0;
    result.choices.bats = values.optBats;
    result.choices.fps = values.optFps;
    result.choices.fill = values.optFill != 0;

    TiXmlElement* root = document.FirstChildElement("duskmoore");
    TiXmlElement* scene = root != nullptr ? root->FirstChildElement("scene") : nullptr;
    TiXmlElement* index = scene != nullptr ? scene->FirstChildElement("index") : nullptr;
    std::int32_t number = 0;
    if (QuerySettingsInt(index, "value", &number) && number >= kSceneRotate && number <= LastFileNumber())
        result.choices.scene = number;
    std::int32_t last = 0;
    if (QuerySettingsInt(index, "last", &last) && last >= 1 && last <= LastFileNumber()) result.last = last;

    TiXmlElement* videoMode = root != nullptr ? root->FirstChildElement("videomode") : nullptr;
    for (TiXmlElement* mode = videoMode != nullptr ? videoMode->FirstChildElement("mode") : nullptr; mode != nullptr;
         mode = mode->NextSiblingElement("mode")) {
        const VideoMode listed = ModeOf(mode);
        if (Usable(listed)) result.modes.push_back(listed);
    }
    return result;
}

std::string WriteChoices(const std::string& base, const EditorChoices& choices, const EditorChoices& fallback,
                         std::string* problem) {
    const EditorChoices wanted = Clamped(choices, fallback);
    TiXmlDocument document;
    if (!base.empty() && !ParseAccepted(base, document)) {
        *problem = "the file to start from does not read";
        return std::string();
    }
    if (document.FirstChild() == nullptr) document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = ChildOrNew(&document, "duskmoore");

    TiXmlElement* videoMode = ChildOrNew(root, "videomode");
    std::int32_t current = -1;
    bool keep = false;
    if (QuerySettingsInt(videoMode, "value", &current) && current >= 0) {
        // The mode already chosen stays as it is written (a depth of 24 included).
        TiXmlElement* mode = videoMode->FirstChildElement("mode");
        for (std::int32_t i = 0; mode != nullptr && i < current; ++i) mode = mode->NextSiblingElement("mode");
        keep = mode != nullptr && ModeOf(mode) == wanted.mode;
    }
    if (!keep) videoMode->SetAttribute("value", ModeIndex(videoMode, wanted.mode));

    TiXmlElement* scene = ChildOrNew(root, "scene");
    SetValue(scene, "index", wanted.scene);
    SetValue(scene, "clouds", wanted.clouds ? 1 : 0);
    SetValue(scene, "sound", wanted.sound ? 1 : 0);
    SetValue(scene, "rain", wanted.rain ? 1 : 0);
    SetValue(scene, "bats", wanted.bats);
    SetValue(scene, "fps", wanted.fps);
    SetValue(scene, "fill", wanted.fill ? 1 : 0);

    // The library's file writer keeps a byte-order mark; so does this.
    const std::string text = (HasMark(base) ? "\xEF\xBB\xBF" : "") + Printed(document);
    // What is written must read back as what was chosen, or it is not written.
    const SettingsRead back = ReadChoices(text, fallback);
    if (!back.read) {
        *problem = "the written file would not read back: " + back.problem;
        return std::string();
    }
    if (back.choices != wanted) {
        *problem = "the written file would read back otherwise";
        return std::string();
    }
    return text;
}

bool ReadSettingsFile(const std::string& path, std::string* text, bool* exists, std::string* problem) {
    // Cleared so that an old error is not taken for this open's. A file that can't be opened for a
    // reason other than being absent, such as missing permission, still counts as existing, which
    // makes OpenSession mark it unreadable.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    *exists = in.is_open() || (errno != ENOENT && errno != ENOTDIR);
    if (!in) {
        *problem = errno != 0 ? std::strerror(errno) : "can't open the file";
        return false;
    }
    // Asks for one byte more than the limit: getting it proves the file is too large, without
    // reading the rest. A shorter file ends the read early, which does not set bad(), and gcount
    // gives its true length.
    text->assign(kMaxSettingsBytes + 1, '\0');
    in.read(text->data(), static_cast<std::streamsize>(text->size()));
    if (in.bad()) {
        *problem = "can't read the file";
        return false;
    }
    text->resize(static_cast<std::size_t>(in.gcount()));
    if (text->size() > kMaxSettingsBytes) {
        *problem = "larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
        return false;
    }
    return true;
}

SettingsSession OpenSession(const std::string& userPath, const std::string& systemPath) {
    SettingsSession session;
    session.userPath = userPath;
    const EditorChoices builtIn = Clamped(EditorChoices(), EditorChoices());

    std::string systemText, problem;
    bool exists = false;
    SettingsRead installed;
    if (!systemPath.empty() && ReadSettingsFile(systemPath, &systemText, &exists, &problem))
        installed = ReadChoices(systemText, builtIn);
    session.defaults = installed.read ? Clamped(installed.choices, builtIn) : builtIn;

    std::string userText;
    bool userExists = false;
    if (!userPath.empty() && ReadSettingsFile(userPath, &userText, &userExists, &problem)) {
        const SettingsRead own = ReadChoices(userText, session.defaults);
        if (own.read) {
            session.source = SettingsSession::Source::User;
            session.opened = own;
            session.opened.choices = Clamped(own.choices, session.defaults);
            session.base = userText;
            return session;
        }
        problem = own.problem;
        // The file was read in full but its content was refused, so the backup can be written from
        // these bytes. A file that failed in ReadSettingsFile leaves this unset and is moved
        // instead.
        session.oldBytesWhole = true;
    }
    if (userExists) {
        // A file the user may mean to mend by hand is not written over unasked.
        session.userUnreadable = true;
        if (session.oldBytesWhole) session.oldBytes = userText;
        session.warning = "Your settings file " + userPath + " can't be read (" + problem +
                          "). The dialog shows the defaults; saving replaces the file and keeps the old one as " +
                          userPath + ".bak.";
    }
    if (installed.read) {
        session.source = SettingsSession::Source::System;
        session.opened = installed;
        session.base = systemText;
    } else {
        session.source = SettingsSession::Source::BuiltIn;
        session.opened = SettingsRead();
        session.opened.read = true;
    }
    // The modes and the last scene still come from the installation's file when it was read; just
    // the choices are replaced by their clamped form.
    session.opened.choices = session.defaults;
    return session;
}

bool SaveSession(System& system, const SettingsSession& session, const EditorChoices& choices, std::string* error) {
    if (session.userPath.empty()) {
        *error = "there is no settings folder: neither XDG_CONFIG_HOME nor HOME names one";
        return false;
    }
    // The new text is made and checked before the old file is touched, so a failure here leaves
    // the disk as it was.
    const std::string text = WriteChoices(session.base, choices, session.defaults, error);
    if (text.empty()) return false;
    const std::string backup = session.userPath + ".bak";
    bool moved = false;
    if (session.userUnreadable && session.oldBytesWhole) {
        std::string reason;
        // The old bytes go to the backup before the new text is written, so a failed backup ends
        // the save with the user's file still in place.
        if (!system.ReplaceFile(backup, session.oldBytes, &reason)) {
            *error = "can't keep the old file as " + backup + ": " + reason;
            return false;
        }
    } else if (session.userUnreadable) {
        // Bytes that were never read whole are kept by moving the file itself.
        if (std::rename(session.userPath.c_str(), backup.c_str()) != 0) {
            *error = "can't keep the old file as " + backup + ": " + std::strerror(errno);
            return false;
        }
        moved = true;
    }
    std::string reason;
    if (!system.ReplaceFile(session.userPath, text, &reason)) {
        // The rename took the user's file away, so after a failed write this tries to move it back
        // under its own name.
        if (moved) std::rename(backup.c_str(), session.userPath.c_str());
        *error = "can't write " + session.userPath + ": " + reason;
        return false;
    }
    return true;
}

std::vector<std::string> PreviewArguments(const EditorChoices& choices, std::int32_t last, std::uint64_t windowId) {
    const EditorChoices shown = Clamped(choices, EditorChoices());
    std::vector<std::string> arguments;
    if (windowId != 0) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(windowId));
        arguments = {"--window-id", id};
    }
    // "rotate" would move the turn on in the user's file with every restart.
    const std::int32_t scene = shown.scene == kSceneRotate ? NextInTurn(last) : shown.scene;
    arguments.insert(arguments.end(),
                     {"--scene", FindSceneByFileNumber(scene)->option, shown.clouds ? "--clouds" : "--no-clouds",
                      shown.rain ? "--rain" : "--no-rain", shown.sound ? "--sound" : "--no-sound",
                      shown.fill ? "--fill" : "--no-fill", "--bats",
                      std::to_string(shown.bats), "--fps", std::to_string(shown.fps), "--mode",
                      std::to_string(shown.mode.width) + "x" + std::to_string(shown.mode.height) + "x" +
                          std::to_string(shown.mode.colorDepth)});
    return arguments;
}
