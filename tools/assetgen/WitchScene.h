#pragma once
// The witch's house: shared pieces of its pictures and its cauldron. The room
// is painted around an invisible 3-D cauldron, so the painting needs the
// program's own camera to know where that cauldron lands on the canvas.
#include <cairo.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Assets.h"
#include "Noise.h"
#include "PaintKit.h"

namespace witch {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
    const float l = Length(a);
    return l > 0 ? a * (1 / l) : a;
}

// Where the scene puts the cauldron and the fire (world units, y up).
constexpr Vec3 kCauldronOffset{-2.2f, -0.2f, 10.0f};
constexpr Vec3 kEmitterPosition{-2.2f, -1.5f, 10.0f};

// A world point on the 1024 x 768 canvas: x, y in canvas pixels and the
// depth the device would compare (0 at the near plane, 1 at the far plane).
struct Projected {
    float x = 0, y = 0, depth = 0, w = 1;
};
Projected ProjectToCanvas(Vec3 world);

// The cauldron in its own coordinates, centred on the origin, bowl facing up.
// Triangles are wound clockwise seen from outside, as the device expects.
MeshData CauldronMesh();
// Index of the first triangle of the brew surface (the top cap) in the
// triangle list made by fanning CauldronMesh's faces.
int CauldronBrewFirstFace();

// The cauldron rendered as the camera sees it: per canvas pixel (over the
// whole canvas) the covered fraction, the lit colour, and whether the pixel
// shows the brew surface.
struct CauldronView {
    Image colour;   // straight alpha: a = coverage
    Image brew;     // a = fraction of the pixel that is brew surface
    float left = 0, top = 0, right = 0, bottom = 0;  // canvas bounds
};
const CauldronView& RenderCauldron();

using PathFn = Drawing;
using ShaderFn = Shader;

// The carved face of every pumpkin, in the unit square of its light quad.
void PumpkinFacePath(cairo_t* cr);
// The pumpkin body in the same unit square.
void PumpkinBodyPath(cairo_t* cr);
// Paints a whole pumpkin (body, stem, dimly glowing carving) into a unit
// square mapped onto the canvas by the quad's corners.
void PaintPumpkin(Image& target, float left, float top, float width, float height, float rightRise,
                  float carvingGlow);

// Fire colours from black through embers to white heat, t in 0..1.
Color FireRamp(float t);

// How much of the room a picture shows: the layout's 1024 columns, or the
// wide view whose column 0 is layout x -kWideMargin. Everything is placed in
// layout coordinates, so the wide view paints the same room around the
// layout, and noise and light continue across its edges.
struct RoomFrame {
    int left = 0;  // layout x of the picture's column 0
    int width = kCanvasWidth;
    bool Wide() const { return width > kCanvasWidth; }
    bool Contains(int x) const { return x >= left && x < left + width; }
};
constexpr RoomFrame kLayoutFrame{0, kCanvasWidth};
constexpr RoomFrame kWideFrame{-kWideMargin, kWideCanvasWidth};

// Shade with the path and the shader in layout coordinates.
void ShadeIn(Image& target, const RoomFrame& frame, const Drawing& path, const Shader& shader);
Image PathCoverageIn(const RoomFrame& frame, const Drawing& path);
// Moves a context on a frame-sized surface to layout coordinates.
void ToLayout(cairo_t* cr, const RoomFrame& frame);
// A layout-sized picture placed where the frame sees it, transparent around.
Image Framed(const Image& layout, const RoomFrame& frame);

// The room's surfaces (albedo), shared by its middle and its sides.
float Hash(int a, int b, int seed);
float Fract(float v);
Color Scale(Color c, float k);
// Rough stone blocks in courses; returns the colour with mortar and bevels.
Color Masonry(float x, float y, float blockW, float blockH, Color base, int seed);
Color Plaster(float x, float y);
Color Wood(float along, float across, Color base, int seed);
void Rect(cairo_t* cr, double x0, double y0, double x1, double y1);
// A hewn beam or post.
void PaintTimber(Image& albedo, const RoomFrame& frame, float x0, float y0, float x1, float y1, bool vertical, int seed);
// A bunch of herbs hung from the ceiling beam at hx to dry.
void PaintHerbs(Image& albedo, const RoomFrame& frame, float hx, Random& herbs, Color leafA, Color leafB);
// A glass bottle standing on base: round-bellied or square.
void PaintBottle(Image& albedo, const RoomFrame& frame, float x, float base, float w, float h, Color c, bool round);

// The wide view's sides of the room, in layout coordinates.
constexpr float kLeftTableEnd = -170;   // the foreground table's far end
constexpr float kRightTableEnd = 1112;  // the right table's far end
// How much darker than the layout's edge the firelight leaves the far sides.
constexpr float kSideDarkening = 0.15f;
// The second window's glass, in a frame-sized mask.
Image SideWindowGlass(const RoomFrame& frame);
// Walls, furniture and things on the sides, as albedo; what blocks the fire
// goes into the occluder.
void PaintSideRoom(Image& albedo, Image& occluder, const RoomFrame& frame);
// The sides' own lights (the second window's moon, a candle, pumpkins) and
// their dark pockets; each falls off well before the layout's edges.
void AddSideLight(Image& light, const RoomFrame& frame);
// Flames, pumpkins and glints on the sides, over the lit room.
void AddSideDetails(Image& room, const RoomFrame& frame);

// The pictures.
Image PaintRoom();
const Image& LayoutRoom();
Image PaintRoomWide();
Image PaintRoomIn(const RoomFrame& frame);
// Paints what sits in front of the lit walls: cauldron, iron, pumpkins, glows.
void AddRoomDetails(Image& room, const RoomFrame& frame);
Image PaintRoomLight();
Image PaintCloudMask();
Image PaintCloudMaskWide();
Image PaintWitchHead();
Image PaintEye();
Image PaintCage();
Image PaintPumpkinLight();
Image PaintPumpkinMask();
Image PaintPumpkinFlash();
Image PaintFireplace();
Image PaintSteam();
Image PaintFlame();

// The window of the room on the canvas: the glass (where the clouds show) is
// the arch minus its stone mullions; the frame is the stone around it. The
// wide view's glass adds the second window's panes.
Image WindowGlassMask(const RoomFrame& frame);
void WindowFramePath(cairo_t* cr);

}  // namespace witch
