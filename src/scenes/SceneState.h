#pragma once
// What each scene remembers from frame to frame for the whole run. Walkers,
// apparitions and bolts alternate between a choosing phase (new random
// values every idle frame) and a running phase that keeps the last choice.
#include <cstdint>

// The lightning bolt every scene shows for the first 100 ms of a thunder cycle.
struct BoltState {
    bool placed = false;  // set to 800 canvas pixels the first time the scene is drawn
    float x = 0;
    float mirror = -1;
};

struct GraveyardState {
    double fogScroll = 0;
    float walkerStartX = 100, walkerSpeed = 200, walkerDirection = 1;
    std::int32_t apparitionX = 100, apparitionDirection = 1;
    float bulbX = 0, bulbY = 0;
    BoltState bolt;
};

struct CryptState {
    float walkerStartX = 100, walkerTravel = 200, walkerDirection = 1;
    float apparitionX = 100, apparitionMirror = 1;
    std::int32_t apparitionChoice = 0;
    BoltState bolt;
};

struct WitchHouseState {
    // Row of the eye-pair table; the first frame falls outside the glow and
    // chooses it.
    std::int32_t eyePair = 0;
    float steamScroll = 0, pumpkinLightScroll = 0;
    std::int32_t flashChoice = 0;
    BoltState bolt;
};
