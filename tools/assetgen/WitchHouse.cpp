// The witch's house (its archive folder is the scenes' table's): its pictures and the cauldron
// mesh.
#include "WitchScene.h"

using namespace witch;

void AddWitchHouseAssets(AssetSet& set) {
    const auto Own = [](const char* file) { return InFolder(Scene::WitchHouse, file); };
    set.pictures.push_back({Own("bg.jpg"), PictureFormat::Jpeg, PaintRoom});
    set.pictures.push_back({Own("bg_light.jpg"), PictureFormat::Jpeg, PaintRoomLight});
    set.pictures.push_back({Own("clouds_bg.dds"), PictureFormat::DdsDxt5, PaintCloudMask});
    set.pictures.push_back({Own("witch_head.dds"), PictureFormat::DdsDxt5, PaintWitchHead});
    set.pictures.push_back({Own("eye.dds"), PictureFormat::DdsArgb, PaintEye});
    set.pictures.push_back({Own("cell.dds"), PictureFormat::DdsDxt5, PaintCage});
    set.pictures.push_back({Own("pumpkin_light.jpg"), PictureFormat::Jpeg, PaintPumpkinLight});
    set.pictures.push_back({Own("pumpkin_a.dds"), PictureFormat::DdsArgb, PaintPumpkinMask});
    set.pictures.push_back({Own("pumpkin_flash.dds"), PictureFormat::DdsDxt5, PaintPumpkinFlash});
    set.pictures.push_back({Own("fireplace.dds"), PictureFormat::DdsDxt5, PaintFireplace});
    set.pictures.push_back({Own("steam.dds"), PictureFormat::DdsDxt5, PaintSteam});
    set.pictures.push_back({Own("fire.dds"), PictureFormat::DdsDxt5, PaintFlame});
    // The same room seen by wide screens, the layout's picture in its middle.
    set.pictures.push_back({Own("bg_wide.jpg"), PictureFormat::Jpeg, PaintRoomWide});
    set.pictures.push_back({Own("clouds_bg_wide.dds"), PictureFormat::DdsDxt5, PaintCloudMaskWide});
    set.meshes.push_back({Own("boiler.x"), CauldronMesh});
}
