#include "scenes/Settings.h"

#include <tinyxml.h>

#include <cstdio>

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

// The library writes straight over the file; a crash half way would leave the
// user with a broken settings file. Writing a sibling and renaming it over the
// original replaces the file whole or not at all.
void SaveAtomically(TiXmlDocument& document, const std::string& path) {
    const std::string temporary = path + ".new";
    if (!document.SaveFile(temporary.c_str())) {
        std::remove(temporary.c_str());
        return;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

}  // namespace

void ReadSettingsFile(const std::string& path, SaverSettings& settings) {
    TiXmlDocument document;
    const bool loaded = document.LoadFile(path.c_str());
    TiXmlElement* root = loaded ? document.FirstChildElement("duskmoore") : nullptr;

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
    if (settings.sceneIndex == 0) {
        ReadInt(index, "last", settings.sceneIndex);
        const std::int64_t next = static_cast<std::int64_t>(settings.sceneIndex) + 1;
        settings.sceneIndex = (next > 3 || next < 1) ? 1 : static_cast<std::int32_t>(next);
        if (index != nullptr) index->SetAttribute("last", settings.sceneIndex);
    }
    ReadInt(Child(scene, "clouds"), "value", settings.optClouds);
    ReadInt(Child(scene, "sound"), "value", settings.optSound);
    ReadInt(Child(scene, "rain"), "value", settings.optRain);
    ReadInt(Child(scene, "bats"), "value", settings.optBats);

    if (loaded) SaveAtomically(document, path);

    if (settings.sceneIndex == 1) settings.sceneIndex = 2;
    else if (settings.sceneIndex == 2) settings.sceneIndex = 1;
}
