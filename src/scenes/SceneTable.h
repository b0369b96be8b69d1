#pragma once
// The scenes, one row each. Everything that must know which scenes there are
// (the driver, the settings and their rotation, the options, the settings
// dialog, the snapshot tool, the tests' helpers) reads this table; a scene's
// own folder holds the rest of its life.
//
// A scene goes by four numbers and names that grew apart over time: the
// number the program draws it by (its id), the settings file's number (1 for
// the first in turn), the --scene name, and its archive folder and texture-key
// prefix. This is the one place that keeps them together.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A scene's id; Unchosen before the settings have chosen one (nothing is
// drawn then). The named values are the rows below; a test may add a row
// with an id of its own.
enum class Scene : std::int32_t {
    Unchosen = 0,
    Graveyard = 1,
    Crypt = 2,
    WitchHouse = 3,
};

// What runs where the settings name no scene of their own.
constexpr Scene kDefaultScene = Scene::WitchHouse;

class SceneModule;

struct SceneRow {
    Scene id;
    std::int32_t fileNumber;  // settings.xml's <index value>; 0 there is each in turn
    const char* option;       // what --scene takes
    const char* readable;     // what people read
    const char* dialogLabel;  // the settings dialog's button, with its mnemonic
    const char* folder;       // the archive folder of its own pictures
    const char* keyPrefix;    // what its texture keys begin with
    std::unique_ptr<SceneModule> (*make)();
};

// The rows in settings-file order, numbered 1, 2, 3 ... without gaps.
const std::vector<SceneRow>& SceneRows();
// Null for Unchosen and for an id or number that names no scene.
const SceneRow* FindScene(Scene id);
const SceneRow* FindSceneByFileNumber(std::int32_t fileNumber);
const SceneRow* FindSceneByOption(const char* option);

// The settings file's number for a scene; -1 for one that has none.
std::int32_t FileNumberOf(Scene scene);
// The scene a settings-file number names; Unchosen for 0 (each in turn, which
// the settings resolve first) and for any number that names no scene.
Scene SceneFromFileNumber(std::int32_t fileNumber);
// The largest settings-file number: the file's scene numbers run 0 to this.
std::int32_t LastFileNumber();
// The scene shown after `last` when they are shown in turn: the first again
// after the last one, and for a number that names none.
std::int32_t NextInTurn(std::int32_t last);

// The scenes' --scene names in settings-file order, "a, b or c".
std::string SceneOptionList();

// For a test's own scene: the row, numbered after the last one, is added for
// the object's lifetime.
class ScopedSceneRow {
public:
    explicit ScopedSceneRow(const SceneRow& row);
    ~ScopedSceneRow();
    ScopedSceneRow(const ScopedSceneRow&) = delete;
    ScopedSceneRow& operator=(const ScopedSceneRow&) = delete;
};
