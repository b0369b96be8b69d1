#pragma once
// Where the crypt's set pieces stand, in layout pixels: the scene draws its
// layers here and the generator paints the pictures for these places.
#include "scenes/CanvasMap.h"

namespace cryptlayout {

using Place = LayoutRect;

constexpr Place kGrave03{43, 340, 563, 610};
constexpr Place kCrypt{694, 200, 1024, 712};
constexpr Place kGrave01{768, 512, 1024, 768};
constexpr Place kGrave02{0, 468, 512, 768};
constexpr Place kWindow01{366, 170, 430, 234};
constexpr Place kWindow02{135, 228, 335, 398};
constexpr Place kPumpkin{832, 475, 1002, 615};
// Bands across the whole picture: the clouds, the fireflies.
constexpr float kCloudsBottom = 512;
constexpr float kSparksTop = 357, kSparksBottom = 550;
// The walker between the graves, 75 wide.
constexpr float kWalkerTop = 300, kWalkerBottom = 456, kWalkerWidth = 75;
// The phantoms: centred on this height, half 89 x 179 (the second grows to
// half 358 square).
constexpr float kPhantomY = 512, kPhantomHalfWidth = 89, kPhantomHalfHeight = 179, kPhantomGrowth = 358;
// Where the walker starts and the phantom stands at 4:3, and how far the wide
// picture has ground (between the ruin and the vault) and air for them.
constexpr LayoutSpan kGround{200, 800};
constexpr LayoutSpan kGroundWidest{-400, 1090};
constexpr LayoutSpan kAirWidest{-321, 1345};  // the phantom's centre, all of it on the picture

}  // namespace cryptlayout
