// The witch's house (archive folder Scene02): its pictures, the cauldron mesh
// and the review composite.
#include "WitchScene.h"

namespace {

using namespace witch;

Image Mirrored(const Image& image) {
    Image out(image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) out.At(x, y) = image.At(image.Width() - 1 - x, y);
    return out;
}

// The pumpkin light: the scrolling fire texture seen through the face mask,
// added in proportion to the mask (the quad's 2-unit slant is ignored).
void AddPumpkinLight(Image& target, const Image& light, const Image& mask, float left, float top, float right,
                     float bottom, float scroll) {
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
        for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
            const float u = (x + 0.5f - left) / (right - left), v = (y + 0.5f - top) / (bottom - top);
            const Color l = light.SampleWrap(u * 0.25f * light.Width(), (scroll + v * 0.25f) * light.Height());
            const float a = mask.SampleClamp(u * mask.Width(), v * mask.Height()).a;
            Color& d = target.At(x, y);
            d.r = Clamp01(d.r + l.r * a);
            d.g = Clamp01(d.g + l.g * a);
            d.b = Clamp01(d.b + l.b * a);
        }
}

Image Compose(const PictureLookup& picture) {
    Image canvas = picture("Scene02/bg.jpg");
    // The fire under the cauldron, depth-tested against it.
    PlaceStretched(canvas, SimulateFire(picture("Scene02/fire.dds")), 0, 0, kCanvasWidth, kCanvasHeight, true);
    // Clouds drifting past the window, when the graveyard's cloud picture exists.
    try {
        const Image& clouds = picture("Scene01/clouds.dds");
        const Image& mask = picture("Scene02/clouds_bg.dds");
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < kCanvasWidth; ++x) {
                const float m = mask.SampleClamp((x + 0.5f) * mask.Width() / 1024.0f, (y + 0.5f) * mask.Height() / 512.0f).a;
                if (m <= 0) continue;
                const Color c = clouds.SampleWrap((x + 0.5f) / 1024.0f * clouds.Width(),
                                                  (0.33f + (y + 0.5f) / 512.0f) * clouds.Height());
                const float a = c.a * m;
                Color& d = canvas.At(x, y);
                d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), 1};
            }
    } catch (const std::exception&) {
    }
    PlaceStretched(canvas, picture("Scene02/witch_head.dds"), 470, 341, 598, 469);
    // One pair of eyes at the height of its glow (alpha 127).
    const float eyes[2][2] = {{102, 710}, {128, 708}};
    for (const auto& e : eyes)
        PlaceStretched(canvas, picture("Scene02/eye.dds"), e[0] - 20, e[1] - 15, e[0] + 20, e[1] + 15, false, 127 / 255.0f);
    PlaceStretched(canvas, Mirrored(picture("Scene02/cell.dds")), 281, 246, 345, 342);
    PlaceStretched(canvas, picture("Scene02/fireplace.dds"), 337, 512, 492, 576);
    // Steam: white, alpha from the texture times 128 at the bottom fading to 0 at the top.
    const Image& steam = picture("Scene02/steam.dds");
    for (int y = 390; y < 472; ++y)
        for (int x = 376; x < 459; ++x) {
            const float u = (x + 0.5f - 376) / 83, v = (y + 0.5f - 390) / 82;
            const float a = steam.SampleWrap(u * steam.Width(), v * steam.Height()).a * v * (128 / 255.0f);
            Color& d = canvas.At(x, y);
            d = {d.r + (1 - d.r) * a, d.g + (1 - d.g) * a, d.b + (1 - d.b) * a, 1};
        }
    const Image& light = picture("Scene02/pumpkin_light.jpg");
    const Image& mask = picture("Scene02/pumpkin_a.dds");
    AddPumpkinLight(canvas, light, mask, 158, 554, 221, 617, 0.1f);
    AddPumpkinLight(canvas, light, mask, 835, 498, 884, 545, 0.4f);
    AddPumpkinLight(canvas, light, mask, 758, 299, 807, 346, 0.7f);
    PlaceStretched(canvas, picture("Scene02/bg_light.jpg"), 205, 222, 205 + 567, 222 + 421, true);
    return canvas;
}

// The hearth at twice the size, to judge the cauldron, the fire and the head.
Image ComposeHearth(const PictureLookup& picture) {
    static const Image full = Compose(picture);
    Image detail(640, 540);
    for (int y = 0; y < detail.Height(); ++y)
        for (int x = 0; x < detail.Width(); ++x) detail.At(x, y) = full.SampleClamp(300 + (x + 0.5f) / 2, 330 + (y + 0.5f) / 2);
    return detail;
}

}  // namespace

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
    set.meshes.push_back({"Scene02/boiler.x", CauldronMesh});
    set.composites.push_back({"witchhouse", Compose});
    set.composites.push_back({"witchhouse-hearth", ComposeHearth});
}
