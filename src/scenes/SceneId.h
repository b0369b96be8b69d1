#pragma once
// The scenes. Their values are the numbers the program draws them by; the
// settings file numbers the same scenes in another order (1 crypt,
// 2 graveyard, 3 witch's house, and 0 for each in turn), and the two
// functions below are the one place that translates between them.
#include <cstdint>

enum class Scene : std::int32_t {
    Unchosen = 0,  // before the settings have chosen one: nothing is drawn
    Graveyard = 1,
    Crypt = 2,
    WitchHouse = 3,
};

// The scene a settings-file number names; Unchosen for 0 (each in turn, which
// the settings resolve first) and for any number that names no scene.
constexpr Scene SceneFromFileNumber(std::int32_t fileNumber) {
    switch (fileNumber) {
    case 1: return Scene::Crypt;
    case 2: return Scene::Graveyard;
    case 3: return Scene::WitchHouse;
    default: return Scene::Unchosen;
    }
}

// The settings file's number for a scene; -1 for Unchosen, which has none.
constexpr std::int32_t FileNumberOf(Scene scene) {
    switch (scene) {
    case Scene::Crypt: return 1;
    case Scene::Graveyard: return 2;
    case Scene::WitchHouse: return 3;
    default: return -1;
    }
}

constexpr const char* SceneName(Scene scene) {
    switch (scene) {
    case Scene::Graveyard: return "graveyard";
    case Scene::Crypt: return "crypt";
    case Scene::WitchHouse: return "witch's house";
    default: return "none";
    }
}
