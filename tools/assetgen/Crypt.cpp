// The crypt scene (its archive folder is the scenes' table's): a crypt among graves below an old
// chapel, under the moon.
#include "Assets.h"
#include "CryptLayout.h"

using namespace cryptart;

void AddCryptAssets(AssetSet& set) {
    const auto Own = [](const char* file) { return InFolder(Scene::Crypt, file); };
    set.pictures.push_back({Own("bg.jpg"), PictureFormat::Jpeg, PaintCryptBackground});
    set.pictures.push_back({Own("clouds_bg.dds"), PictureFormat::DdsDxt5, PaintCryptCloudMask});
    set.pictures.push_back({Own("bg_wide.jpg"), PictureFormat::Jpeg, PaintCryptWideBackground});
    set.pictures.push_back({Own("clouds_bg_wide.dds"), PictureFormat::DdsDxt5, PaintCryptWideCloudMask});
    set.pictures.push_back({Own("grave01.dds"), PictureFormat::DdsDxt5, PaintGrave01});
    set.pictures.push_back({Own("grave02.dds"), PictureFormat::DdsDxt5, PaintGrave02});
    set.pictures.push_back({Own("grave03.dds"), PictureFormat::DdsDxt5, PaintGrave03});
    set.pictures.push_back({Own("crypt.dds"), PictureFormat::DdsDxt5, PaintCryptBuilding});
    set.pictures.push_back({Own("phantom01.dds"), PictureFormat::DdsDxt5, PaintPhantom01});
    set.pictures.push_back({Own("phantom02.dds"), PictureFormat::DdsDxt5, PaintPhantom02});
    set.pictures.push_back({Own("window01.dds"), PictureFormat::DdsDxt5, PaintWindow01});
    set.pictures.push_back({Own("window02.dds"), PictureFormat::DdsDxt5, PaintWindow02});
    set.pictures.push_back({Own("pumpkin.dds"), PictureFormat::DdsDxt5, PaintPumpkinGlow});
}
