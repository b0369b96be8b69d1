// The witch's room seen wider: what stands left and right of the layout's
// frame. The sides are painted with the room itself (same walls, floor and
// light), then the layout's own picture is laid into the middle.
//
// Left: a plank door left ajar on a dark stair, a barrel with a pumpkin, a
// tall bookcase with a candle burning and a raven on top, the foreground
// table's far end. Right: the right table's end with a crystal ball, a
// second, round-headed window with a cat on its sill, a chest beneath it, a
// broom on a peg and a low cellar hatch.
#include "Noise.h"
#include "Painter.h"
#include "WitchScene.h"

namespace witch {

namespace {

constexpr int H = kCanvasHeight;
constexpr float kFloorTop = 600;  // where the back wall meets the floor

// The door on the left: an arched opening, the leaf swung in up to kDoorLeaf.
constexpr float kDoorLeft = -392, kDoorRight = -282, kDoorSpring = 410, kDoorLeaf = -324;
// The bookcase against the left wall.
constexpr float kCaseLeft = -226, kCaseRight = -36, kCaseTop = 150;
constexpr float kCaseShelves[] = {250, 350, 450, 550};
constexpr float kCandleX = -150, kCandleFlameY = 300;  // on the second shelf
// The second window: a round-headed arch over the chest.
constexpr float kWindow2Left = 1150, kWindow2Right = 1262, kWindow2Spring = 200, kWindow2Bottom = 322;
constexpr float kWindow2Centre = (kWindow2Left + kWindow2Right) / 2;
// A candle in an iron sconce on the right post.
constexpr float kSconceX = 1313, kSconceFlameY = 290;
// The cat lying on the second window's sill.
constexpr float kCatX = 1150, kCatY = 238, kCatSize = 84;
// The low hatch in the far right corner.
constexpr float kHatchLeft = 1344, kHatchRight = 1424, kHatchSpring = 560;
constexpr float kBallX = 1066, kBallY = 512, kBallRadius = 15;

// Dark pockets for more eyes: centre x, y and reach.
constexpr float kSideEyePockets[][4] = {{-303, 470, 40, 30}, {1383, 572, 40, 26}};

// Side pumpkins, as PaintPumpkin's quads: left, top, width, height, rise.
constexpr float kSidePumpkins[][5] = {{-248, 470, 49, 47, 2}, {1218, 490, 49, 47, 2}};

void RoundArchPath(cairo_t* cr, double left, double right, double spring, double bottom, double inset) {
    const double l = left + inset, r = right - inset, cx = (left + right) / 2;
    cairo_move_to(cr, l, bottom - inset);
    cairo_line_to(cr, l, spring);
    cairo_arc(cr, cx, spring, (r - l) / 2, M_PI, 2 * M_PI);
    cairo_line_to(cr, r, bottom - inset);
    cairo_close_path(cr);
}

void Window2Path(cairo_t* cr, double inset) {
    RoundArchPath(cr, kWindow2Left, kWindow2Right, kWindow2Spring, kWindow2Bottom, inset);
}

void CatPath(cairo_t* cr) { AppendIcon(cr, "cat", kCatX, kCatY, kCatSize, kCatSize); }
// The cat's eyes, where the icon leaves holes; shrunk, the gleam in them.
constexpr float kCatEyes[2][2] = {{0.635f, 0.315f}, {0.835f, 0.315f}};
void CatEyesPath(cairo_t* cr, float size) {
    for (const auto& e : kCatEyes)
        EllipsePath(cr, kCatX + kCatSize * e[0], kCatY + kCatSize * e[1], kCatSize * 0.075f * size,
                    kCatSize * 0.05f * size);
}
void CatEyeHolesPath(cairo_t* cr) { CatEyesPath(cr, 1); }

// How far outside the layout's frame x lies.
float Beyond(float x) { return std::max(0.0f, std::max(-x, x - kCanvasWidth)); }

// The sides' lights reach nothing inside the layout's frame: the layout's
// own picture is laid there unchanged.
float SideFade(float x) { return SmoothStep(0, 120, Beyond(x)); }

void Post(Image& albedo, const RoomFrame& frame, float x0, float x1, int seed) {
    PaintTimber(albedo, frame, x0, 64, x1, kFloorTop, true, seed);
}

void Herbs(Image& albedo, const RoomFrame& frame, float hx, int seed) {
    Random herbs(seed);
    PaintHerbs(albedo, frame, hx, herbs, Rgb(0x6a5a32), Rgb(0x7a4a3a));
}

void Books(Image& albedo, const RoomFrame& frame, Random& random, float& x, float base, float end) {
    for (int b = random.Int(3, 6); b > 0 && x < end - 12; --b) {
        const float bw = random.Range(7, 12), bh = random.Range(30, 48);
        const float lean = b == 1 && random.Uniform() < 0.4f ? 6.0f : 0.0f;
        const Color c = Mix(Rgb(0x4a2a1a), Rgb(0x2a3a2e), random.Uniform());
        ShadeIn(albedo, frame, [=](cairo_t* cr) {
            AppendPolygon(cr, {{x, base}, {x + bw, base}, {x + bw + lean, base - bh}, {x + lean, base - bh}});
        }, [=](float px, float py) {
            const float t = (px - x - lean * (base - py) / bh) / bw;
            const float band = std::fabs(py - (base - bh * 0.8f)) < 1.5f ? 1.4f : 1.0f;
            return Scale(c, (0.6f + 0.6f * std::sin(Clamp01(t) * 3.14159f)) * band);
        });
        x += bw + 1 + lean;
    }
    x += 5;
}

void LeftSide(Image& albedo, Image& occluder, const RoomFrame& frame) {
    // The door: stone surround, the dark stair beyond, the plank leaf.
    const auto opening = [](cairo_t* cr) { RoundArchPath(cr, kDoorLeft, kDoorRight, kDoorSpring, kFloorTop, 0); };
    ShadeIn(albedo, frame, [](cairo_t* cr) { RoundArchPath(cr, kDoorLeft, kDoorRight, kDoorSpring, kFloorTop + 2, -12); },
            [](float x, float y) { return Masonry(x, y, 26, 20, Rgb(0x847e72), 500); });
    ShadeIn(albedo, frame, opening, [](float x, float y) {
        // Two treads climbing away, only just there.
        const float tread = SmoothStep(0.9f, 1.0f, Fract((y - 470) / 46)) * SmoothStep(470, 600, y);
        return Scale(Rgb(0x2a2420), 0.12f + 0.25f * tread + 0.05f * Fbm(x * 0.1f, y * 0.1f, 2, 501));
    });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        // The opening's outline as far as the leaf reaches.
        const double cx = (kDoorLeft + kDoorRight) / 2, r = (kDoorRight - kDoorLeft) / 2;
        cairo_move_to(cr, kDoorLeft, kFloorTop);
        cairo_line_to(cr, kDoorLeft, kDoorSpring);
        cairo_arc(cr, cx, kDoorSpring, r, M_PI, 2 * M_PI - std::acos((kDoorLeaf - cx) / r));
        cairo_line_to(cr, kDoorLeaf, kFloorTop);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float plank = (x - kDoorLeft) / 18;
        const int index = static_cast<int>(std::floor(plank));
        const float fx = plank - index;
        Color c = Scale(Wood(y, x * 2, Rgb(0x4e3422), 502 + index), 0.8f + 0.3f * Hash(index, 0, 503));
        c = Scale(c, SmoothStep(0.0f, 0.08f, fx) * SmoothStep(1.0f, 0.92f, fx) * 0.6f + 0.4f);
        // The leaf's edge toward the gap turns into the dark.
        c = Scale(c, 0.55f + 0.45f * SmoothStep(kDoorLeaf, kDoorLeaf - 30, x));
        for (float strap : {446.0f, 548.0f})
            if (std::fabs(y - strap) < 4) c = Scale(Rgb(0x2a2624), 1.2f - 0.25f * std::fabs(y - strap));
        return c;
    });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, kDoorLeaf - 14, 500, 7, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, kDoorLeaf - 14, 500, 4.6, 2 * M_PI, 0);
    }, [](float x, float) { return Scale(Rgb(0x5a5048), 0.6f + 0.6f * SmoothStep(kDoorLeaf - 21, kDoorLeaf - 7, x)); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kDoorLeft - 10, kFloorTop, kDoorRight + 10, kFloorTop + 7); },
            [](float x, float y) { return Scale(Masonry(x, y * 2, 40, 14, Rgb(0x8a8276), 504), 1.1f); });

    Post(albedo, frame, -262, -236, 505);

    // The bookcase: dark back, two uprights, a cornice and four shelves.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kCaseLeft, kCaseTop, kCaseRight, kFloorTop + 4); },
            [](float x, float y) { return Scale(Wood(y, x * 1.5f, Rgb(0x3a2618), 506), 0.45f); });
    for (float ux : {kCaseLeft, kCaseRight - 8})
        ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, ux, kCaseTop, ux + 8, kFloorTop + 4); },
                [=](float x, float y) { return Scale(Wood(y, x * 3, Rgb(0x5a3e28), 507), 0.7f + 0.5f * (x - ux) / 8); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kCaseLeft - 6, kCaseTop - 10, kCaseRight + 6, kCaseTop + 2); },
            [](float x, float y) {
                return Scale(Wood(x, y * 3, Rgb(0x5a3e28), 508), y < kCaseTop - 6 ? 1.3f : 0.85f);
            });
    for (float s : kCaseShelves)
        ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, kCaseLeft + 8, s, kCaseRight - 8, s + 8); },
                [=](float x, float y) { return Scale(Wood(x, y * 3, Rgb(0x5a3e28), 509), y < s + 3 ? 1.3f : 0.8f); });

    // What the shelves hold; the candle's shelf keeps room for it.
    Random random(510);
    for (float base : kCaseShelves) {
        for (float x = kCaseLeft + 14; x < kCaseRight - 22;) {
            if (base == 350 && x > kCandleX - 24 && x < kCandleX + 18) {
                x = kCandleX + 18;
                continue;
            }
            if (base == 450 && x > -134 && x < -96) {
                x = -96;
                continue;
            }
            const int kind = random.Int(0, 4);
            if (kind >= 3) {
                Books(albedo, frame, random, x, base, kCaseRight - 8);
            } else {
                const float w = random.Range(12, 22), h = random.Range(22, 46);
                if (x + w > kCaseRight - 10) break;
                const Color c = kind == 0 ? Rgb(0x3a5a3a) : kind == 1 ? Rgb(0x5a2e4a) : Rgb(0x7a5a2e);
                PaintBottle(albedo, frame, x, base, w, h, c, kind != 2);
                x += w + random.Range(3, 10);
            }
        }
    }
    // A candle in an iron dish, and a skull a shelf lower.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kCandleX - 4, kCandleFlameY + 10, kCandleX + 4, 346); },
            [](float x, float) { return Scale(Rgb(0xd0c4a6), 0.6f + 0.5f * std::sin((x - kCandleX + 4) / 8 * 3.14159f)); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { EllipsePath(cr, kCandleX, 346, 13, 4); },
            [](float, float y) { return Scale(Rgb(0x3a3430), y < 346 ? 1.2f : 0.7f); });
    // A big specimen jar: something pale floats in the murk.
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, -131, 450);
        cairo_line_to(cr, -131, 416);
        cairo_curve_to(cr, -131, 406, -99, 406, -99, 416);
        cairo_line_to(cr, -99, 450);
        cairo_close_path(cr);
        Rect(cr, -127, 401, -103, 409);
    }, [](float x, float y) {
        if (y < 409) return Scale(Rgb(0x4a3a2a), 0.9f);
        const float t = (x + 131) / 32;
        const float murk = 0.7f + 0.3f * Fbm(x * 0.15f, y * 0.15f, 2, 518);
        Color c = Scale(Rgb(0x4a5a2a), murk * (0.5f + 0.5f * std::sin(t * 3.14159f)));
        const float dx = (x + 114) / 7, dy = (y - 430) / 9;
        if (dx * dx + dy * dy < 1) c = Mix(c, Rgb(0xb0a888), 0.7f * (1 - dx * dx - dy * dy));
        const float shine = std::exp(-(t - 0.25f) * (t - 0.25f) * 60) * 0.35f;
        return Color{Clamp01(c.r + shine), Clamp01(c.g + shine), Clamp01(c.b + shine), 1};
    });
    // The raven keeping watch on the cornice.
    ShadeIn(albedo, frame, [](cairo_t* cr) { AppendIcon(cr, "raven", -118, 84, 58, 58); },
            [](float x, float y) { return Scale(Rgb(0x1c1a22), 0.8f + 0.3f * Fbm(x * 0.2f, y * 0.2f, 2, 511)); });

    // A barrel in front of the post, under the pumpkin.
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, -256, 522);
        cairo_curve_to(cr, -262, 552, -262, 582, -254, 612);
        cairo_line_to(cr, -194, 612);
        cairo_curve_to(cr, -186, 582, -186, 552, -192, 522);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float t = (x + 224) / 36;
        const float round = std::sqrt(Clamp01(1 - t * t));
        const float stave = Fract((x + 256) / 11);
        Color c = Scale(Wood(y, x * 2, Rgb(0x5e4028), 512), (0.35f + 0.75f * round) *
                                                            (0.8f + 0.2f * SmoothStep(0, 0.15f, stave)));
        for (float hoop : {532.0f, 598.0f})
            if (std::fabs(y - hoop) < 4) c = Scale(Rgb(0x3a3430), (0.4f + 0.8f * round) * (y < hoop ? 1.2f : 0.9f));
        return c;
    });
    ShadeIn(albedo, frame, [](cairo_t* cr) { EllipsePath(cr, -224, 522, 32, 6); },
            [](float x, float y) { return Scale(Wood(x, y * 4, Rgb(0x6a4a30), 513), 0.9f); });
    occluder.DrawOver(PathCoverageIn(frame, [](cairo_t* cr) { Rect(cr, -262, 516, -186, 612); }), 0, 0);

    // The foreground table's far leg; on the table a mortar and a few books.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kLeftTableEnd + 2, 650, kLeftTableEnd + 22, H); },
            [](float x, float y) { return Scale(Wood(y, x * 3, Rgb(0x3e2a1c), 411), 0.6f); });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, -116, 586);
        cairo_curve_to(cr, -114, 606, -100, 612, -92, 612);
        cairo_curve_to(cr, -84, 612, -70, 606, -68, 586);
        cairo_close_path(cr);
        cairo_move_to(cr, -100, 588);
        cairo_line_to(cr, -76, 560);
        cairo_line_to(cr, -70, 564);
        cairo_line_to(cr, -92, 590);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float t = (x + 116) / 48;
        return Scale(Rgb(0x8a8478), (0.5f + 0.7f * std::sin(Clamp01(t) * 3.14159f) * (1 - 0.4f * t)) *
                                        (0.85f + 0.15f * Fbm(x * 0.3f, y * 0.3f, 2, 514)));
    });
    Random stack(515);
    float y = 612;
    for (int k = 0; k < 3; ++k) {
        const float bw = stack.Range(34, 46), bh = stack.Range(7, 10), x0 = -62 + stack.Range(-4, 4);
        const Color c = Mix(Rgb(0x5a2a1e), Rgb(0x2e3a4a), stack.Uniform());
        ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, x0, y - bh, x0 + bw, y); }, [=](float, float py) {
            return Scale(c, py < y - bh + 2 ? 1.3f : std::fabs(py - (y - bh / 2)) < 1 ? 0.5f : 0.9f);
        });
        y -= bh;
    }

    Herbs(albedo, frame, -178, 516);
    Herbs(albedo, frame, -346, 517);
}

void RightSide(Image& albedo, Image& occluder, const RoomFrame& frame) {
    // The second window: stone surround, sill, glass left black for the sky.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Window2Path(cr, -14); },
            [](float x, float y) { return Masonry(x, y, 26, 20, Rgb(0x8a8478), 520); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kWindow2Left - 26, 320, kWindow2Right + 26, 340); },
            [](float x, float y) { return Scale(Masonry(x, y, 60, 20, Rgb(0x9a9288), 521), y < 326 ? 1.3f : 0.8f); });
    // Lead cames between the diamond panes, in the glass only.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Window2Path(cr, 9); }, [](float, float) { return Rgb(0x1a1816); });

    // The cat on the sill, watching the room; its eyes catch the fire.
    ShadeIn(albedo, frame, CatPath, [](float x, float y) {
        return Scale(Rgb(0x16141a), 0.8f + 0.4f * Fbm(x * 0.15f, y * 0.15f, 2, 522));
    });
    ShadeIn(albedo, frame, CatEyeHolesPath, [](float, float) { return Rgb(0x16141a); });

    Post(albedo, frame, 1300, 1326, 523);
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        AppendPolygon(cr, {{kSconceX - 3, 340}, {kSconceX + 3, 340}, {kSconceX + 3, 318}, {kSconceX - 3, 318}});
        EllipsePath(cr, kSconceX, 318, 11, 3.5);
    }, [](float, float y) { return Scale(Rgb(0x3a3430), y < 317 ? 1.3f : 0.8f); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kSconceX - 4, kSconceFlameY + 9, kSconceX + 4, 316); },
            [](float x, float) { return Scale(Rgb(0xd0c4a6), 0.6f + 0.5f * std::sin((x - kSconceX + 4) / 8 * 3.14159f)); });

    // The shelves run on past the post, short: jars and a bundle of candles.
    for (float base : {222.0f, 347.0f}) {
        ShadeIn(albedo, frame, [=](cairo_t* cr) { Rect(cr, 1026, base, 1124, base + 10); }, [=](float x, float py) {
            return Scale(Wood(x, py * 3, Rgb(0x5a3e28), 531), py < base + 3 ? 1.3f : 0.9f);
        });
        ShadeIn(albedo, frame, [=](cairo_t* cr) {
            AppendPolygon(cr, {{1110, base + 10}, {1118, base + 10}, {1118, base + 34}});
        }, [](float, float) { return Rgb(0x2a1c14); });
    }
    PaintBottle(albedo, frame, 1034, 222, 24, 38, Rgb(0x3a4a6a), true);
    PaintBottle(albedo, frame, 1064, 222, 14, 46, Rgb(0x5a6a2a), false);
    PaintBottle(albedo, frame, 1086, 222, 18, 28, Rgb(0x7a3a2a), true);
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        for (int k = 0; k < 5; ++k) Rect(cr, 1036 + k * 5, 347 - 30 - (k % 2) * 4, 1040 + k * 5, 347);
    }, [](float x, float) { return Scale(Rgb(0xc8bc9c), 0.6f + 0.4f * std::sin(Fract((x - 1036) / 5) * 3.14159f)); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 1034, 330, 1062, 334); },
            [](float, float) { return Rgb(0x6a3a22); });
    PaintBottle(albedo, frame, 1076, 347, 28, 34, Rgb(0x6a2e5e), true);

    // The chest under the window.
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, 1136, 556);
        cairo_curve_to(cr, 1138, 536, 1150, 534, 1206, 534);
        cairo_curve_to(cr, 1262, 534, 1274, 536, 1276, 556);
        cairo_line_to(cr, 1276, 608);
        cairo_line_to(cr, 1136, 608);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const bool lid = y < 556;
        Color c = Wood(x, y * 2.5f, Rgb(0x5a3a24), 524);
        c = Scale(c, lid ? 0.8f + 0.5f * SmoothStep(556, 538, y) : 0.85f);
        if (std::fabs(y - 556) < 2) c = Scale(c, 0.45f);
        for (float band : {1156.0f, 1256.0f})
            if (std::fabs(x - band) < 5) c = Scale(Rgb(0x3a3632), 0.9f + 0.3f * (band - x) / 5);
        return c;
    });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        Rect(cr, 1198, 560, 1214, 576);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 1206, 568, 2.6, 2 * M_PI, 0);
    }, [](float, float y) { return Scale(Rgb(0x6a5a40), 1.2f - (y - 560) / 30); });
    occluder.DrawOver(PathCoverageIn(frame, [](cairo_t* cr) { Rect(cr, 1136, 534, 1276, 608); }), 0, 0);

    // The broom on its peg and the low hatch to the cellar under it.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, 1381, 200, 1387, 420); },
            [](float x, float y) { return Wood(y, x * 3, Rgb(0x6a4a2a), 525); });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        cairo_move_to(cr, 1378, 404);
        cairo_curve_to(cr, 1368, 440, 1360, 470, 1358, 500);
        cairo_curve_to(cr, 1376, 506, 1394, 506, 1412, 500);
        cairo_curve_to(cr, 1408, 470, 1400, 440, 1390, 404);
        cairo_close_path(cr);
    }, [](float x, float y) {
        const float straw = 0.6f + 0.4f * std::sin(x * 1.7f + 3 * Fbm(x * 0.1f, y * 0.02f, 2, 526));
        const float tie = std::fabs(y - 418) < 3 ? 0.5f : 1.0f;
        return Scale(Rgb(0x8a7040), straw * tie * (0.6f + 0.4f * SmoothStep(500, 420, y)));
    });
    ShadeIn(albedo, frame, [](cairo_t* cr) { EllipsePath(cr, 1384, 200, 5, 5); },
            [](float, float y) { return Scale(Rgb(0x4a3222), y < 199 ? 1.3f : 0.7f); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { RoundArchPath(cr, kHatchLeft, kHatchRight, kHatchSpring, kFloorTop + 2, -9); },
            [](float x, float y) { return Masonry(x, y, 22, 14, Rgb(0x847e72), 527); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { RoundArchPath(cr, kHatchLeft, kHatchRight, kHatchSpring, kFloorTop + 2, 0); },
            [](float x, float y) { return Scale(Rgb(0x1e1a18), 0.15f + 0.05f * Fbm(x * 0.1f, y * 0.1f, 2, 528)); });

    // The right table's far leg; a crystal ball on its stand.
    ShadeIn(albedo, frame, [](cairo_t* cr) { Rect(cr, kRightTableEnd - 20, 576, kRightTableEnd - 6, 690); },
            [](float x, float y) { return Scale(Wood(y, x * 3, Rgb(0x3e2a1c), 401), 0.7f); });
    ShadeIn(albedo, frame, [](cairo_t* cr) {
        AppendPolygon(cr, {{kBallX - 14, 540}, {kBallX + 14, 540}, {kBallX + 9, 524}, {kBallX - 9, 524}});
    }, [](float x, float) { return Scale(Rgb(0x6a5030), 0.6f + 0.6f * SmoothStep(kBallX + 14, kBallX - 10, x)); });
    ShadeIn(albedo, frame, [](cairo_t* cr) { EllipsePath(cr, kBallX, kBallY, kBallRadius, kBallRadius); },
            [](float x, float y) {
                const float dx = (x - kBallX) / kBallRadius, dy = (y - kBallY) / kBallRadius;
                const float swirl = 0.5f + 0.5f * Fbm(x * 0.12f, y * 0.12f, 3, 529);
                return Mix(Rgb(0x2a1a4a), Rgb(0x9a7ad0), Clamp01(swirl * (1 - 0.6f * (dx * dx + dy * dy))));
            });

    Herbs(albedo, frame, 1084, 530);
}

}  // namespace

Image SideWindowGlass(const RoomFrame& frame) {
    Image glass = PathCoverageIn(frame, [](cairo_t* cr) { Window2Path(cr, 9); });
    // Diamond panes: lead cames on both diagonals, and an iron bar across.
    const Image lead = CoverageImage(frame.width, H, [&](cairo_t* cr) {
        ToLayout(cr, frame);
        for (float c = kWindow2Left - 200; c < kWindow2Right + 200; c += 22) {
            cairo_move_to(cr, c, 120);
            cairo_line_to(cr, c + 0.6 * 210, 330);
            cairo_move_to(cr, c, 120);
            cairo_line_to(cr, c - 0.6 * 210, 330);
        }
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
        Rect(cr, kWindow2Left, 236, kWindow2Right, 241);
        Rect(cr, kWindow2Centre - 2.5, 120, kWindow2Centre + 2.5, 330);
        cairo_fill(cr);
        CatPath(cr);
        CatEyeHolesPath(cr);
        cairo_fill(cr);
    });
    for (std::size_t i = 0; i < glass.Pixels().size(); ++i) glass.Pixels()[i].a *= 1 - lead.Pixels()[i].a;
    return glass;
}

void PaintSideRoom(Image& albedo, Image& occluder, const RoomFrame& frame) {
    LeftSide(albedo, occluder, frame);
    RightSide(albedo, occluder, frame);
}

void AddSideLight(Image& light, const RoomFrame& frame) {
    struct Glow {
        float x, y;
        Color colour;
        float strength, radius;
    };
    const Glow glows[] = {
        {kCandleX, kCandleFlameY, Rgb(0xffc070), 0.55f, 130},  // candle on the bookcase
        {kSconceX, kSconceFlameY, Rgb(0xffc070), 0.80f, 120},  // candle on the post
        {kSidePumpkins[0][0] + 24, kSidePumpkins[0][1] + 30, Rgb(0xffa040), 0.40f, 60},  // pumpkin on the barrel
        {kSidePumpkins[1][0] + 24, kSidePumpkins[1][1] + 30, Rgb(0xffa040), 0.40f, 60},  // pumpkin on the chest
        {kBallX, kBallY, Rgb(0x9a70ff), 0.22f, 30},                            // the crystal ball
    };
    for (int y = 0; y < H; ++y)
        for (int px = 0; px < frame.width; ++px) {
            const float x = static_cast<float>(px + frame.left);
            const float fade = SideFade(x);
            if (fade <= 0) continue;
            Color& c = light.At(px, y);
            for (const Glow& g : glows) {
                const float dx = x - g.x, dy = y - g.y, d2 = (dx * dx + dy * dy) / (g.radius * g.radius);
                // The same falloff as the room's lights, cut off far out.
                const float k = g.strength / (1 + d2) * std::exp(-d2 / 9) * fade;
                c.r += g.colour.r * k;
                c.g += g.colour.g * k;
                c.b += g.colour.b * k;
            }
            // Moonlight through the second window, as through the first.
            const float wall = std::exp(-((x - kWindow2Centre) * (x - kWindow2Centre) / 9000 +
                                          (y - 220.0f) * (y - 220.0f) / 26000));
            const float u = (x - kWindow2Centre - (y - 330) * 0.42f) / 70, v = (y - 640) / 50.0f;
            const float patch = y > 600 ? std::exp(-(u * u + v * v) * 1.2f) : 0;
            const float k = (0.16f * wall + 0.35f * patch) * fade;
            c.r += 0.45f * k;
            c.g += 0.6f * k;
            c.b += 1.0f * k;
        }
    // Shadow pockets where more eyes show: the door's gap, the hatch.
    for (const auto& p : kSideEyePockets) {
        for (int y = 0; y < H; ++y)
            for (int px = 0; px < frame.width; ++px) {
                const float dx = (px + frame.left - p[0]) / p[2], dy = (y - p[1]) / p[3];
                const float k = 1 - 0.8f * std::exp(-(dx * dx + dy * dy) * 1.5f);
                Color& c = light.At(px, y);
                c.r *= k;
                c.g *= k;
                c.b *= k;
            }
    }
}

void AddSideDetails(Image& room, const RoomFrame& frame) {
    for (const auto& q : kSidePumpkins) PaintPumpkin(room, q[0] - frame.left, q[1], q[2], q[3], q[4], 0.55f);
    for (int y = 0; y < H; ++y)
        for (int px = 0; px < frame.width; ++px) {
            const float x = static_cast<float>(px + frame.left);
            // Each of these is gone well before the layout's edges.
            if (Beyond(x) <= 0) continue;
            Color& c = room.At(px, y);
            // The candle's flame and halo.
            const float fx = (x - kCandleX) / 3.2f, fy = (y - kCandleFlameY) / 8.0f;
            const float flame = std::exp(-(fx * fx + fy * fy));
            const float halo = std::exp(-((x - kCandleX) * (x - kCandleX) + (y - kCandleFlameY) * (y - kCandleFlameY)) / 500);
            const float gx = (x - kSconceX) / 3.2f, gy = (y - kSconceFlameY) / 8.0f;
            const float sconce = std::exp(-(gx * gx + gy * gy));
            const float sconceHalo = std::exp(-((x - kSconceX) * (x - kSconceX) + (y - kSconceFlameY) * (y - kSconceFlameY)) / 500);
            // The ball's own faint light, and its glint.
            const float bd = ((x - kBallX) * (x - kBallX) + (y - kBallY) * (y - kBallY)) / (kBallRadius * kBallRadius);
            const float ball = std::exp(-bd * 0.8f) * 0.55f;
            const float glint = std::exp(-((x - kBallX + 5) * (x - kBallX + 5) + (y - kBallY + 6) * (y - kBallY + 6)) / 6) * 0.8f;
            // The hazy shaft from the second window.
            const float sx = (x - kWindow2Centre - (y - 200) * 0.42f) / 55;
            const float shaft = y > 200 && y < 700 ? std::exp(-sx * sx) * SmoothStep(700, 320, y) * 0.06f : 0;
            c.r = Clamp01(c.r + (flame + sconce + 0.25f * (halo + sconceHalo) + 0.6f * ball + glint + 0.5f * shaft));
            c.g = Clamp01(c.g + ((flame + sconce) * 0.85f + 0.15f * (halo + sconceHalo) + 0.4f * ball + glint + 0.65f * shaft));
            c.b = Clamp01(c.b + ((flame + sconce) * 0.5f + 0.05f * (halo + sconceHalo) + 1.0f * ball + glint + 1.0f * shaft));
        }
    // The cat's eyes gleam back at the fire.
    ShadeIn(room, frame, [](cairo_t* cr) { CatEyesPath(cr, 0.8f); }, [](float x, float y) {
        const float ex = x - kCatX - kCatSize * (x < kCatX + kCatSize * 0.735f ? 0.635f : 0.835f);
        const float pupil = SmoothStep(0.6f, 1.6f, std::fabs(ex));
        return Mix(Rgb(0x101008), Rgb(0xc8d040), pupil * (0.7f + 0.3f * SmoothStep(kCatY + 30, kCatY + 24, y)));
    });

    // Cobwebs in the far corners.
    Painter webs(frame.width, H);
    cairo_t* cr = webs.Context();
    ToLayout(cr, frame);
    webs.AppendIcon("cobweb", -404, 62, 110, 110);
    webs.AppendIcon("cobweb", 1326, 62, 104, 104, true);
    cairo_set_source_rgba(cr, 0.55, 0.52, 0.6, 0.11);
    cairo_fill(cr);
    room.DrawOver(webs.ToImage(), 0, 0);
}

Image PaintRoomWide() {
    Image wide = PaintRoomIn(kWideFrame);
    const Image& centre = LayoutRoom();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < centre.Width(); ++x) wide.At(x + kWideMargin, y) = centre.At(x, y);
    return wide;
}

}  // namespace witch
