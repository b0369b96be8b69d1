// The witch's room seen wider: what stands left and right of the layout's
// frame. The sides are painted with the room itself (same walls, floor and
// light), then the layout's own picture is laid into the middle.
#include "Noise.h"
#include "Painter.h"
#include "WitchScene.h"

namespace witch {

namespace {
constexpr int H = kCanvasHeight;
}  // namespace

Image SideWindowGlass(const RoomFrame& frame) {
    return PathCoverageIn(frame, [](cairo_t*) {});
}

void PaintSideRoom(Image& albedo, Image& occluder, const RoomFrame& frame) {
    (void)albedo;
    (void)occluder;
    (void)frame;
}

void AddSideLight(Image& light, const RoomFrame& frame) {
    (void)light;
    (void)frame;
}

void AddSideDetails(Image& room, const RoomFrame& frame) {
    (void)room;
    (void)frame;
}

Image PaintRoomWide() {
    Image wide = PaintRoomIn(kWideFrame);
    const Image centre = PaintRoom();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < centre.Width(); ++x) wide.At(x + kWideMargin, y) = centre.At(x, y);
    return wide;
}

}  // namespace witch
