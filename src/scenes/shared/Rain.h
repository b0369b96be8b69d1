#pragma once
// The rain every scene runs at the same point of its frame when rain is on.
#include "scenes/SceneContext.h"
#include "scenes/shared/RainBox.h"

// Tilts the world so the streaks fall slanted (the tilt stays until the
// camera is set up again next frame), turns depth off, draws the drops where
// their step left them and turns depth back on.
void DrawRain(SceneContext& c, const CRainBox& rain);
