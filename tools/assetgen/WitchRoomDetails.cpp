// The room's finishing touches, painted over the lit walls: the cauldron
// where the invisible mesh stands, iron and hands, pumpkins, the candle, the
// glows; plus the two pictures laid over the room at run time, the firelight
// and the window's cloud mask.
#include "Noise.h"
#include "Painter.h"
#include "WitchScene.h"

namespace witch {

namespace {

constexpr int W = kCanvasWidth, H = kCanvasHeight;
constexpr float kInnerTop = 318;  // top of the fireplace's back wall

}  // namespace

void AddRoomDetails(Image& room, const RoomFrame& frame) {
    const int FW = frame.width;
    // The cauldron, exactly where the invisible mesh stands, then its bail
    // and the pot hook's chain up into the fireplace.
    const CauldronView& cauldron = RenderCauldron();
    room.DrawOver(cauldron.colour, -frame.left, 0);
    Painter iron(FW, H);
    {
        cairo_t* cr = iron.Context();
        ToLayout(cr, frame);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 366, 462);
        cairo_curve_to(cr, 372, 396, 452, 396, 457, 462);
        cairo_set_line_width(cr, 3.2);
        cairo_set_source_rgba(cr, 0.16, 0.10, 0.08, 1);
        cairo_stroke(cr);
        cairo_move_to(cr, 367, 460);
        cairo_curve_to(cr, 373, 400, 410, 402, 412, 410);
        cairo_set_line_width(cr, 1.2);
        cairo_set_source_rgba(cr, 0.9, 0.5, 0.22, 0.7);
        cairo_stroke(cr);
        for (int k = 0; k < 10; ++k) {
            const double y = kInnerTop + 6 + k * 8.4;
            EllipsePath(cr, 412, y, k % 2 ? 1.6 : 3, 4.6);
            cairo_set_line_width(cr, 1.8);
            cairo_set_source_rgba(cr, 0.22 + 0.02 * k, 0.13 + 0.01 * k, 0.09, 1);
            cairo_stroke(cr);
        }
        // Hook.
        cairo_move_to(cr, 412, 398);
        cairo_curve_to(cr, 412, 408, 418, 410, 420, 402);
        cairo_set_line_width(cr, 2.4);
        cairo_set_source_rgba(cr, 0.25, 0.15, 0.1, 1);
        cairo_stroke(cr);
        // Her long spoon, stirring.
        cairo_move_to(cr, 496, 440);
        cairo_line_to(cr, 432, 462);
        cairo_set_line_width(cr, 4);
        cairo_set_source_rgba(cr, 0.42, 0.26, 0.14, 1);
        cairo_stroke(cr);
        cairo_move_to(cr, 494, 442);
        cairo_line_to(cr, 440, 460);
        cairo_set_line_width(cr, 1.2);
        cairo_set_source_rgba(cr, 0.95, 0.6, 0.3, 0.6);
        cairo_stroke(cr);
        // Her bony hand round the spoon: knuckles over the handle, thumb
        // along it, long nails; lit by the brew and the fire.
        cairo_move_to(cr, 486, 458);
        cairo_curve_to(cr, 482, 452, 472, 452, 467, 456);
        cairo_curve_to(cr, 463, 460, 464, 468, 470, 470);
        cairo_curve_to(cr, 476, 472, 484, 470, 488, 466);
        cairo_close_path(cr);
        cairo_pattern_t* skin = cairo_pattern_create_linear(464, 452, 488, 470);
        cairo_pattern_add_color_stop_rgba(skin, 0, 0.62, 0.6, 0.3, 1);
        cairo_pattern_add_color_stop_rgba(skin, 1, 0.22, 0.26, 0.14, 1);
        cairo_set_source(cr, skin);
        cairo_pattern_destroy(skin);
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            const double fx = 471 + k * 4.5;
            cairo_move_to(cr, fx, 456 + k * 0.6);
            cairo_curve_to(cr, fx - 3, 460, fx - 3, 466, fx + 0.5, 469);
            cairo_set_line_width(cr, 1.0);
            cairo_set_source_rgba(cr, 0.12, 0.14, 0.07, 0.9);
            cairo_stroke(cr);
            cairo_move_to(cr, fx - 2.5, 468);
            cairo_line_to(cr, fx - 4.5, 471.5);
            cairo_set_line_width(cr, 1.3);
            cairo_set_source_rgba(cr, 0.16, 0.12, 0.1, 1);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, 474, 455);
        cairo_curve_to(cr, 468, 454, 462, 456, 458, 459);
        cairo_set_line_width(cr, 2.4);
        cairo_set_source_rgba(cr, 0.5, 0.5, 0.26, 1);
        cairo_stroke(cr);
        // The lip of the cauldron catches the fire and the brew.
        cairo_save(cr);
        cairo_translate(cr, 411, 458.6);
        cairo_scale(cr, 45.6, 8.6);
        cairo_arc(cr, 0, 0, 1, 0.15, 3.0);
        cairo_restore(cr);
        cairo_set_line_width(cr, 1.1);
        cairo_set_source_rgba(cr, 0.95, 0.6, 0.3, 0.55);
        cairo_stroke(cr);
        // Firelight on the robe's and sleeve's edges that face the hearth.
        cairo_move_to(cr, 552, 452);
        cairo_curve_to(cr, 538, 490, 542, 520, 541, 560);
        cairo_curve_to(cr, 539, 600, 545, 640, 543, 668);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgba(cr, 1.0, 0.5, 0.2, 0.45);
        cairo_stroke(cr);
        cairo_move_to(cr, 494, 481);
        cairo_curve_to(cr, 502, 494, 514, 509, 528, 511);
        cairo_set_line_width(cr, 2.2);
        cairo_set_source_rgba(cr, 1.0, 0.55, 0.22, 0.5);
        cairo_stroke(cr);
        // Cage chain from the beam down to the pivot of the cage.
        for (int k = 0; k < 22; ++k) {
            const double y = 66 + k * 8.2;
            if (y > 240) break;
            EllipsePath(cr, 306, y, k % 2 ? 1.4 : 2.6, 4.2);
            cairo_set_line_width(cr, 1.6);
            cairo_set_source_rgba(cr, 0.16, 0.12, 0.11, 1);
            cairo_stroke(cr);
        }
    }
    room.DrawOver(iron.ToImage(), 0, 0);

    // Cobwebs in the upper corners, catching a little light.
    {
        Painter webs(FW, H);
        cairo_t* cr = webs.Context();
        ToLayout(cr, frame);
        webs.AppendIcon("cobweb", 30, 60, 130, 130);
        webs.AppendIcon("cobweb", 868, 60, 130, 130, true);
        cairo_set_source_rgba(cr, 0.55, 0.52, 0.6, 0.13);
        cairo_fill(cr);
        room.DrawOver(webs.ToImage(), 0, 0);
    }

    // A spider let down on its thread over the right table.
    {
        Painter spider(FW, H);
        cairo_t* cr = spider.Context();
        ToLayout(cr, frame);
        cairo_move_to(cr, 912, 64);
        cairo_line_to(cr, 912, 372);
        cairo_set_line_width(cr, 0.8);
        cairo_set_source_rgba(cr, 0.6, 0.55, 0.5, 0.5);
        cairo_stroke(cr);
        spider.AppendIcon("hanging-spider", 884, 356, 56, 56);
        cairo_set_source_rgba(cr, 0.07, 0.05, 0.06, 1);
        cairo_fill(cr);
        room.DrawOver(spider.ToImage(), 0, 0);
    }

    // Pumpkins, lit from inside.
    PaintPumpkin(room, 158 - frame.left, 554, 63, 63, 0, 0.55f);
    PaintPumpkin(room, 835 - frame.left, 499, 49, 47, 2, 0.55f);
    PaintPumpkin(room, 758 - frame.left, 300, 49, 47, 2, 0.55f);

    // Candle flame and its halo.
    for (int y = 440; y < 520; ++y)
        for (int x = 910; x < 1000; ++x) {
            const float dx = (x - 954.0f) / 3.2f, dy = (y - 478.0f) / 8.0f;
            const float flame = std::exp(-(dx * dx + dy * dy));
            const float halo = std::exp(-((x - 954.0f) * (x - 954.0f) + (y - 478.0f) * (y - 478.0f)) / 500);
            Color& c = room.At(x - frame.left, y);
            c.r = Clamp01(c.r + flame + 0.25f * halo);
            c.g = Clamp01(c.g + flame * 0.85f + 0.15f * halo);
            c.b = Clamp01(c.b + flame * 0.5f + 0.05f * halo);
        }

    if (frame.Wide()) AddSideDetails(room, frame);

    // Glow of the fire pit and the brew; the hazy moon shaft.
    for (int y = 0; y < H; ++y)
        for (int px = 0; px < FW; ++px) {
            const int x = px + frame.left;
            Color& c = room.At(px, y);
            const float fx = (x - 412.0f) / 120, fy = (y - 545.0f) / 50;
            const float fire = std::exp(-(fx * fx + fy * fy)) * 0.45f;
            const float bx = (x - 411.0f) / 45, by = (y - 455.0f) / 22;
            const float brew = std::exp(-(bx * bx + by * by)) * 0.12f;
            const float sx = (x - 110 - (y - 200) * 0.42f) / 55;
            const float shaft = y > 200 && y < 700 ? std::exp(-sx * sx) * SmoothStep(700, 320, y) * 0.06f : 0;
            c.r = Clamp01(c.r + fire * 1.0f + brew * 0.3f + shaft * 0.5f);
            c.g = Clamp01(c.g + fire * 0.42f + brew * 0.9f + shaft * 0.65f);
            c.b = Clamp01(c.b + fire * 0.1f + brew * 0.35f + shaft * 1.0f);
        }
    // Brew surface glow.
    for (int y = 0; y < H; ++y)
        for (int x = std::max(0, frame.left); x < std::min(W, frame.left + FW); ++x) {
            const float b = cauldron.brew.At(x, y).a;
            if (b <= 0) continue;
            Color& c = room.At(x - frame.left, y);
            c.r = Clamp01(c.r + 0.03f * b);
            c.g = Clamp01(c.g + 0.08f * b);
            c.b = Clamp01(c.b + 0.02f * b);
        }
    // Vignette into the dark corners.
    for (int y = 0; y < H; ++y)
        for (int px = 0; px < FW; ++px) {
            const int x = px + frame.left;
            // Past the layout's edges the darkening keeps its value at the
            // edge and deepens only slowly, so the wide view's sides stay
            // a room seen by the fire rather than a black band.
            const int edge = std::min(std::max(x, 0), W - 1);
            const float dx = (edge - 470.0f) / 620, dy = (y - 430.0f) / 470;
            const float beyond = static_cast<float>(std::abs(x - edge));
            const float k = (1 - 0.65f * SmoothStep(0.35f, 1.3f, dx * dx + dy * dy)) *
                            (1 - kSideDarkening * SmoothStep(0, kWideMargin, beyond));
            Color& c = room.At(px, y);
            c.r *= k;
            c.g *= k;
            c.b *= k;
        }
}

Image PaintRoomLight() {
    // Added over the room at (205, 222) - (772, 643): the fire's flickering
    // light, centred on the fire pit, black at every edge.
    const int w = 640, h = 480;
    const float sx = 567.0f / w, sy = 421.0f / h;
    Image image(w, h, Color{0, 0, 0, 1});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float cx = 205 + (x + 0.5f) * sx, cy = 222 + (y + 0.5f) * sy;
            const float dx = (cx - 412) / 190, dy = (cy - 500) / 150;
            const float glow = std::exp(-(dx * dx + dy * dy) * 1.3f);
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            const float edge = SmoothStep(0, 0.12f, u) * SmoothStep(1, 0.88f, u) * SmoothStep(0, 0.12f, v) * SmoothStep(1, 0.88f, v);
            // The cauldron shades the wall right above it.
            const float ax = (cx - 412) / 40, ay = (cy - 400) / 70;
            const float shade = 1 - 0.5f * std::exp(-(ax * ax + ay * ay));
            const float k = glow * edge * shade * 0.30f;
            image.At(x, y) = {k * 1.0f, k * 0.5f, k * 0.16f, 1};
        }
    }
    return image;
}

namespace {
Image CloudMaskIn(const RoomFrame& frame) {
    // The cloud band covers the frame's width and the layout's y 0 - 512;
    // clouds show only in the windows' glass.
    const Image glass = WindowGlassMask(frame);
    Image mask(frame.width, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < frame.width; ++x) mask.At(x, y) = {1, 1, 1, glass.At(x, y).a};
    return mask;
}
}  // namespace

Image PaintCloudMask() { return CloudMaskIn(kLayoutFrame); }

Image PaintCloudMaskWide() {
    Image mask = CloudMaskIn(kWideFrame);
    // The layout's own mask in the middle, exactly as the narrow view has it.
    const Image centre = PaintCloudMask();
    for (int y = 0; y < centre.Height(); ++y)
        for (int x = 0; x < centre.Width(); ++x) mask.At(x + kWideMargin, y) = centre.At(x, y);
    return mask;
}

}  // namespace witch
