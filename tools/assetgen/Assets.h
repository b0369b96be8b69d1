#pragma once
// What the generator makes: every picture, sound and mesh, under the archive
// path the screensaver loads it from.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Encoders.h"
#include "Image.h"
#include "scenes/SceneTable.h"

enum class PictureFormat { Jpeg, DdsArgb, DdsDxt1, DdsDxt5 };

struct PictureAsset {
    std::string path;  // archive path, any case; stored lower-case
    PictureFormat format = PictureFormat::DdsDxt5;
    std::function<Image()> paint;
};

struct SoundAsset {
    std::string path;
    bool loops = false;  // played back to back: the seam must not click
    std::function<Sound()> make;
};

struct MeshAsset {
    std::string path;
    std::function<MeshData()> make;
};

struct AssetSet {
    std::vector<PictureAsset> pictures;
    std::vector<SoundAsset> sounds;
    std::vector<MeshAsset> meshes;
};

// A file of the scene's own archive folder, as the scenes' table names it.
inline std::string InFolder(Scene scene, const char* file) { return std::string(FindScene(scene)->folder) + "/" + file; }

// Each module adds its own assets.
void AddGraveyardAssets(AssetSet& set);
void AddCryptAssets(AssetSet& set);
void AddWitchHouseAssets(AssetSet& set);
void AddCommonPictures(AssetSet& set);
void AddSounds(AssetSet& set);
void AddMeshes(AssetSet& set);

// The scenes lay their layers out on a 1024 x 768 canvas.
constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 768;

// Wide screens see more of each place: a wide background continues the
// 1024 x 768 layout by kWideMargin columns at either side (about 2.4 : 1),
// so layout x is the wide picture's x minus kWideMargin.
constexpr int kWideMargin = 410;
constexpr int kWideCanvasWidth = kCanvasWidth + 2 * kWideMargin;
