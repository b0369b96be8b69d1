#pragma once
// Where the witch's room has its set pieces, its dark corners and its
// pumpkins, in layout pixels: the scene draws here, its tests read it.
#include "scenes/CanvasMap.h"

namespace witchlayout {

struct Point {
    float x, y;
};

// The pairs of eyes that glow in dark corners, each eye 40 x 30.
constexpr Point kEyePairs[4][2] = {
    {{102, 710}, {128, 708}},
    {{277, 569}, {290, 569}},
    {{506, 558}, {519, 558}},
    {{401, 205}, {416, 204}},
};
constexpr float kEyeHalfWidth = 20, kEyeHalfHeight = 15;

// The light inside each pumpkin, in strip order: bottom-left, top-left,
// bottom-right, top-right. The pumpkins are painted slightly askew, so the
// quads are not rectangles.
constexpr Point kPumpkinLights[3][4] = {
    {{158, 617}, {158, 554}, {221, 617}, {221, 554}},
    {{835, 546}, {835, 499}, {884, 544}, {884, 497}},
    {{758, 347}, {758, 300}, {807, 345}, {807, 298}},
};
// The pumpkins that flash with the thunder.
constexpr LayoutRect kPumpkinFlashes[3] = {
    {158, 554, 221, 617},
    {757, 300, 806, 346},
    {834, 500, 883, 546},
};

// The witch's head and the pivot it sways about.
constexpr LayoutRect kHead{470, 341, 598, 469};
constexpr Point kHeadPivot{564, 448};
// The cage and the hook it swings from.
constexpr LayoutRect kCage{281, 246, 345, 342};
constexpr Point kCageHook{306, 246};
constexpr LayoutRect kFireplace{337, 512, 492, 576};
constexpr LayoutRect kSteam{376, 390, 459, 472};
// The room's light: its place at rest and its size.
constexpr Point kRoomLight{205, 222};
constexpr float kRoomLightWidth = 567, kRoomLightHeight = 421;
// The clouds seen through the window: the band's bottom.
constexpr float kCloudsBottom = 512;

}  // namespace witchlayout
