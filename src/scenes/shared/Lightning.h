#pragma once
// The lightning every scene shows with its thunder: a bolt, mirrored at
// random, for the first 100 ms of every thunder cycle at a place chosen while
// none was showing, and a flash of the whole picture for the first 300 ms.
#include "scenes/SceneContext.h"

struct BoltState {
    bool placed = false;  // set to 800 canvas pixels the first time the scene is drawn
    float x = 0;
    float mirror = -1;
};

// Milliseconds into the thunder cycle, or -1 before the first.
double ThunderElapsed(const SceneContext& c);

// The first frame puts the bolt at its starting place; every frame without a
// bolt chooses the next one's place and mirroring (two random draws).
void StepBolt(const SceneContext& c, BoltState& bolt, double thunder);
void DrawBolt(SceneContext& c, const BoltState& bolt, double thunder);

// Every pixel multiplied by up to two, dying away quadratically.
void DrawFlash(SceneContext& c, double thunder);
