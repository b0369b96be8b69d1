#pragma once
// Where the witch's room has its set pieces, its dark corners and its
// pumpkins, in layout pixels: the scene draws here, its tests read it.
#include "scenes/CanvasMap.h"

namespace witchlayout {

struct Point {
    float x, y;
};

// The pairs of eyes that glow in dark corners, each eye 40 x 30; the last
// two are in the wide room's sides, the open door's gap and the cellar
// hatch. A row past the 4:3 ones glows only where the picture shows it, and
// the rows stand in the order a widening picture comes to show them, so the
// rows shown are always the first few.
constexpr int kEyePairCount = 6, kEyePairsAt43 = 4;
constexpr Point kEyePairs[kEyePairCount][2] = {
    {{102, 710}, {128, 708}},   {{277, 569}, {290, 569}},   {{506, 558}, {519, 558}},
    {{401, 205}, {416, 204}},   {{-310, 470}, {-296, 469}}, {{1374, 572}, {1392, 571}},
};
constexpr float kEyeHalfWidth = 20, kEyeHalfHeight = 15;

// The light inside each pumpkin, in strip order: bottom-left, top-left,
// bottom-right, top-right. The pumpkins are painted slightly askew, so the
// quads are not rectangles. The last two stand on the chest and the barrel
// at the wide room's sides, in the order a widening picture shows them.
constexpr int kPumpkinCount = 5, kPumpkinsAt43 = 3;
constexpr Point kPumpkinLights[kPumpkinCount][4] = {
    {{158, 617}, {158, 554}, {221, 617}, {221, 554}},
    {{835, 546}, {835, 499}, {884, 544}, {884, 497}},
    {{758, 347}, {758, 300}, {807, 345}, {807, 298}},
    {{1218, 537}, {1218, 490}, {1267, 535}, {1267, 488}},
    {{-248, 517}, {-248, 470}, {-199, 515}, {-199, 468}},
};
// The pumpkins that flash with the thunder, in the same order.
constexpr LayoutRect kPumpkinFlashes[kPumpkinCount] = {
    {158, 554, 221, 617}, {757, 300, 806, 346},   {834, 500, 883, 546},
    {1218, 490, 1267, 537}, {-248, 470, -199, 517},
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
