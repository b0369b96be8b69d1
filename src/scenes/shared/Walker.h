#pragma once
// The monster that walks past in the graveyard and the crypt: a start, a
// distance and a direction chosen while none walks, and two walking frames
// cross-faded back and forth once a second. Each scene places it on its own
// ground.
#include "scenes/SceneContext.h"

// How a scene's walker looks and where its ground is, in layout pixels.
struct WalkerLook {
    const char* firstFrame;
    const char* secondFrame;
    double top, bottom, width;
    // Where it may start on the 4:3 layout, and as far as the wide picture
    // has ground for it.
    LayoutSpan ground, widest;
};

struct WalkerPath {
    float startX = 100;     // screen pixels
    float travel = 200;     // canvas pixels over the whole walk
    float direction = 1;    // +1 walks left, -1 right (and mirrors the frames)

    // Three random draws: the start on the scene's ground, the direction,
    // the distance.
    void Choose(const SceneContext& c, const WalkerLook& look);
    // The left edge, in screen pixels, at this fraction of the walk.
    float LeftAt(const CanvasMap& canvas, double walk) const;
};

// Both frames on their stages, blended by the cross-fade at this tick, the
// result added to the picture, at this fraction of the walk.
void DrawWalker(SceneContext& c, const WalkerPath& path, const WalkerLook& look, double walk);
