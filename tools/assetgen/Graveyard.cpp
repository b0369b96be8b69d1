// The graveyard scene (archive folder Scene01): its pictures.
#include "Assets.h"
#include "GraveyardArt.h"

using namespace graveyardart;

void AddGraveyardAssets(AssetSet& set) {
    set.pictures.push_back({"Scene01/bg.jpg", PictureFormat::Jpeg, PaintBackground});
    set.pictures.push_back({"Scene01/clouds.dds", PictureFormat::DdsDxt5, PaintClouds});
    set.pictures.push_back({"Scene01/clouds_bg.dds", PictureFormat::DdsDxt5, PaintCloudMask});
    set.pictures.push_back({"Scene01/bg_wide.jpg", PictureFormat::Jpeg, PaintWideBackground});
    set.pictures.push_back({"Scene01/clouds_bg_wide.dds", PictureFormat::DdsDxt5, PaintWideCloudMask});
    set.pictures.push_back({"Scene01/bg_new.dds", PictureFormat::DdsDxt5, PaintFog});
    set.pictures.push_back({"Scene01/grave.dds", PictureFormat::DdsDxt5, PaintGrave});
    set.pictures.push_back({"Scene01/oldtree.dds", PictureFormat::DdsDxt5, PaintOldTree});
    set.pictures.push_back({"Scene01/monster01.dds", PictureFormat::DdsDxt5, PaintApparition});
    // Small additive sprites keep every bit of their dim glow uncompressed.
    set.pictures.push_back({"Scene01/monster02_1.dds", PictureFormat::DdsArgb, [] { return PaintWalker(0); }});
    set.pictures.push_back({"Scene01/monster02_2.dds", PictureFormat::DdsArgb, [] { return PaintWalker(1); }});
    set.pictures.push_back({"Scene01/bulb.dds", PictureFormat::DdsArgb, PaintBulb});
    set.pictures.push_back({"Scene01/spark.dds", PictureFormat::DdsArgb, PaintSpark});
}
