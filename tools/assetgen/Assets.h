#pragma once
// What the generator makes: every picture, sound and mesh, under the archive
// path the screensaver loads it from, plus a composite per scene for review.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Encoders.h"
#include "Image.h"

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

// Finished pictures by archive path, for composites.
using PictureLookup = std::function<const Image&(const std::string& path)>;

struct SceneComposite {
    std::string name;  // file name of the preview, e.g. "graveyard"
    std::function<Image(const PictureLookup& picture)> compose;
};

struct AssetSet {
    std::vector<PictureAsset> pictures;
    std::vector<SoundAsset> sounds;
    std::vector<MeshAsset> meshes;
    std::vector<SceneComposite> composites;
};

// Each module adds its own assets.
void AddGraveyardAssets(AssetSet& set);
void AddCryptAssets(AssetSet& set);
void AddWitchHouseAssets(AssetSet& set);
void AddCommonPictures(AssetSet& set);
void AddSounds(AssetSet& set);
void AddMeshes(AssetSet& set);

// Canvas helpers shared by the scene modules: the scenes lay their layers out
// on a 1024 x 768 canvas.
constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 768;
// Draws a picture stretched over a canvas rectangle (left, top, right, bottom).
void PlaceStretched(Image& target, const Image& picture, float left, float top, float right, float bottom,
                    bool additive = false, float opacity = 1.0f);
