// The crypt scene (archive folder Scene03): a crypt among graves below an old
// chapel, under the moon.
#include "Assets.h"
#include "CryptLayout.h"

using namespace cryptart;

void AddCryptAssets(AssetSet& set) {
    set.pictures.push_back({"Scene03/bg.jpg", PictureFormat::Jpeg, PaintCryptBackground});
    set.pictures.push_back({"Scene03/clouds_bg.dds", PictureFormat::DdsDxt5, PaintCryptCloudMask});
    set.pictures.push_back({"Scene03/bg_wide.jpg", PictureFormat::Jpeg, PaintCryptWideBackground});
    set.pictures.push_back({"Scene03/clouds_bg_wide.dds", PictureFormat::DdsDxt5, PaintCryptWideCloudMask});
    set.pictures.push_back({"Scene03/grave01.dds", PictureFormat::DdsDxt5, PaintGrave01});
    set.pictures.push_back({"Scene03/grave02.dds", PictureFormat::DdsDxt5, PaintGrave02});
    set.pictures.push_back({"Scene03/grave03.dds", PictureFormat::DdsDxt5, PaintGrave03});
    set.pictures.push_back({"Scene03/crypt.dds", PictureFormat::DdsDxt5, PaintCryptBuilding});
    set.pictures.push_back({"Scene03/phantom01.dds", PictureFormat::DdsDxt5, PaintPhantom01});
    set.pictures.push_back({"Scene03/phantom02.dds", PictureFormat::DdsDxt5, PaintPhantom02});
    set.pictures.push_back({"Scene03/window01.dds", PictureFormat::DdsDxt5, PaintWindow01});
    set.pictures.push_back({"Scene03/window02.dds", PictureFormat::DdsDxt5, PaintWindow02});
    set.pictures.push_back({"Scene03/pumpkin.dds", PictureFormat::DdsDxt5, PaintPumpkinGlow});
}
