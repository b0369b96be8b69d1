// The graveyard scene (archive folder Scene01) and its review composite.
#include "Assets.h"
#include "GraveyardArt.h"

namespace {

using namespace graveyardart;

// The cloud band as the scene draws it at the start: the clouds' colour, their
// alpha held back by the band mask, over the top 512 rows.
void DrawCloudBand(Image& canvas, const Image& clouds, const Image& mask) {
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) {
            const float u = (x + 0.5f) / kCanvasWidth, v = (y + 0.5f) / 512;
            const Color c = clouds.SampleWrap(u * clouds.Width(), v * clouds.Height());
            const float a = c.a * mask.SampleClamp(u * mask.Width(), v * mask.Height()).a;
            Color& d = canvas.At(x, y);
            d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), 1};
        }
}

// The fog band: the picture stays put while a second, shifted read of the
// same alpha drifts through it (here at scroll 0, shifted half a width).
void DrawFogBand(Image& canvas, const Image& fog) {
    const float top = 426, bottom = 595;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
        for (int x = 0; x < kCanvasWidth; ++x) {
            const float u = (x + 0.5f) / kCanvasWidth, v = (y + 0.5f - top) / (bottom - top);
            const Color fixed = fog.SampleWrap(u * fog.Width(), v * fog.Height());
            const Color moving = fog.SampleWrap((u + 0.5f) * fog.Width(), v * fog.Height());
            const float a = fixed.a * moving.a;
            Color& d = canvas.At(x, y);
            d = {fixed.r * a + d.r * (1 - a), fixed.g * a + d.g * (1 - a), fixed.b * a + d.b * (1 - a), 1};
        }
}

// The layers in the order the scene draws them; the apparition only shows
// for a second after a lightning strike, so the main composite leaves it out.
Image Compose(const PictureLookup& picture, bool apparition) {
    Image canvas = picture("Scene01/bg.jpg");
    DrawCloudBand(canvas, picture("Scene01/clouds.dds"), picture("Scene01/clouds_bg.dds"));
    // Fireflies: six-pixel squares in their band, each at its own point of the pulse.
    Random random(1701);
    for (int i = 0; i < 20; ++i) {
        const float x = random.Range(10, 1014), y = random.Range(380, 500), grey = random.Range(0.0f, 0.5f);
        PlaceStretched(canvas, picture("Scene01/spark.dds"), x - 3, y - 3, x + 3, y + 3, true, grey);
    }
    DrawFogBand(canvas, picture("Scene01/bg_new.dds"));
    PlaceStretched(canvas, picture("Scene01/monster02_1.dds"), 600, 356, 650, 456, true);
    PlaceStretched(canvas, picture("Scene01/grave.dds"), 275, 440, 475, 640);
    if (apparition) PlaceStretched(canvas, picture("Scene01/monster01.dds"), 560, 256, 816, 768, false, 0.9f);
    // A bulb three quarters grown.
    PlaceStretched(canvas, picture("Scene01/bulb.dds"), 148 - 7.5f, 716 - 7.5f, 148 + 7.5f, 716 + 7.5f);
    PlaceStretched(canvas, picture("Scene01/oldtree.dds"), 274, 408, 1024, 758);
    return canvas;
}

Image ComposeGraveyard(const PictureLookup& picture) { return Compose(picture, false); }
Image ComposeApparition(const PictureLookup& picture) { return Compose(picture, true); }

}  // namespace

void AddGraveyardAssets(AssetSet& set) {
    set.pictures.push_back({"Scene01/bg.jpg", PictureFormat::Jpeg, PaintBackground});
    set.pictures.push_back({"Scene01/clouds.dds", PictureFormat::DdsDxt5, PaintClouds});
    set.pictures.push_back({"Scene01/clouds_bg.dds", PictureFormat::DdsDxt5, PaintCloudMask});
    set.pictures.push_back({"Scene01/bg_new.dds", PictureFormat::DdsDxt5, PaintFog});
    set.pictures.push_back({"Scene01/grave.dds", PictureFormat::DdsDxt5, PaintGrave});
    set.pictures.push_back({"Scene01/oldtree.dds", PictureFormat::DdsDxt5, PaintOldTree});
    set.pictures.push_back({"Scene01/monster01.dds", PictureFormat::DdsDxt5, PaintApparition});
    // Small additive sprites keep every bit of their dim glow uncompressed.
    set.pictures.push_back({"Scene01/monster02_1.dds", PictureFormat::DdsArgb, [] { return PaintWalker(0); }});
    set.pictures.push_back({"Scene01/monster02_2.dds", PictureFormat::DdsArgb, [] { return PaintWalker(1); }});
    set.pictures.push_back({"Scene01/bulb.dds", PictureFormat::DdsArgb, PaintBulb});
    set.pictures.push_back({"Scene01/spark.dds", PictureFormat::DdsArgb, PaintSpark});
    set.composites.push_back({"graveyard", ComposeGraveyard});
    set.composites.push_back({"graveyard-apparition", ComposeApparition});
}
