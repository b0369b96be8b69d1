#include "ModeList.h"

#include "framework/Application6.h"
#include "scenes/CanvasMap.h"

#include <algorithm>
#include <tuple>

namespace {
// What monitors of the last decades have shown; the list is for picking a
// back buffer, which is scaled to the screen whatever its size.
const VideoMode kCommonSizes[] = {{640, 480, 32},   {800, 600, 32},   {1024, 768, 32},  {1152, 864, 32},
                                  {1280, 720, 32},  {1280, 960, 32},  {1280, 1024, 32}, {1366, 768, 32},
                                  {1600, 900, 32},  {1600, 1200, 32}, {1920, 1080, 32}, {1920, 1200, 32},
                                  {2560, 1440, 32}, {3840, 2160, 32}};
}  // namespace

std::vector<ModeEntry> ModeChoices(const std::vector<VideoMode>& listed, const VideoMode& chosen, int desktopWidth,
                                   int desktopHeight) {
    std::vector<VideoMode> sizes(std::begin(kCommonSizes), std::end(kCommonSizes));
    sizes.insert(sizes.end(), listed.begin(), listed.end());
    sizes.push_back(chosen);
    // An unknown desktop size must not become a choice of its own.
    if (desktopWidth > 0 && desktopHeight > 0) sizes.push_back({desktopWidth, desktopHeight, 32});

    std::vector<ModeEntry> entries;
    for (const VideoMode& size : sizes) {
        // The incoming depth is ignored: a size given at 16 bits is offered at 32 as well.
        for (std::int32_t depth : {32, 16}) {
            ModeEntry entry;
            entry.mode = {size.width, size.height, depth};
            entry.desktop = size.width == desktopWidth && size.height == desktopHeight;
            entries.push_back(entry);
        }
    }
    // The negated depth puts 32 before 16, as -32 is less than -16.
    const auto key = [](const ModeEntry& e) { return std::make_tuple(e.mode.width, e.mode.height, -e.mode.colorDepth); };
    std::sort(entries.begin(), entries.end(), [&](const ModeEntry& a, const ModeEntry& b) { return key(a) < key(b); });
    // Only neighbours are compared, so the sort must come first. Repeats share their size and
    // therefore their desktop mark, so it doesn't matter which one stays.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const ModeEntry& a, const ModeEntry& b) { return a.mode == b.mode; }),
                  entries.end());
    return entries;
}

namespace {
// The picture's width for the mode on the desktop; the mode's own width when
// it does not fill or the desktop is unknown.
int PictureWidth(const VideoMode& mode, int desktopWidth, int desktopHeight, bool fill) {
    if (!fill) return mode.width;
    const int fitted = FittedWidth(mode.height, desktopWidth, desktopHeight, CanvasMap::WidestPicture(mode.height));
    return fitted > 0 ? fitted : mode.width;
}
}  // namespace

std::string ModeLabel(const ModeEntry& entry, int desktopWidth, int desktopHeight, bool fill) {
    const int drawn = PictureWidth(entry.mode, desktopWidth, desktopHeight, fill);
    if (drawn == entry.mode.width) return ModeLabel(entry);
    return std::to_string(entry.mode.width) + " \u00d7 " + std::to_string(entry.mode.height) + ", " +
           std::to_string(entry.mode.colorDepth) + " bits \u2014 drawn " + std::to_string(drawn) + " \u00d7 " +
           std::to_string(entry.mode.height) + " on this desktop";
}

float PictureAspect(const VideoMode& mode, int desktopWidth, int desktopHeight, bool fill) {
    if (mode.height <= 0) return 4.0f / 3.0f;
    return static_cast<float>(PictureWidth(mode, desktopWidth, desktopHeight, fill)) / static_cast<float>(mode.height);
}

std::string ModeLabel(const ModeEntry& entry) {
    std::string label = std::to_string(entry.mode.width) + " \u00d7 " + std::to_string(entry.mode.height) + ", " +
                        std::to_string(entry.mode.colorDepth) + " bits";
    if (entry.desktop) label += " \u2014 this desktop";
    return label;
}
