#pragma once
// What the device-object set-up loads, in loading order.
#include <cstdint>
#include <vector>

#include "scenes/SceneId.h"

struct TextureEntry {
    const char* key;
    const char* path;
    bool primaryType;  // request the primary surface's type instead of 200 (largest with alpha)
    std::int32_t flags;  // 2: a plain surface that is blitted
};

// The chosen scene's textures (none for Scene::Unchosen).
const std::vector<TextureEntry>& SceneTextures(Scene scene);
// The textures every scene loads after its own.
const std::vector<TextureEntry>& CommonTextures();

// The sounds, in loading order, each into one slot of the run's sounds, and
// only for the scenes it names (a Scene's value; 0: every scene; negative:
// every scene but that one).
struct SceneSounds;
class CSoundBuffer;
struct SoundEntry {
    const char* path;
    CSoundBuffer& (*slot)(SceneSounds& sounds);
    std::int32_t scene;
};
const std::vector<SoundEntry>& Sounds();
bool SoundWanted(const SoundEntry& entry, Scene scene);

// The meshes the run loads: the bat's three key frames (one-time
// initialisation) and the witch's house cauldron (the manifest).
extern const char* const kBatFramePaths[3];
extern const char* const kBoilerMeshPath;
