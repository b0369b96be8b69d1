#pragma once
// Where the graveyard's set pieces stand and its roaming things go, in
// layout pixels: the scene draws here, its tests read it.
#include "scenes/CanvasMap.h"

namespace graveyardlayout {

constexpr LayoutRect kGrave{275, 440, 475, 640};
constexpr LayoutRect kOldTree{274, 408, 1024, 758};
// Bands across the whole picture: the clouds above the hill, the ground fog,
// the fireflies.
constexpr float kCloudsBottom = 512;
constexpr float kFogTop = 426, kFogBottom = 595;
constexpr float kSparksTop = 380, kSparksBottom = 500;
// The walker on the path past the grave, 50 wide.
constexpr float kWalkerTop = 356, kWalkerBottom = 456, kWalkerWidth = 50;
// The monster the lightning shows, 256 wide.
constexpr float kApparitionTop = 256, kApparitionBottom = 768, kApparitionWidth = 256;
// Where the walker starts and the apparition stands at 4:3, and how far the
// wide picture's crest and slope take them.
constexpr LayoutSpan kGround{200, 800};
constexpr LayoutSpan kGroundWidest{-410, 1434};
constexpr LayoutSpan kApparitionWidest{-410, 1178};  // all 256 across on the picture
// The grass the bulbs swell in: across, then y from and the rows.
constexpr LayoutSpan kGrass{0, 500};
constexpr LayoutSpan kGrassWidest{-410, 1434};
constexpr int kGrassTop = 670, kGrassRows = 98;

}  // namespace graveyardlayout
