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
// The same, and where the picture fills a desktop of another shape what it
// draws there: "1024 × 768, 32 bits — drawn 1365 × 768 on this desktop".
std::string ModeLabel(const ModeEntry& entry, int desktopWidth, int desktopHeight, bool fill);

// The shape of the picture a mode gives on the desktop: the desktop's (up
// to the widest painted) when it fills, the mode's own otherwise or where
// the desktop's size is unknown. Width over height.
float PictureAspect(const VideoMode& mode, int desktopWidth, int desktopHeight, bool fill);
