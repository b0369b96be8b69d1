#pragma once
// settings.xml: the video mode, the scene (fixed or rotating, with the scene
// shown last written back) and the options. Every value keeps what it held
// when the file, the element or the number is missing.
#include <cstdint>
#include <string>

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

// Reads the file into the settings, advances the rotation and writes the file
// back (only when it loaded). The scene number comes out in the program's own
// numbering (1 graveyard, 2 crypt, 3 witch's house).
void ReadSettingsFile(const std::string& path, SaverSettings& settings);
