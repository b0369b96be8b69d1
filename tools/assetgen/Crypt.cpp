// The crypt scene (archive folder Scene03): a crypt among graves below an old
// chapel, under the moon.
#include <stdexcept>

#include "Assets.h"
#include "CryptLayout.h"

namespace {

using namespace cryptart;

// Pictures this scene borrows from the graveyard's folder; the composite shows
// them when they are there.
const Image* Borrowed(const PictureLookup& picture, const std::string& path) {
    try {
        return &picture(path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The cloud band as the scene draws it: the top half of the canvas, clouds
// shifted down by a third of their height and held back by the band's mask.
void DrawCloudBand(Image& canvas, const Image& clouds, const Image& mask) {
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x) {
            const float u = (x + 0.5f) / 1024, v = 0.33f + (y + 0.5f) / 512;
            const Color c = clouds.SampleWrap(u * clouds.Width(), v * clouds.Height());
            const float m = mask.SampleClamp(u * mask.Width(), (y + 0.5f) / 512 * mask.Height()).a;
            const float a = c.a * m;
            Color& d = canvas.At(x, y);
            d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), 1};
        }
}

Image ComposeCrypt(const PictureLookup& picture) {
    Image canvas = picture("Scene03/bg.jpg");
    if (const Image* clouds = Borrowed(picture, "Scene01/clouds.dds"))
        DrawCloudBand(canvas, *clouds, picture("Scene03/clouds_bg.dds"));
    if (const Image* spark = Borrowed(picture, "Scene01/spark.dds")) {
        // A few fireflies in their band over the grass.
        Random random(1301);
        for (int i = 0; i < 24; ++i) {
            const float x = random.Range(3, 1021), y = random.Range(357, 550), grey = random.Range(0.15f, 0.5f);
            PlaceStretched(canvas, *spark, x - 3, y - 3, x + 3, y + 3, true, grey);
        }
    }
    PlaceStretched(canvas, picture("Scene03/grave03.dds"), 43, 340, 563, 610);
    PlaceStretched(canvas, picture("Scene03/crypt.dds"), 694, 200, 1024, 712);
    PlaceStretched(canvas, picture("Scene03/grave01.dds"), 768, 512, 1024, 768);
    PlaceStretched(canvas, picture("Scene03/grave02.dds"), 0, 468, 512, 768);
    PlaceStretched(canvas, picture("Scene03/window01.dds"), 366, 170, 430, 234);
    PlaceStretched(canvas, picture("Scene03/window02.dds"), 135, 228, 335, 398);
    // The lantern's glow breathes; show it near the top of its swell.
    PlaceStretched(canvas, picture("Scene03/pumpkin.dds"), 832, 475, 1002, 615, false, 0.85f);
    return canvas;
}

}  // namespace

void AddCryptAssets(AssetSet& set) {
    set.pictures.push_back({"Scene03/bg.jpg", PictureFormat::Jpeg, PaintCryptBackground});
    set.pictures.push_back({"Scene03/clouds_bg.dds", PictureFormat::DdsDxt5, PaintCryptCloudMask});
    set.pictures.push_back({"Scene03/grave01.dds", PictureFormat::DdsDxt5, PaintGrave01});
    set.pictures.push_back({"Scene03/grave02.dds", PictureFormat::DdsDxt5, PaintGrave02});
    set.pictures.push_back({"Scene03/grave03.dds", PictureFormat::DdsDxt5, PaintGrave03});
    set.pictures.push_back({"Scene03/crypt.dds", PictureFormat::DdsDxt5, PaintCryptBuilding});
    set.pictures.push_back({"Scene03/phantom01.dds", PictureFormat::DdsDxt5, PaintPhantom01});
    set.pictures.push_back({"Scene03/phantom02.dds", PictureFormat::DdsDxt5, PaintPhantom02});
    set.pictures.push_back({"Scene03/window01.dds", PictureFormat::DdsDxt5, PaintWindow01});
    set.pictures.push_back({"Scene03/window02.dds", PictureFormat::DdsDxt5, PaintWindow02});
    set.pictures.push_back({"Scene03/pumpkin.dds", PictureFormat::DdsDxt5, PaintPumpkinGlow});
    set.composites.push_back({"crypt", ComposeCrypt});
}
