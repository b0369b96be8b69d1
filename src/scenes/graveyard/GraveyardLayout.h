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
// Where the walker starts and the apparition stands: x from, x to.
constexpr int kGroundFrom = 200, kGroundTo = 800;
// The grass the bulbs swell in: x from, x to, then y from and the rows.
constexpr int kGrassFrom = 0, kGrassTo = 500, kGrassTop = 670, kGrassRows = 98;

}  // namespace graveyardlayout
