#pragma once
// What every scene loads besides its own: the shared sounds (before the
// scene's), the shared pictures (after the scene's) and the bat's key frames.
#include <vector>

#include "scenes/SceneModule.h"

const std::vector<TextureEntry>& CommonTextures();
std::vector<SoundEntry> CommonSounds(SceneSounds& sounds);

// The bat's three key frames, loaded at start-up.
extern const char* const kBatFramePaths[3];
