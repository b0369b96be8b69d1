#include "scenes/Settings.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "scenes/XmlDepth.h"

// Saturating rather than wrapping: 99999999999 bats are many bats, not
// 1215752191.
bool QuerySettingsInt(const TiXmlElement* element, const char* attribute, std::int32_t* value) {
    const char* text = element != nullptr ? element->Attribute(attribute) : nullptr;
    if (text == nullptr) return false;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        magnitude = std::min(limit, magnitude * 10 + (*text - '0'));
    *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::string SettingsParserText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

namespace {

TiXmlElement* Child(TiXmlNode* parent, const char* name) {
    return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
}

void ReadInt(TiXmlElement* element, const char* attribute, std::int32_t& target) {
    std::int32_t value = 0;
    if (QuerySettingsInt(element, attribute, &value)) target = value;
}

void Override(const std::optional<std::int32_t>& value, std::int32_t& target) {
    if (value) target = *value;
}

// Reads the document's values into the settings (an empty document keeps
// every default). True when the rotation
// changed the document, which is then worth writing.
bool ApplyDocument(TiXmlDocument& document, const SettingsOverrides& overrides, SaverSettings& settings) {
    TiXmlElement* root = document.FirstChildElement("duskmoore");

    TiXmlElement* videoMode = Child(root, "videomode");
    std::int32_t modeIndex = -1;
    if (QuerySettingsInt(videoMode, "value", &modeIndex) && modeIndex >= 0) {
        TiXmlElement* mode = Child(videoMode, "mode");
        for (std::int32_t i = 0; mode != nullptr && i < modeIndex; ++i) mode = mode->NextSiblingElement("mode");
        ReadInt(mode, "width", settings.width);
        ReadInt(mode, "height", settings.height);
        ReadInt(mode, "colordepth", settings.colorDepth);
    }

    TiXmlElement* scene = Child(root, "scene");
    TiXmlElement* index = Child(scene, "index");
    // A scene number the program has no scene for would leave the screen
    // without a picture for the whole run; it keeps the default instead.
    // The file's numbers are resolved here and leave as a Scene.
    std::int32_t fileScene = FileNumberOf(settings.sceneIndex);
    std::int32_t readScene = 0;
    if (QuerySettingsInt(index, "value", &readScene) && readScene >= 0 && readScene <= LastFileNumber())
        fileScene = readScene;
    // --scene rotate on a file with a fixed scene rotates too, and so moves "last" on.
    Override(overrides.sceneFileNumber, fileScene);
    bool changed = false;
    if (fileScene == 0) {
        ReadInt(index, "last", fileScene);
        fileScene = NextInTurn(fileScene);
        if (index != nullptr) {
            const char* before = index->Attribute("last");
            const std::string written = std::to_string(fileScene);
            changed = before == nullptr || written != before;
            index->SetAttribute("last", fileScene);
        }
    }
    settings.sceneIndex = SceneFromFileNumber(fileScene);
    ReadInt(Child(scene, "clouds"), "value", settings.optClouds);
    ReadInt(Child(scene, "sound"), "value", settings.optSound);
    ReadInt(Child(scene, "rain"), "value", settings.optRain);
    ReadInt(Child(scene, "bats"), "value", settings.optBats);
    std::int32_t fps = 0;
    if (QuerySettingsInt(Child(scene, "fps"), "value", &fps) && fps >= 0) settings.optFps = std::min(fps, kMaxFps);
    ReadInt(Child(scene, "fill"), "value", settings.optFill);
    return changed;
}

bool SameValues(const SaverSettings& a, const SaverSettings& b) {
    return a.width == b.width && a.height == b.height && a.colorDepth == b.colorDepth && a.sceneIndex == b.sceneIndex &&
           a.optClouds == b.optClouds && a.optSound == b.optSound && a.optRain == b.optRain && a.optBats == b.optBats &&
           a.optFps == b.optFps && a.optFill == b.optFill;
}

std::string Printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return std::string(printer.CStr(), printer.Size());
}

// Parses the text unless it is over the limits; false with the reason.
bool ParseBounded(const std::string& text, TiXmlDocument& document, std::string* problem) {
    if (text.size() > kMaxSettingsBytes) {
        *problem = "larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
        return false;
    }
    std::string lines = SettingsParserText(text);
    // Spare zeros: the parser steps over a UTF-8 character's bytes without
    // looking, and a text may end in the middle of one.
    lines.append(4, '\0');
    const XmlShape shape = MeasureXml(lines.c_str(), kMaxSettingsDepth, kMaxSettingsAttributes);
    if (shape.depth > kMaxSettingsDepth) {
        *problem = "elements nested more than " + std::to_string(kMaxSettingsDepth) + " deep";
        return false;
    }
    if (shape.attributes > kMaxSettingsAttributes) {
        *problem = "more than " + std::to_string(kMaxSettingsAttributes) + " attributes on one element";
        return false;
    }
    document.Parse(lines.c_str());
    if (document.Error()) {
        *problem = std::string(document.ErrorDesc()) + " (line " + std::to_string(document.ErrorRow()) + ")";
        return false;
    }
    return true;
}

enum class FileRead { Read, CannotOpen, Refused };

// The whole file, unless it is larger than any settings file can be (a
// byte more than the limit is read to know); the reason when it is not read.
FileRead ReadBounded(const std::string& path, std::string* text, std::string* problem) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *problem = errno != 0 ? std::strerror(errno) : "can't open the file";
        return FileRead::CannotOpen;
    }
    text->assign(kMaxSettingsBytes + 1, '\0');
    in.read(text->data(), static_cast<std::streamsize>(text->size()));
    if (in.bad()) {
        *problem = "can't read the file";
        return FileRead::Refused;
    }
    text->resize(static_cast<std::size_t>(in.gcount()));
    if (text->size() > kMaxSettingsBytes) {
        *problem = "larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
        return FileRead::Refused;
    }
    return FileRead::Read;
}

// The variable's folder without its trailing '/' (so "/" gives ""); false
// when it is unset, empty or relative.
bool AbsoluteFolder(System& system, const char* variable, std::string* folder) {
    if (!system.GetEnvironment(variable, folder) || folder->empty() || (*folder)[0] != '/') return false;
    while (!folder->empty() && folder->back() == '/') folder->pop_back();
    return true;
}

}  // namespace

SettingsText ReadSettingsText(const std::string& text, const SettingsOverrides& overrides, SaverSettings& settings) {
    SettingsText result;
    const SaverSettings defaults = settings;
    TiXmlDocument document;
    result.read = ParseBounded(text, document, &result.problem);
    if (!result.read) document.Clear();

    const bool changed = ApplyDocument(document, overrides, settings);
    Override(overrides.clouds, settings.optClouds);
    Override(overrides.sound, settings.optSound);
    Override(overrides.rain, settings.optRain);
    Override(overrides.bats, settings.optBats);
    Override(overrides.fps, settings.optFps);
    Override(overrides.fill, settings.optFill);
    Override(overrides.width, settings.width);
    Override(overrides.height, settings.height);
    Override(overrides.colorDepth, settings.colorDepth);
    settings.optBats = std::clamp(settings.optBats, 0, kMaxBats);

    // Rewriting an unchanged file would only churn the user's file (and its
    // time stamp); a fixed scene is read and left alone.
    if (result.read && changed) {
        // The library's own file writer keeps a UTF-8 byte-order mark; without
        // it the text may be read in another encoding next time.
        const bool mark = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
        result.rewrite = (mark ? "\xEF\xBB\xBF" : "") + Printed(document);
        // What the writer makes is not always what its reader takes back: it
        // indents every level (a large file grows past the limit), and it
        // quotes a value that was read unquoted, where a byte that is no
        // UTF-8 then swallows the closing quote. A file the next run would
        // not read, or would read otherwise, is never written.
        TiXmlDocument check;
        std::string why;
        SaverSettings meant = defaults, back = defaults;
        if (ParseBounded(result.rewrite, check, &why)) {
            ApplyDocument(document, overrides, meant);
            ApplyDocument(check, overrides, back);
            if (!SameValues(meant, back)) why = "its values would change";
        }
        if (!why.empty()) {
            result.rewrite.clear();
            result.problem = "the rewritten file would not read back: " + why;
        }
    }

    return result;
}

std::string UserSettingsPath(System& system) {
    std::string folder;
    if (AbsoluteFolder(system, "XDG_CONFIG_HOME", &folder)) return folder + "/hollowmere/settings.xml";
    if (AbsoluteFolder(system, "HOME", &folder)) return folder + "/.config/hollowmere/settings.xml";
    return std::string();
}

void LoadSettings(System& system, const std::string& userPath, const std::string& systemPath,
                  const SettingsOverrides& overrides, SaverSettings& settings, std::vector<std::string>* log) {
    const auto warn = [log](const std::string& line) {
        if (log != nullptr) log->push_back("WARNING: " + line);
    };
    const bool fromUser = !userPath.empty() && system.FileExists(userPath);
    const std::string& path = fromUser ? userPath : systemPath;
    std::string text, problem;
    FileRead file = FileRead::CannotOpen;
    if (!path.empty()) file = ReadBounded(path, &text, &problem);

    const SettingsText result = ReadSettingsText(file == FileRead::Read ? text : std::string(), overrides, settings);
    if (file == FileRead::Read && !result.read) {
        file = FileRead::Refused;
        problem = result.problem;
    }
    // A system-wide file that is not there (or cannot be opened) simply
    // leaves the defaults, as it always has. The user's file is never
    // written over when it cannot be read: writing the rotation would replace
    // what the user may still mean to fix by hand.
    if (file == FileRead::Refused || (file == FileRead::CannotOpen && fromUser)) {
        warn("can't read settings " + path + ": " + problem + "; using the built-in settings" +
             (fromUser ? " and leaving the file as it is" : ""));
    }
    if (userPath.empty() || !result.read) return;
    if (!result.problem.empty()) {
        warn("can't write settings " + userPath + ": " + result.problem);
    } else if (!result.rewrite.empty()) {
        std::string reason;
        if (!system.ReplaceFile(userPath, result.rewrite, &reason))
            warn("can't write settings " + userPath + ": " + reason);
    }
}
