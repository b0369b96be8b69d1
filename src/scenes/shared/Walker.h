#pragma once
// The monster that walks past in the graveyard and the crypt: a start, a
// distance and a direction chosen while none walks, and two walking frames
// cross-faded back and forth once a second. Each scene places it on its own
// ground.
#include "scenes/SceneContext.h"

struct WalkerPath {
    float startX = 100;     // screen pixels
    float travel = 200;     // canvas pixels over the whole walk
    float direction = 1;    // +1 walks left, -1 right (and mirrors the frames)

    // Three random draws: the start, the direction, the distance.
    void Choose(const SceneContext& c);
};

// Both frames on their stages, blended by the cross-fade at this tick, the
// result added to the picture.
void WalkerSetUp(SceneContext& c, const char* firstFrame, const char* secondFrame);
