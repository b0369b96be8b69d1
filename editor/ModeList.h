#pragma once
// The video modes the dialog offers: common sizes, the desktop's own, the
// ones the settings file lists and the one it has chosen, each at 32 and 16
// bits.
#include <string>
#include <vector>

#include "SettingsModel.h"

struct ModeEntry {
    VideoMode mode;
    bool desktop = false;  // the desktop's own size
};

// Sorted by width, then height, 32 bits before 16; every mode once. A
// desktop size of 0 x 0 (unknown) marks nothing.
std::vector<ModeEntry> ModeChoices(const std::vector<VideoMode>& listed, const VideoMode& chosen, int desktopWidth,
                                   int desktopHeight);

// "1024 × 768, 32 bits", with " — this desktop" for the desktop's size.
std::string ModeLabel(const ModeEntry& entry);
