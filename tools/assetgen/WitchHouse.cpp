// The witch's house (archive folder Scene02): its pictures and the cauldron
// mesh.
#include "WitchScene.h"

using namespace witch;

void AddWitchHouseAssets(AssetSet& set) {
    set.pictures.push_back({"Scene02/bg.jpg", PictureFormat::Jpeg, PaintRoom});
    set.pictures.push_back({"Scene02/bg_light.jpg", PictureFormat::Jpeg, PaintRoomLight});
    set.pictures.push_back({"Scene02/clouds_bg.dds", PictureFormat::DdsDxt5, PaintCloudMask});
    set.pictures.push_back({"Scene02/witch_head.dds", PictureFormat::DdsDxt5, PaintWitchHead});
    set.pictures.push_back({"Scene02/eye.dds", PictureFormat::DdsArgb, PaintEye});
    set.pictures.push_back({"Scene02/cell.dds", PictureFormat::DdsDxt5, PaintCage});
    set.pictures.push_back({"Scene02/pumpkin_light.jpg", PictureFormat::Jpeg, PaintPumpkinLight});
    set.pictures.push_back({"Scene02/pumpkin_a.dds", PictureFormat::DdsArgb, PaintPumpkinMask});
    set.pictures.push_back({"Scene02/pumpkin_flash.dds", PictureFormat::DdsDxt5, PaintPumpkinFlash});
    set.pictures.push_back({"Scene02/fireplace.dds", PictureFormat::DdsDxt5, PaintFireplace});
    set.pictures.push_back({"Scene02/steam.dds", PictureFormat::DdsDxt5, PaintSteam});
    set.pictures.push_back({"Scene02/fire.dds", PictureFormat::DdsDxt5, PaintFlame});
    // The same room seen by wide screens, the layout's picture in its middle.
    set.pictures.push_back({"Scene02/bg_wide.jpg", PictureFormat::Jpeg, PaintRoomWide});
    set.pictures.push_back({"Scene02/clouds_bg_wide.dds", PictureFormat::DdsDxt5, PaintCloudMaskWide});
    set.meshes.push_back({"Scene02/boiler.x", CauldronMesh});
}
