// The graveyard scene (its archive folder is the scenes' table's): its pictures.
#include "Assets.h"
#include "GraveyardArt.h"

using namespace graveyardart;

void AddGraveyardAssets(AssetSet& set) {
    const auto Own = [](const char* file) { return InFolder(Scene::Graveyard, file); };
    set.pictures.push_back({Own("bg.jpg"), PictureFormat::Jpeg, PaintBackground});
    set.pictures.push_back({Own("clouds.dds"), PictureFormat::DdsDxt5, PaintClouds});
    set.pictures.push_back({Own("clouds_bg.dds"), PictureFormat::DdsDxt5, PaintCloudMask});
    set.pictures.push_back({Own("bg_wide.jpg"), PictureFormat::Jpeg, PaintWideBackground});
    set.pictures.push_back({Own("clouds_bg_wide.dds"), PictureFormat::DdsDxt5, PaintWideCloudMask});
    set.pictures.push_back({Own("bg_new.dds"), PictureFormat::DdsDxt5, PaintFog});
    set.pictures.push_back({Own("grave.dds"), PictureFormat::DdsDxt5, PaintGrave});
    set.pictures.push_back({Own("oldtree.dds"), PictureFormat::DdsDxt5, PaintOldTree});
    set.pictures.push_back({Own("monster01.dds"), PictureFormat::DdsDxt5, PaintApparition});
    // Small additive sprites keep every bit of their dim glow uncompressed.
    set.pictures.push_back({Own("monster02_1.dds"), PictureFormat::DdsArgb, [] { return PaintWalker(0); }});
    set.pictures.push_back({Own("monster02_2.dds"), PictureFormat::DdsArgb, [] { return PaintWalker(1); }});
    set.pictures.push_back({Own("bulb.dds"), PictureFormat::DdsArgb, PaintBulb});
    set.pictures.push_back({Own("spark.dds"), PictureFormat::DdsArgb, PaintSpark});
}
