// The witch's room at night: a walk-in fireplace with the cauldron over the
// fire, the witch at its side, shelves and pumpkins, a pointed window with
// the moon. Painted as surfaces (albedo) lit by a light map, so the fire,
// the pumpkins and the moon light everything consistently.
#include "Noise.h"
#include "Painter.h"
#include "WitchScene.h"

namespace witch {

// Maps two integers and a seed to a repeatable value in [0, 1). Unsigned arithmetic lets negative
// indices and overflow wrap in a defined way, and keeping 24 bits lets the float hold the value
// exactly, so 1.0 is never reached.
float Hash(int a, int b, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

// Using floor keeps the result from going negative: -0.25 gives 0.75.
float Fract(float v) { return v - std::floor(v); }

// Alpha is left alone and nothing is clamped, so factors above 1 can push a channel past 1.
// PaintRoom clamps once, after lighting.
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Rough stone blocks in courses; returns the colour with mortar and bevels.
Color Masonry(float x, float y, float blockW, float blockH, Color base, int seed) {
    const int row = static_cast<int>(std::floor(y / blockH));
    // Each course slides by its own share of a block width, so the upright joints of neighbouring
    // courses do not line up.
    const float shift = Hash(row, 0, seed) * blockW;
    const float wobble = 7 * Noise2(x * 0.04f, y * 0.04f, seed + 1);
    // The row was fixed before this shift, so fy can leave 0 to 1 near a joint. The edge distance
    // then turns negative and the point becomes mortar, which makes the joint wavy.
    y += 3 * Noise2(x * 0.03f, y * 0.05f, seed + 4);
    const float bx = x + shift + wobble;
    const int col = static_cast<int>(std::floor(bx / blockW));
    const float fx = bx / blockW - col, fy = y / blockH - row;
    // Distance in pixels to the nearest block border. With 58 by 30 blocks, fx 0.5 and fy 0.1 it
    // is min(29, 3) = 3, which without the noise gives a mortar value of about 0.9, almost pure
    // stone.
    const float edge = std::min(std::min(fx * blockW, (1 - fx) * blockW), std::min(fy * blockH, (1 - fy) * blockH));
    const float mortar = SmoothStep(1.0f, 3.5f, edge + 1.5f * Noise2(x * 0.2f, y * 0.2f, seed + 2));
    // One tone per block, from 0.68 up to just under 1.23, because row and column are constant
    // across a block.
    const float tone = 0.68f + 0.55f * Hash(row, col, seed);
    // Light from above: top bevel bright, bottom bevel dark.
    const float bevel = 1 + 0.25f * SmoothStep(6, 0, fy * blockH) - 0.3f * SmoothStep(6, 0, (1 - fy) * blockH);
    const float rough = (0.78f + 0.3f * Fbm(x * 0.08f, y * 0.08f, 4, seed + 3)) * (0.85f + 0.3f * Fbm(x * 0.015f, y * 0.02f, 3, seed + 5));
    const Color stone = Scale(base, tone * bevel * rough);
    return Mix(Scale(base, 0.4f), stone, mortar);
}

// The streak noise runs at 0.05 across but only 0.004 down, so its blobs are drawn out into
// vertical bands. They fade away between y 60 and y 300.
Color Plaster(float x, float y) {
    const float stain = Fbm(x * 0.006f, y * 0.01f, 4, 301);
    const float fine = Fbm(x * 0.09f, y * 0.09f, 3, 302);
    const float k = 0.78f + 0.18f * stain + 0.08f * fine;
    Color c = Scale(Rgb(0x7a6a58), k);
    // Damp streaks running down from the ceiling.
    c = Scale(c, 1 - 0.25f * SmoothStep(0.3f, 0.8f, Fbm(x * 0.05f, y * 0.004f, 3, 303)) * SmoothStep(300, 60, y));
    return c;
}

// The caller picks the direction of the grain: upright pieces pass y as along and x as across. The
// sine repeats about every 7 units of across, so callers that multiply across by 3 get lines a
// little over 2 pixels apart.
Color Wood(float along, float across, Color base, int seed) {
    const float grain = std::sin(across * 0.9f + 4 * Fbm(along * 0.01f, across * 0.08f, 3, seed)) * 0.5f + 0.5f;
    const float k = 0.75f + 0.2f * grain + 0.15f * Fbm(along * 0.03f, across * 0.2f, 3, seed + 1);
    return Scale(base, k);
}

// Takes two opposite corners, not a size. It adds to the current path without clearing it, so
// several shapes can be filled as one.
void Rect(cairo_t* cr, double x0, double y0, double x1, double y1) { cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0); }

namespace {

// Paints the room in unlit colours from back to front, while a second image gathers in its alpha
// the shapes that block firelight. A light map is then summed per pixel from ambient light, the
// lamps and the moon, with the fire's rays marched through that second image and the cauldron's
// coverage. The product of colour and light is the room; sky and final details go on afterwards,
// so the light map does not dim them. Positions are canvas pixels with y pointing down, and lamps,
// shadow pockets and painted objects are tied together only by matching numbers.
constexpr int W = kCanvasWidth, H = kCanvasHeight;

// Layout of the room on the canvas.
constexpr float kBreastLeft = 205, kBreastRight = 615;   // chimney breast and jambs
// The opening's top edge is kMantelBottom, so moving the mantel also changes the height of the
// hole in the masonry.
constexpr float kOpeningLeft = 245, kOpeningRight = 575;  // fireplace opening
constexpr float kMantelTop = 268, kMantelBottom = 298;
// This rectangle must stay inside the opening on every side: the side faces, ceiling and hearth
// floor fill the strips between the two, such as 245 to 272 on the left, and give the fireplace
// its depth.
constexpr float kInnerLeft = 272, kInnerRight = 548, kInnerTop = 318, kInnerFloor = 548;  // back of the fireplace
constexpr float kOpeningBottom = 578;
constexpr float kFloorTop = 600;
// The floor boards divide by the distance below kVanishY, so it must stay above kFloorTop. With
// 291 and 600 the divisor is at least 309.
constexpr float kVanishX = 512, kVanishY = 291;

// A light that spreads over the canvas, optionally blocked by occluders.
struct Light {
    // Position in canvas pixels. It has to be kept in step by hand with the object that seems to
    // glow.
    float x, y;
    Color colour;
    // Strength is the brightness at the source and radius the distance at which it has halved,
    // since the falloff is 1 / (1 + (d / radius)^2).
    float strength, radius;
    // When set, each pixel pays for a march of up to 47 samples towards it; otherwise the light
    // passes through walls, which suits glows that merely fill the room.
    bool shadowed;
};

// The witch's robe, body and reaching arm (the head is its own layer).
void RobePath(cairo_t* cr) {
    // The same outline paints the robe and blocks the fire, so the shadow follows any change to
    // the shape.
    cairo_move_to(cr, 550, 452);
    cairo_curve_to(cr, 575, 446, 600, 452, 614, 466);
    cairo_curve_to(cr, 630, 490, 634, 540, 644, 590);
    cairo_curve_to(cr, 652, 620, 664, 650, 676, 668);
    cairo_curve_to(cr, 640, 676, 590, 678, 542, 670);
    cairo_curve_to(cr, 544, 640, 538, 600, 540, 560);
    cairo_curve_to(cr, 540, 520, 536, 490, 550, 452);
    cairo_close_path(cr);
}

// Painted over the robe but not added to the occluder, so the sleeve casts no shadow of its own.
void ArmPath(cairo_t* cr) {
    // A loose sleeve: shoulder, bent elbow, and a flared cuff at the wrist.
    cairo_move_to(cr, 568, 456);
    cairo_curve_to(cr, 548, 462, 530, 476, 520, 488);
    cairo_curve_to(cr, 510, 484, 498, 470, 492, 460);
    cairo_line_to(cr, 484, 458);
    cairo_curve_to(cr, 482, 468, 482, 476, 486, 484);
    cairo_line_to(cr, 494, 480);
    cairo_curve_to(cr, 502, 494, 514, 510, 528, 512);
    cairo_curve_to(cr, 548, 510, 570, 494, 580, 474);
    cairo_close_path(cr);
}

// The tables run out of the layout's frame; the wide view sees their ends.
Drawing TablePath(const RoomFrame& frame) {
    if (!frame.Wide())
        return [](cairo_t* cr) { AppendPolygon(cr, {{0, 604}, {246, 604}, {266, 630}, {266, 650}, {0, 650}}); };
    return [](cairo_t* cr) {
        AppendPolygon(cr, {{kLeftTableEnd + 20, 604}, {246, 604}, {266, 630}, {266, 650}, {kLeftTableEnd, 650},
                           {kLeftTableEnd, 630}});
    };
}

Drawing RightTablePath(const RoomFrame& frame) {
    if (!frame.Wide())
        return [](cairo_t* cr) { AppendPolygon(cr, {{696, 538}, {1024, 538}, {1024, 576}, {686, 576}, {686, 556}}); };
    return [](cairo_t* cr) {
        AppendPolygon(cr, {{696, 538}, {kRightTableEnd - 10, 538}, {kRightTableEnd, 556}, {kRightTableEnd, 576},
                           {686, 576}, {686, 556}});
    };
}

}  // namespace

void PaintBottle(Image& albedo, const RoomFrame& frame, float x, float base, float w, float h, Color c, bool round) {
    ShadeIn(albedo, frame, [=](cairo_t* cr) {
        if (round) {
            EllipsePath(cr, x + w / 2, base - h * 0.38f, w / 2, h * 0.38f);
            Rect(cr, x + w * 0.36f, base - h, x + w * 0.64f, base - h * 0.6f);
        } else {
            Rect(cr, x, base - h * 0.75f, x + w, base);
            Rect(cr, x + w * 0.3f, base - h, x + w * 0.7f, base - h * 0.7f);
        }
    }, [=](float px, float py) {
        const float t = (px - x) / w;
        const float shine = std::exp(-(t - 0.3f) * (t - 0.3f) * 40) * 0.8f;
        (void)py;
        return Color{Clamp01(c.r * (0.5f + 0.7f * t * (1 - t) * 4 * 0.5f) + shine * 0.3f),
                     Clamp01(c.g * (0.5f + 0.35f * t) + shine * 0.3f), Clamp01(c.b * (0.5f + 0.35f * t) + shine * 0.3f), 1};
    });
}

void PaintTimber(Image& albedo, const RoomFrame& frame, float x0, float y0, float x1, float y1, bool vertical, int seed) {
    ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, x0, y0, x1, y1); }, [=](float x, float y) {
        const float across = vertical ? x - x0 : y - y0, along = vertical ? y : x;
        const float span = vertical ? x1 - x0 : y1 - y0;
        Color c = Wood(along, across, Rgb(0x4a3222), seed);
        // Rounded edges of a hewn beam.
        const float t = across / span;
        return Scale(c, 0.6f + 0.5f * std::sin(t * 3.14159f) + (vertical ? 0 : 0.2f * (1 - t)));
    });
}

void PaintHerbs(Image& albedo, const RoomFrame& frame, float hx, Random& herbs, Color leafA, Color leafB) {
    const float top = 64, knot = top + herbs.Range(18, 40), length = herbs.Range(34, 52);
    Painter bunch(frame.width, H);
    cairo_t* cr = bunch.Context();
    ToLayout(cr, frame);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, hx, top);
    cairo_line_to(cr, hx, knot);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 0.45, 0.38, 0.28, 1);
    cairo_stroke(cr);
    for (int k = 0; k < 26; ++k) {
        const float spread = herbs.Range(-0.45f, 0.45f), len = length * herbs.Range(0.6f, 1.0f);
        const float ex = hx + std::sin(spread) * len, ey = knot + std::cos(spread) * len;
        cairo_move_to(cr, hx, knot);
        cairo_curve_to(cr, hx + (ex - hx) * 0.3f, knot + len * 0.4f, ex, ey - len * 0.3f, ex, ey);
        cairo_set_line_width(cr, herbs.Range(1.0f, 2.6f));
        const Color leaf = Mix(leafA, leafB, herbs.Uniform());
        cairo_set_source_rgba(cr, leaf.r, leaf.g, leaf.b, 1);
        cairo_stroke(cr);
    }
    albedo.DrawOver(bunch.ToImage(), 0, 0);
}

const Image& LayoutRoom() {
    // Painted once: the narrow picture and the wide one's middle are the same.
    static const Image room = PaintRoomIn(kLayoutFrame);
    return room;
}

Image PaintRoom() { return LayoutRoom(); }

Image PaintRoomIn(const RoomFrame& frame) {
    const int FW = frame.width;
    const float right = static_cast<float>(frame.left + FW);  // layout x past the last column
    Image albedo(FW, H, Color{0, 0, 0, 1});
    Image occluder(FW, H);  // alpha: blocks the fire's direct light

    // Back wall: plaster over a stone plinth.
    for (int y = 0; y < H; ++y)
        for (int px = 0; px < FW; ++px) {
            const int x = px + frame.left;
            Color c = Plaster(x + 0.5f, y + 0.5f);
            if (y > 470) c = Mix(c, Masonry(x, y, 46, 24, Rgb(0x6a5e54), 310), SmoothStep(470, 480, y));
            albedo.At(px, y) = c;
        }
    // Timber posts in the wall and the ceiling.
    auto timber = [&](float x0, float y0, float x1, float y1, bool vertical, int seed) {
        PaintTimber(albedo, frame, x0, y0, x1, y1, vertical, seed);
    };
    ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, frame.left, 0, right, 30); },
          [](float x, float y) { return Scale(Wood(x, y * 3, Rgb(0x2a1e16), 320), 0.7f); });
    timber(frame.left, 22, right, 64, false, 321);
    timber(8, 64, 34, kFloorTop, true, 322);
    timber(640, 64, 664, kFloorTop, true, 323);
    timber(996, 64, 1024, kFloorTop, true, 324);

    // Floor boards running into the room toward the vanishing point.
    ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, frame.left, kFloorTop, right, H); }, [](float x, float y) {
        const float dy = y - kVanishY;
        const float plank = (x - kVanishX) / dy * 5.3f;
        const int index = static_cast<int>(std::floor(plank));
        const float fx = plank - index;
        const float depth = 420 / dy;
        const float seam = Fract(depth * 0.55f + Hash(index, 1, 330));
        Color c = Wood(depth * 60, fx * 40, Rgb(0x4e3624), 331 + index);
        c = Scale(c, 0.85f + 0.3f * Hash(index, static_cast<int>(depth * 0.55f + Hash(index, 1, 330)), 332));
        const float gap = std::min(fx, 1 - fx) * 90 / std::max(1.0f, 477 / dy);
        c = Scale(c, SmoothStep(0.4f, 2.0f, gap * (dy / 477) * 2.2f + 0.3f));
        if (seam < 0.006f) c = Scale(c, 0.7f);
        return c;
    });

    // The chimney breast and the jambs: big stones.
    const PathFn masonryPath = [](cairo_t* cr) {
        Rect(cr, kBreastLeft, 64, kBreastRight, kOpeningBottom + 4);
        cairo_new_sub_path(cr);
        // Opening, cut out (opposite winding).
        AppendPolygon(cr, {{kOpeningLeft, kOpeningBottom + 4}, {kOpeningRight, kOpeningBottom + 4},
                           {kOpeningRight, kMantelBottom}, {kOpeningLeft, kMantelBottom}});
    };
    ShadeIn(albedo, frame, masonryPath, [](float x, float y) {
        Color c = Masonry(x, y, 58, 30, Rgb(0x6e665e), 340);
        // Soot climbing the breast above the opening.
        const float soot = SmoothStep(60, 0, std::fabs(x - 410) - 120) * SmoothStep(120, 300, y);
        return Scale(c, 1 - 0.45f * soot);
    });
    occluder.DrawOver(PathCoverageIn(frame, masonryPath), 0, 0);
    // A dark niche in the breast, where something sits and watches.
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, 378, 232);
        cairo_line_to(cr, 378, 196);
        cairo_curve_to(cr, 378, 172, 438, 172, 438, 196);
        cairo_line_to(cr, 438, 232);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float depth = SmoothStep(232, 190, y) * 0.5f + 0.5f;
        return Color{0.03f * depth + 0.01f * Fbm(x * 0.2f, y * 0.2f, 2, 345), 0.025f * depth, 0.03f * depth, 1};
    });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 372, 232, 444, 240); },
          [](float x, float y) { return Masonry(x, y, 36, 8, Rgb(0x8a8076), 346); });

    // Inside of the fireplace: sooty brick back, side faces, hearth floor.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kInnerLeft, kInnerTop, kInnerRight, kInnerFloor); },
          [](float x, float y) {
              const Color brick = Masonry(x, y, 30, 14, Rgb(0x5a3a2e), 350);
              const float soot = SmoothStep(kInnerFloor, kInnerTop, y) * 0.55f + 0.25f +
                                 0.15f * Fbm(x * 0.03f, y * 0.03f, 3, 351);
              return Scale(brick, Clamp01(1 - soot));
          });
    auto sideFace = [&](float outer, float inner) {
        ShadeIn(albedo, frame, [=](cairo_t* cr) {
            AppendPolygon(cr, {{outer, kMantelBottom}, {inner, kInnerTop}, {inner, kInnerFloor},
                               {outer, kOpeningBottom}});
        }, [=](float x, float y) { return Scale(Masonry(y * 1.3f, x * 2, 22, 16, Rgb(0x5e4a40), 355), 0.55f); });
    };
    sideFace(kOpeningLeft, kInnerLeft);
    sideFace(kOpeningRight, kInnerRight);
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kOpeningLeft, kMantelBottom, kOpeningRight, kInnerTop); },
          [](float x, float y) { return Scale(Masonry(x, y * 2, 50, 30, Rgb(0x4a3c34), 356), 0.5f); });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        AppendPolygon(cr, {{kInnerLeft, kInnerFloor}, {kInnerRight, kInnerFloor}, {kOpeningRight, kOpeningBottom},
                           {kOpeningLeft, kOpeningBottom}});
    }, [](float x, float y) {
        const float ash = 0.5f + 0.5f * Fbm(x * 0.05f, y * 0.2f, 3, 357);
        return Color{0.16f * ash + 0.05f, 0.12f * ash + 0.04f, 0.10f * ash + 0.04f, 1};
    });
    // Hearth slab in front of the opening.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 192, kOpeningBottom, 628, kFloorTop + 6); },
          [](float x, float y) {
              const Color c = Masonry(x, y * 1.6f, 70, 40, Rgb(0x847a70), 358);
              return Scale(c, y < kOpeningBottom + 5 ? 1.25f : 0.8f);
          });
    // Mantel beam with a lit underside.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 186, kMantelTop, 634, kMantelBottom); }, [](float x, float y) {
        const Color c = Wood(x, (y - kMantelTop) * 2, Rgb(0x5a3c26), 360);
        return Scale(c, 0.7f + 0.5f * SmoothStep(kMantelTop, kMantelBottom, y));
    });
    occluder.DrawOver(PathCoverageIn(frame, [](cairo_t* cr) { Rect(cr, 186, kMantelTop, 634, kMantelBottom); }), 0, 0);

    // Things on the mantel: jars and a candle stub, silhouetted.
    Random random(370);
    for (float x = 226; x < 610; x += random.Range(16, 34)) {
        if (x > 392 && x < 430) continue;
        const float w = random.Range(8, 16), h = random.Range(14, 34);
        const Color glass = Mix(Rgb(0x3a5a48), Rgb(0x6a3a5a), random.Uniform());
        ShadeIn(albedo, frame, [=](cairo_t* cr) {
            cairo_move_to(cr, x, kMantelTop);
            cairo_line_to(cr, x, kMantelTop - h * 0.7f);
            cairo_curve_to(cr, x, kMantelTop - h, x + w, kMantelTop - h, x + w, kMantelTop - h * 0.7f);
            cairo_line_to(cr, x + w, kMantelTop);
            cairo_close_path(cr);
            Rect(cr, x + w * 0.3f, kMantelTop - h - 5, x + w * 0.7f, kMantelTop - h + 2);
        }, [=](float px, float) { return Scale(glass, 0.6f + 0.6f * (1 - (px - x) / w)); });
    }

    // Window in the left wall: deep stone reveal and sill.
    ShadeIn(albedo, frame, WindowFramePath, [](float x, float y) { return Masonry(x, y, 26, 20, Rgb(0x8a8478), 380); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 26, 320, 194, 340); },
          [](float x, float y) { return Scale(Masonry(x, y, 60, 20, Rgb(0x9a9288), 381), y < 326 ? 1.3f : 0.8f); });
    const Image glass = WindowGlassMask(frame);
    Lay(albedo, glass, [](int, int) { return Color{0, 0, 0, 1}; });

    // Shelves on the right wall.
    auto shelf = [&](float y) {
        ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, 664, y, 996, y + 10); },
              [=](float x, float py) { return Scale(Wood(x, py * 3, Rgb(0x5a3e28), 390), py < y + 3 ? 1.3f : 0.9f); });
        for (float bx : {690.0f, 960.0f})
            ShadeIn(albedo, frame, [=](cairo_t* cr) {
                AppendPolygon(cr, {{bx, y + 10}, {bx + 8, y + 10}, {bx + 8, y + 34}});
            }, [](float, float) { return Rgb(0x2a1c14); });
    };
    shelf(222);
    shelf(347);
    auto bottle = [&](float x, float base, float w, float h, Color c, bool round) {
        PaintBottle(albedo, frame, x, base, w, h, c, round);
    };
    Random shelfRandom(391);
    for (float base : {222.0f, 347.0f}) {
        for (float x = 676; x < 990;) {
            // Leave room for the pumpkin on the lower shelf.
            if (base == 347.0f && x > 748 && x < 816) {
                x = 818;
                continue;
            }
            const int kind = shelfRandom.Int(0, 3);
            if (kind == 3) {
                // A row of books.
                for (int b = 0; b < shelfRandom.Int(3, 6) && x < 990; ++b) {
                    const float bw = shelfRandom.Range(7, 12), bh = shelfRandom.Range(34, 52);
                    const Color c = Mix(Rgb(0x5a1e1e), Rgb(0x24364a), shelfRandom.Uniform());
                    ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, x, base - bh, x + bw, base); },
                          [=](float px, float) { return Scale(c, 0.6f + 0.6f * std::sin((px - x) / bw * 3.14159f)); });
                    x += bw + 1;
                }
                x += 6;
            } else {
                const float w = shelfRandom.Range(14, 26), h = shelfRandom.Range(26, 52);
                const Color c = kind == 0 ? Rgb(0x2e6a4a) : kind == 1 ? Rgb(0x6a2e5e) : Rgb(0x8a6a3a);
                bottle(x, base, w, h, c, kind != 2);
                x += w + shelfRandom.Range(4, 12);
            }
        }
    }

    // Broom leaning by the shelves.
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        AppendPolygon(cr, {{676, 330}, {682, 330}, {654, 560}, {649, 560}});
    }, [](float x, float y) { return Wood(y, x * 3, Rgb(0x6a4a2a), 395); });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, 648, 548);
        cairo_curve_to(cr, 630, 580, 620, 610, 616, 636);
        cairo_curve_to(cr, 640, 642, 664, 644, 690, 636);
        cairo_curve_to(cr, 680, 610, 670, 580, 658, 548);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float straw = 0.6f + 0.4f * std::sin(x * 1.7f + 3 * Fbm(x * 0.1f, y * 0.02f, 2, 396));
        return Scale(Rgb(0x8a7040), straw * (0.6f + 0.4f * SmoothStep(640, 560, y)));
    });

    if (frame.Wide()) PaintSideRoom(albedo, occluder, frame);

    // A little shelf under the window: a skull and a few jars.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 44, 452, 192, 460); },
          [](float x, float y) { return Scale(Wood(x, y * 3, Rgb(0x5a3e28), 426), y < 455 ? 1.3f : 0.9f); });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, 86, 452);
        cairo_curve_to(cr, 80, 440, 76, 420, 96, 416);
        cairo_curve_to(cr, 118, 412, 124, 432, 116, 444);
        cairo_line_to(cr, 114, 452);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float ex = (x - 94) / 5, ey = (y - 432) / 5, fx = (x - 108) / 5;
        const float socket = std::min(ex * ex + ey * ey, fx * fx + ey * ey);
        const Color bone = Scale(Rgb(0xc8b898), 0.6f + 0.5f * SmoothStep(118, 80, x));
        return socket < 1 ? Rgb(0x100a08) : bone;
    });
    bottle(56, 452, 16, 30, Rgb(0x3a6a4a), true);
    bottle(134, 452, 12, 40, Rgb(0x6a3a6a), false);
    bottle(154, 452, 20, 26, Rgb(0x8a5a2a), true);

    // Right table with a book and a candle.
    ShadeIn(albedo, frame, RightTablePath(frame), [](float x, float y) {
        return Scale(Wood(x, y * 2, Rgb(0x5a3c28), 400), y < 556 ? 1.15f : 0.6f);
    });
    for (float lx : {706.0f, 1000.0f})
        ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, lx, 576, lx + 14, 690); },
              [](float x, float y) { return Scale(Wood(y, x * 3, Rgb(0x3e2a1c), 401), 0.7f); });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, 712, 540);
        cairo_curve_to(cr, 730, 530, 750, 528, 772, 534);
        cairo_curve_to(cr, 792, 526, 812, 528, 826, 536);
        cairo_line_to(cr, 828, 546);
        cairo_line_to(cr, 708, 548);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float lines = 0.85f + 0.15f * std::sin(y * 2.5f) * SmoothStep(0, 4, std::fabs(x - 772));
        return Scale(Rgb(0xc8b088), lines * (std::fabs(x - 772) < 2 ? 0.5f : 1.0f));
    });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 947, 486, 961, 540); },
          [](float x, float) { return Scale(Rgb(0xd8ccb0), 0.7f + 0.4f * std::sin((x - 947) / 14 * 3.14159f)); });

    // Left table in the foreground; its shadowed underside.
    ShadeIn(albedo, frame, TablePath(frame), [](float x, float y) {
        return Scale(Wood(x, y * 2, Rgb(0x5a3e2a), 410), y < 630 ? 1.1f : 0.55f);
    });
    for (float lx : {18.0f, 226.0f})
        ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, lx, 650, lx + 20, H); },
              [](float x, float y) { return Scale(Wood(y, x * 3, Rgb(0x3e2a1c), 411), 0.6f); });
    occluder.DrawOver(PathCoverageIn(frame, TablePath(frame)), 0, 0);

    // The witch: dark robe and the arm reaching over the cauldron.
    const PathFn robe = RobePath;
    ShadeIn(albedo, frame, robe, [](float x, float y) {
        const float folds = 0.75f + 0.25f * std::sin(x * 0.12f + 3 * Fbm(x * 0.02f, y * 0.01f, 2, 420));
        return Scale(Rgb(0x2a1e34), folds);
    });
    ShadeIn(albedo, frame, ArmPath, [](float x, float y) {
        const float fold = 0.8f + 0.2f * std::sin((x + y) * 0.25f + 2 * Fbm(x * 0.05f, y * 0.05f, 2, 421));
        return Scale(Rgb(0x36283e), fold);
    });
    occluder.DrawOver(PathCoverageIn(frame, robe), 0, 0);

    // Bunches of herbs drying from the beam.
    Random herbs(425);
    for (float hx : {700.0f, 748.0f, 872.0f, 936.0f, 566.0f, 236.0f}) {
        PaintHerbs(albedo, frame, hx, herbs, Rgb(0x5a6a32), Rgb(0x8a6a3a));
    }

    // The light map.
    const Light lights[] = {
        {412, 536, Rgb(0xff8a3a), 2.2f, 190, true},      // the fire, through the opening
        {412, 470, Rgb(0xff7a30), 0.40f, 280, false},    // its glow bounced around the room
        {190, 590, Rgb(0xffa040), 0.45f, 70, false},     // pumpkin on the left table
        {860, 528, Rgb(0xffa040), 0.40f, 60, false},     // pumpkin on the right table
        {782, 330, Rgb(0xffa040), 0.40f, 60, false},     // pumpkin on the shelf
        {954, 478, Rgb(0xffc070), 0.50f, 110, false},    // candle
    };
    const Image cauldronMask = Framed(RenderCauldron().colour, frame);
    Image light(FW, H);
    // The wide view gets the layout's own picture in its middle, so there it
    // needs its light only near the edges, where the blur reaches across.
    const auto replaced = [&](int x) { return frame.Wide() && x >= 16 && x < W - 16; };
    for (int y = 0; y < H; ++y) {
        for (int px = 0; px < FW; ++px) {
            const int x = px + frame.left;
            Color sum{0.045f, 0.042f, 0.075f, 1};
            if (replaced(x)) {
                light.At(px, y) = sum;
                continue;
            }
            for (const Light& l : lights) {
                const float dx = x - l.x, dy = y - l.y, d = std::sqrt(dx * dx + dy * dy);
                float k = l.strength / (1 + (d / l.radius) * (d / l.radius));
                if (l.shadowed && d > 14) {
                    // March from the light; the last stretch is the surface itself.
                    float pass = 1;
                    const int steps = 48;
                    for (int s = 1; s < steps && pass > 0.02f; ++s) {
                        const float t = float(s) / steps;
                        if (t * d > d - 10) break;
                        const int sx = static_cast<int>(l.x + dx * t), sy = static_cast<int>(l.y + dy * t);
                        const float block = std::max(occluder.At(sx - frame.left, sy).a, cauldronMask.At(sx - frame.left, sy).a * 0.85f);
                        pass *= 1 - block * 0.35f;
                    }
                    k *= pass;
                }
                sum.r += l.colour.r * k;
                sum.g += l.colour.g * k;
                sum.b += l.colour.b * k;
            }
            light.At(px, y) = sum;
        }
    }
    // Moonlight through the window onto the wall, the table and the floor.
    for (int y = 0; y < H; ++y) {
        for (int x = frame.left; x < 420; ++x) {
            const float wall = std::exp(-((x - 110.0f) * (x - 110.0f) / 9000 + (y - 220.0f) * (y - 220.0f) / 26000));
            // The shaft's footprint, slanting down to the right.
            const float u = (x - 110 - (y - 330) * 0.42f) / 70, v = (y - 640) / 50;
            const float patch = y > 600 ? std::exp(-(u * u + v * v) * 1.2f) : 0;
            const float k = 0.16f * wall + 0.35f * patch;
            Color& c = light.At(x - frame.left, y);
            c.r += 0.45f * k;
            c.g += 0.6f * k;
            c.b += 1.0f * k;
        }
    }
    // Shadow pockets where the eyes show.
    const float pockets[][4] = {{115, 709, 70, 45}, {283, 566, 40, 26}, {513, 560, 34, 24}, {408, 206, 40, 30}};
    for (const auto& p : pockets) {
        for (int y = 0; y < H; ++y)
            for (int px = 0; px < FW; ++px) {
                const int x = px + frame.left;
                const float dx = (x - p[0]) / p[2], dy = (y - p[1]) / p[3];
                const float k = 1 - 0.8f * std::exp(-(dx * dx + dy * dy) * 1.5f);
                Color& c = light.At(px, y);
                c.r *= k;
                c.g *= k;
                c.b *= k;
            }
    }
    if (frame.Wide()) AddSideLight(light, frame);
    light.Blur(1.5f);

    Image room(FW, H, Color{0, 0, 0, 1});
    for (std::size_t i = 0; i < room.Pixels().size(); ++i) {
        const Color& a = albedo.Pixels()[i];
        const Color& l = light.Pixels()[i];
        room.Pixels()[i] = {Clamp01(a.r * l.r), Clamp01(a.g * l.g), Clamp01(a.b * l.b), 1};
    }

    // Night sky in the window (the cloud band passes over it).
    Lay(room, glass, [&](int px, int py) {
        const float x = px + frame.left + 0.5f, y = py + 0.5f;
        const float dx = x - 128, dy = y - 150, d = std::sqrt(dx * dx + dy * dy);
        Color sky = Mix(Rgb(0x0a1030), Rgb(0x2a3a6a), SmoothStep(330, 100, y) * 0.5f + 0.5f * std::exp(-d / 60));
        if (d < 19) {
            const float crater = 0.85f + 0.15f * Fbm(x * 0.2f, y * 0.2f, 3, 430);
            sky = Mix(sky, Scale(Rgb(0xf0ecd8), crater), SmoothStep(19, 17.5f, d));
        }
        if (Hash(static_cast<int>(x), static_cast<int>(y), 431) > 0.9975f) sky = Rgb(0xc8d0ff);
        return sky;
    });

    AddRoomDetails(room, frame);
    return room;
}

}  // namespace witch
