#include "scenes/Settings.h"

#include <tinyxml.h>

namespace {

TiXmlElement* Child(TiXmlNode* parent, const char* name) {
    return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
}

void ReadInt(TiXmlElement* element, const char* attribute, std::int32_t& target) {
    if (element == nullptr) return;
    int value = 0;
    // QueryIntAttribute scans like "%d": leading blanks, a sign, digits, and
    // ignores what follows; text that does not start with a number is refused.
    if (element->QueryIntAttribute(attribute, &value) == TIXML_SUCCESS) target = value;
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
    bool haveIndex = false;
    if (videoMode != nullptr) {
        int value = 0;
        if (videoMode->QueryIntAttribute("value", &value) == TIXML_SUCCESS) {
            modeIndex = value;
            haveIndex = true;
        }
    }
    if (haveIndex && modeIndex >= 0) {
        TiXmlElement* mode = Child(videoMode, "mode");
        for (std::int32_t i = 0; mode != nullptr && i < modeIndex; ++i) mode = mode->NextSiblingElement("mode");
        ReadInt(mode, "width", settings.width);
        ReadInt(mode, "height", settings.height);
        ReadInt(mode, "colordepth", settings.colorDepth);
    }

    TiXmlElement* scene = Child(root, "scene");
    TiXmlElement* index = Child(scene, "index");
    ReadInt(index, "value", settings.sceneIndex);
    // --scene rotate on a file with a fixed scene rotates too, and so moves "last" on.
    Override(overrides.sceneFileNumber, settings.sceneIndex);
    bool changed = false;
    if (settings.sceneIndex == 0) {
        ReadInt(index, "last", settings.sceneIndex);
        const std::int64_t next = static_cast<std::int64_t>(settings.sceneIndex) + 1;
        settings.sceneIndex = (next > 3 || next < 1) ? 1 : static_cast<std::int32_t>(next);
        if (index != nullptr) {
            const char* before = index->Attribute("last");
            const std::string written = std::to_string(settings.sceneIndex);
            changed = before == nullptr || written != before;
            index->SetAttribute("last", settings.sceneIndex);
        }
    }
    ReadInt(Child(scene, "clouds"), "value", settings.optClouds);
    ReadInt(Child(scene, "sound"), "value", settings.optSound);
    ReadInt(Child(scene, "rain"), "value", settings.optRain);
    ReadInt(Child(scene, "bats"), "value", settings.optBats);
    return changed;
}

std::string Printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return std::string(printer.CStr(), printer.Size());
}

// The variable's folder without its trailing '/' (so "/" gives ""); false
// when it is unset, empty or relative.
bool AbsoluteFolder(System& system, const char* variable, std::string* folder) {
    if (!system.GetEnvironment(variable, folder) || folder->empty() || (*folder)[0] != '/') return false;
    while (!folder->empty() && folder->back() == '/') folder->pop_back();
    return true;
}

}  // namespace

std::string UserSettingsPath(System& system) {
    std::string folder;
    if (AbsoluteFolder(system, "XDG_CONFIG_HOME", &folder)) return folder + "/hollowmere/settings.xml";
    if (AbsoluteFolder(system, "HOME", &folder)) return folder + "/.config/hollowmere/settings.xml";
    return std::string();
}

void LoadSettings(System& system, const std::string& userPath, const std::string& systemPath,
                  const SettingsOverrides& overrides, SaverSettings& settings, std::vector<std::string>* log) {
    TiXmlDocument document;
    bool loaded = false;
    if (!userPath.empty() && system.FileExists(userPath)) {
        loaded = document.LoadFile(userPath.c_str());
        if (!loaded) {
            // Writing the rotation would replace what the user may still mean
            // to fix by hand; the run makes do without the file instead.
            if (log != nullptr) {
                log->push_back("WARNING: can't read settings " + userPath + ": " + document.ErrorDesc() +
                               " (line " + std::to_string(document.ErrorRow()) +
                               "); using the built-in settings and leaving the file as it is");
            }
            document.Clear();
        }
    } else if (!systemPath.empty()) {
        loaded = document.LoadFile(systemPath.c_str());
        // A broken system-wide file simply leaves the defaults, as it always has.
        if (!loaded) document.Clear();
    }

    const bool changed = ApplyDocument(document, overrides, settings);
    Override(overrides.clouds, settings.optClouds);
    Override(overrides.sound, settings.optSound);
    Override(overrides.rain, settings.optRain);
    Override(overrides.bats, settings.optBats);
    Override(overrides.width, settings.width);
    Override(overrides.height, settings.height);
    Override(overrides.colorDepth, settings.colorDepth);

    // Rewriting an unchanged file would only churn the user's file (and its
    // time stamp); a fixed scene is read and left alone.
    if (loaded && changed && !userPath.empty()) {
        std::string reason;
        if (!system.ReplaceFile(userPath, Printed(document), &reason) && log != nullptr)
            log->push_back("WARNING: can't write settings " + userPath + ": " + reason);
    }

    if (settings.sceneIndex == 1) settings.sceneIndex = 2;
    else if (settings.sceneIndex == 2) settings.sceneIndex = 1;
}
