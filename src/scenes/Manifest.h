#pragma once
// What the device-object set-up loads, in loading order.
#include <cstdint>
#include <vector>

struct TextureEntry {
    const char* key;
    const char* path;
    bool primaryType;  // request the primary surface's type instead of 200 (largest with alpha)
    std::int32_t flags;  // 2: a plain surface that is blitted
};

// The chosen scene's textures (none for an unknown scene index).
const std::vector<TextureEntry>& SceneTextures(std::int32_t sceneIndex);
// The textures every scene loads after its own.
const std::vector<TextureEntry>& CommonTextures();
