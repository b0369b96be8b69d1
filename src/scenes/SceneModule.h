#pragma once
// A scene: what it remembers from frame to frame for the whole run, and its
// part of each frame. The driver opens the frame with the scene's background
// and closes it with the blocks every scene shares (rain, lightning, the exit
// visitor, the flash, the exit fade).
//
// Walkers, apparitions and bolts alternate between a choosing phase (new
// random values on every frame they do not show) and a running phase that
// keeps the last choice. A frame steps and draws its layers in one fixed
// order, back to front; the random draws happen in that order, so the same
// seed gives the same pictures.
#include "scenes/SceneContext.h"
#include "scenes/shared/BatBlock.h"
#include "scenes/shared/Lightning.h"

class SceneModule {
public:
    virtual ~SceneModule() = default;

    // The painted picture blitted over the whole back buffer first.
    virtual const char* BackgroundKey() const = 0;
    // The scene's own layers, the bats among them, between the background
    // and the closing blocks.
    virtual void Frame(SceneContext& c, BatBlock& bats) = 0;

    BoltState bolt;
};
