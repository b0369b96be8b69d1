#pragma once
// Where things stand in the crypt scene, in canvas pixels, and the shapes that
// more than one picture must agree on: the chapel's windows (background stone
// and lit sprite) and the jack-o'-lantern (dark on its tomb, lit in the glow).
#include <cmath>

#include "Assets.h"
#include "CryptKit.h"
#include "scenes/crypt/CryptLayout.h"

namespace cryptart {

constexpr float kMoonX = 585, kMoonY = 118, kMoonRadius = 44;
constexpr float kHorizon = 448;

// Canvas rectangles the scene draws its layers at.
constexpr Frame kBgFrame{1024, 768, 0, 0, 1024, 768};
constexpr Frame kCloudMaskFrame{1024, 512, 0, 0, 1024, 512};
// A sprite of w x h texels over the place the scene draws it at.
constexpr Frame SpriteFrame(int w, int h, const cryptlayout::Place& place) {
    return Frame{w, h, place.left, place.top, place.right, place.bottom};
}
constexpr Frame kGrave03Frame = SpriteFrame(520, 272, cryptlayout::kGrave03);
constexpr Frame kCryptFrame = SpriteFrame(332, 512, cryptlayout::kCrypt);
constexpr Frame kGrave01Frame = SpriteFrame(256, 256, cryptlayout::kGrave01);
constexpr Frame kGrave02Frame = SpriteFrame(512, 300, cryptlayout::kGrave02);
constexpr Frame kWindow01Frame = SpriteFrame(128, 128, cryptlayout::kWindow01);
constexpr Frame kWindow02Frame = SpriteFrame(200, 172, cryptlayout::kWindow02);
constexpr Frame kPumpkinFrame = SpriteFrame(172, 140, cryptlayout::kPumpkin);
// The wide backdrop and its cloud mask: the same place seen wider, the
// layout standing in the middle.
constexpr Frame kWideBgFrame{kWideCanvasWidth, 768, -kWideMargin, 0, kCanvasWidth + kWideMargin, 768};
constexpr Frame kWideCloudMaskFrame{kWideCanvasWidth, 512, -kWideMargin, 0, kCanvasWidth + kWideMargin, 512};

// The skyline's two ridges of land, by canvas x.
float FarRidge(float x);
float NearRidge(float x);

// Moonlight falling on something standing at (x, y).
inline Light MoonLightAt(float x, float y, float z = 0.55f) {
    Light light;
    const float dx = kMoonX - x, dy = kMoonY - y;
    const float d = std::sqrt(dx * dx + dy * dy);
    light.x = dx / d;
    light.y = dy / d;
    light.z = z;
    return light;
}

// The great west window of the chapel: a pointed arch of three lancets with a
// roundel in its head.
constexpr float kArchLeft = 145, kArchRight = 325, kArchSpring = 332, kArchApex = 232, kArchSill = 392;
void AppendGreatWindow(cairo_t* cr);        // the glass opening
void StrokeGreatWindowTracery(cairo_t* cr);  // stone bars, stroked with the current source
void StrokeGreatWindowLeads(cairo_t* cr);    // lead cames, stroked with the current source

// The round window high in the tower, with a quatrefoil in it.
constexpr float kRoseX = 398, kRoseY = 202, kRoseRadius = 27;
void AppendRoseWindow(cairo_t* cr);
void StrokeRoseTracery(cairo_t* cr);

// The jack-o'-lantern standing on the chest tomb in front of the crypt.
constexpr float kPumpkinX = 917, kPumpkinBase = 590;
void PaintPumpkin(Image& target, const Frame& frame, bool lit);

// The pictures.
Image PaintCryptBackground();
Image PaintCryptCloudMask();
Image PaintCryptBuilding();
Image PaintGrave01();
Image PaintGrave02();
Image PaintGrave03();
Image PaintWindow01();
Image PaintWindow02();
Image PaintPumpkinGlow();
Image PaintPhantom01();
Image PaintPhantom02();

Image PaintCryptWideBackground();
Image PaintCryptWideCloudMask();

// Shared by the background and the cloud mask: what stands against the sky.
void AppendChapelSilhouette(cairo_t* cr);
void PaintSkyTree(cairo_t* cr);
// A star of the night sky, a soft point of light added over the sky.
void PaintStar(Image& bg, const Frame& f, float x, float y, float size, float bright, const Color& tint);
// Dark bark with a rim of moonlight, the branches drawn by the callback.
void PaintMoonlitTree(Image& bg, const Frame& f, const PathFn& branches);

// The wide backdrop's sides, beyond the layout's edges. Each layer is painted
// between the same steps of the backdrop as what stands at its depth in the
// middle; none of it reaches into the layout's own columns.
enum class SideLayer { Far, Buildings, Middle, Near };
void PaintCryptSides(Image& bg, const Frame& f, SideLayer layer);
// Fills whatever of the sides stands against the sky.
void FillSideSilhouettes(cairo_t* cr);

}  // namespace cryptart
