// What the graveyard shows beyond the 4:3 frame on a wide screen. To the
// left, towards the moon: a hill with a ruin, a big old tree, more stones and
// a grave dug and left open. To the right: a tomb on the crest, the iron
// fence going on, a gibbet on a far knoll, and the earth the old tree stands
// in. Nothing here may reach into the frame: its pictures stay as they are.
#include <cmath>

#include "GraveyardLand.h"
#include "Painter.h"

namespace graveyardart {

namespace {

constexpr int W = kLayoutWidth, H = kLayoutHeight;

// A smooth hump, 1 at its middle and exactly 0 from half its width out.
float Hump(float x, float middle, float half) {
    const float t = (x - middle) / half;
    if (t <= -1 || t >= 1) return 0;
    return (1 - t * t) * (1 - t * t);
}

// The trees of the sides keep off the frame by this much: their limbs, and
// the blur that lights them, must not touch a pixel of the 4:3 picture.
constexpr float kClear = 14;

TreeStyle LeftOfFrame(TreeStyle style) {
    style.left = -1e9f;
    style.right = -kClear;
    return style;
}
TreeStyle RightOfFrame(TreeStyle style) {
    style.left = W + kClear;
    return style;
}

void AppendBareTree(cairo_t* cr, Random& random, const TreeStyle& style, float x, float ground, float height,
                    float width) {
    std::vector<Limb> limbs;
    GrowLimb(random, limbs, x, ground, -1.5708f + random.Range(-0.22f, 0.22f), height, width, 3, style);
    for (const Limb& limb : limbs) AppendLimb(cr, limb);
}

// A small piece of the canvas round one thing, in layout coordinates: its
// masks and reliefs are worked out there rather than across the whole wide
// picture.
struct Patch {
    Image& bg;
    const Frame& frame;
    int left, top, width, height;

    Image Cover(const Drawing& draw) const {
        return CoverageImage(width, height, [&](cairo_t* cr) {
            cairo_translate(cr, -left, -top);
            draw(cr);
        });
    }
    // Lays colour(layout x, y) over the canvas wherever the patch's mask covers.
    void Lay(const Image& mask, const PixelColour& colour, float opacity = 1.0f) const {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const int x = left + i, y = top + j, px = x + frame.offset;
                const float m = mask.At(i, j).a * opacity;
                if (m <= 0 || px < 0 || px >= frame.width || y < 0 || y >= H) continue;
                const Color c = colour(x, y);
                Over(bg.At(px, y), c, Clamp01(c.a * m));
            }
    }
    float Facing(const Relief& relief, int x, int y) const { return relief.Facing(x - left, y - top); }
};

void AppendSideTree(cairo_t* cr) {
    // An old tree at the far left, its crown filling the corner that the
    // 4:3 picture leaves as sky.
    Random random(7832);
    TreeStyle style;
    style.gnarl = 0.18f;
    style.rise = 0.025f;
    style.minWidth = 0.4f;
    style.top = 96;
    style = LeftOfFrame(style);
    std::vector<Limb> limbs;
    limbs.push_back({{-336, 676, 19}, {-338, 640, 16}, {-332, 604, 14}, {-336, 574, 13}, {-328, 548, 12}});
    GrowLimb(random, limbs, -328, 550, -1.62f, 140, 12, 6, style);
    GrowLimb(random, limbs, -334, 596, -2.3f, 80, 8, 4, style);
    // Roots.
    limbs.push_back({{-344, 668, 10}, {-368, 676, 7}, {-392, 684, 4}});
    limbs.push_back({{-326, 668, 10}, {-300, 678, 7}, {-276, 684, 4}});
    for (const Limb& limb : limbs) AppendLimb(cr, limb);
}

}  // namespace

float SideHills(float x) {
    // A broad hill far to the left that carries the ruin, and a knoll to the
    // right for the gibbet.
    if (x > -60 && x < 1150) return 0;
    return 44 * Hump(x, -172, 110) + 40 * Hump(x, 1306, 150);
}

const std::vector<Stone> kSideCrestStones = {
    {3, -48, 459, 34, 0.06f},  {1, -112, 458, 52, -0.1f}, {0, -168, 460, 28, 0.04f}, {4, -212, 459, 38, -0.06f},
    {2, -296, 458, 70, 0.03f}, {0, -352, 460, 32, -0.1f}, {0, -396, 459, 26, 0.08f}, {4, 1046, 459, 30, 0.04f},
    {1, 1252, 458, 46, -0.08f}, {0, 1296, 459, 32, 0.1f}, {3, 1358, 458, 44, 0.02f}, {1, 1412, 459, 58, 0.14f},
};

const std::vector<Stone> kSideSlopeStones = {
    {0, -72, 532, 46, -0.08f}, {2, -168, 510, 54, 0.04f}, {3, -262, 556, 50, 0.1f},  {4, -84, 644, 50, 0.05f},
    {3, 1084, 522, 46, -0.06f}, {0, 1258, 552, 58, 0.08f}, {4, 1424, 566, 56, -0.05f}, {1, 1326, 510, 44, 0.09f},
};

void AppendSideRidgeTrees(cairo_t* cr) {
    Random random(7830);
    TreeStyle style;
    style.gnarl = 0.25f;
    style.rise = 0.06f;
    style.minWidth = 0.3f;
    for (float x : {-392.0f, -150.0f, -104.0f})
        AppendBareTree(cr, random, LeftOfFrame(style), x, FarRidge(x) + 3, random.Range(18, 30), 1.8f);
    for (float x : {1072.0f, 1186.0f, 1230.0f, 1410.0f})
        AppendBareTree(cr, random, RightOfFrame(style), x, FarRidge(x) + 3, random.Range(18, 30), 1.8f);
}

void AppendSideWoods(cairo_t* cr, float (*treeLine)(float)) {
    Random random(7831);
    TreeStyle style;
    style.gnarl = 0.3f;
    style.rise = 0.05f;
    style.minWidth = 0.3f;
    for (float x = -34; x > -430; x -= random.Range(26, 70))
        AppendBareTree(cr, random, LeftOfFrame(style), x, treeLine(x) + 4, random.Range(14, 30),
                       random.Range(1.4f, 2.6f));
    for (float x = W + 30; x < W + 430; x += random.Range(26, 70))
        AppendBareTree(cr, random, RightOfFrame(style), x, treeLine(x) + 4, random.Range(14, 30),
                       random.Range(1.4f, 2.6f));
}

void AppendSideLandmarks(cairo_t* cr) {
    AppendIcon(cr, "castle-ruins", -214, FarRidge(-172) - 62, 90, 72);
    AppendIcon(cr, "gibbet", 1290, FarRidge(1306) - 52, 38, 56);
}

void AppendSideSkyline(cairo_t* cr) {
    cairo_move_to(cr, -W, H);
    for (float x = -W; x <= 2 * W; x += 4) cairo_line_to(cr, x, FarRidge(x));
    cairo_line_to(cr, 2 * W, H);
    cairo_close_path(cr);
    AppendSideLandmarks(cr);
    AppendSideTree(cr);
}

void AppendSideWood(cairo_t* cr, float (*crest)(float)) {
    AppendSideTree(cr);
    // The old plot's fence takes up again beyond the tomb.
    for (float x = 1214; x < 1340; x += 34) AppendIcon(cr, "spiked-fence", x, crest(x) - 30, 36, 34);
}

void AppendBlade(cairo_t* cr, float x, float ground, float height, float lean, float width) {
    cairo_move_to(cr, x - width, ground);
    cairo_curve_to(cr, x, ground - height * 0.5f, x + lean * 0.5f, ground - height * 0.9f, x + lean, ground - height);
    cairo_curve_to(cr, x + lean * 0.4f, ground - height * 0.7f, x + width, ground - height * 0.4f, x + width, ground);
    cairo_close_path(cr);
}

void AppendSideGrass(cairo_t* cr) {
    // As thick as the frame's grass, whose blades already lean out over
    // its edges; these keep a blade's lean away from the frame.
    Random random(7833);
    for (const auto& [from, to] : {std::pair<float, float>{-424, -12}, std::pair<float, float>{W + 12, W + 424}})
        for (int i = 0; i < 540; ++i) {
            const float x = random.Range(from, to), ground = random.Range(676, 772);
            const float height = random.Range(8, 30) * (0.5f + 0.5f * SmoothStep(676, 760, ground));
            AppendBlade(cr, x, ground, height, random.Range(-8, 8) * 0.45f, random.Range(0.6f, 1.5f));
        }
}

void PaintSideTombs(Image& bg, const Frame& frame, float (*crest)(float)) {
    // The tomb: a plinth, a front between two pilasters under a pediment,
    // and a dark doorway. The moon catches its upper left edges.
    const float cx = 1150, base = crest(1150) + 4;
    const Patch tombPatch{bg, frame, 1070, 330, 160, 140};
    const Drawing tomb = [&](cairo_t* cr) {
        cairo_rectangle(cr, cx - 60, base - 9, 120, 11);
        cairo_rectangle(cr, cx - 52, base - 66, 104, 58);
        cairo_rectangle(cr, cx - 57, base - 72, 114, 7);
        AppendPolygon(cr, {{cx - 58, base - 71}, {cx, base - 96}, {cx + 58, base - 71}});
        cairo_rectangle(cr, cx - 1.6f, base - 110, 3.2f, 16);
        cairo_rectangle(cr, cx - 6, base - 105, 12, 3);
    };
    const Image body = tombPatch.Cover([&](cairo_t* cr) {
        tomb(cr);
        cairo_fill(cr);
    });
    const Relief relief = MakeRelief(body, 3);
    tombPatch.Lay(body, [&](int x, int y) {
        const float grain = Fbm(x * 0.07f, y * 0.07f, 3, 7834);
        Color c = Mix(Rgb(0x0d0f22), Rgb(0x1e2244), Clamp01(0.4f + grain * 0.5f));
        // Stained darker towards the ground.
        c = Mix(c, Rgb(0x07080f), SmoothStep(base - 40, base, float(y)) * 0.5f);
        return Mix(c, Rgb(0x8c9ad6), Clamp01(tombPatch.Facing(relief, x, y)) * 0.85f);
    });
    // Shadowed seams: under the cornice, the pilasters' inner edges, the
    // doorway. A lit lip below each seam keeps it cut into the stone.
    const Image seams = tombPatch.Cover([&](cairo_t* cr) {
        cairo_rectangle(cr, cx - 52, base - 65, 104, 2.5f);
        cairo_rectangle(cr, cx - 38, base - 63, 2, 54);
        cairo_rectangle(cr, cx + 36, base - 63, 2, 54);
        cairo_rectangle(cr, cx - 60, base - 10, 120, 1.5f);
        cairo_fill(cr);
    });
    tombPatch.Lay(seams, [](int, int) { return Rgb(0x05060e); }, 0.8f);
    const Image door = tombPatch.Cover([&](cairo_t* cr) {
        cairo_move_to(cr, cx - 15, base - 9);
        cairo_line_to(cr, cx - 15, base - 38);
        cairo_arc(cr, cx, base - 38, 15, M_PI, 2 * M_PI);
        cairo_line_to(cr, cx + 15, base - 9);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
    tombPatch.Lay(door, [](int, int) { return Rgb(0x010104); });
    // The iron gate before the doorway, ajar.
    const Image bars = tombPatch.Cover([&](cairo_t* cr) {
        for (int i = 0; i < 4; ++i) cairo_rectangle(cr, cx - 13 + i * 6.5f, base - 46 + (i == 0 ? 4 : 0), 1.2f, 36);
        cairo_rectangle(cr, cx - 14, base - 30, 21, 1.3f);
        cairo_fill(cr);
    });
    tombPatch.Lay(bars, [](int, int) { return Rgb(0x3a4270); }, 0.8f);

    // The open grave on the left slope: a pit, the earth heaped beside it and
    // the spade left standing in the heap. Nobody has filled it in yet.
    const float gx = -150, gy = 640;
    const Patch gravePatch{bg, frame, -300, 540, 220, 150};
    const Pt hole[] = {{gx - 44, gy - 9}, {gx + 40, gy - 11}, {gx + 47, gy + 9}, {gx - 50, gy + 11}};
    const Image pit = gravePatch.Cover([&](cairo_t* cr) {
        AppendPolygon(cr, hole);
        cairo_fill(cr);
    });
    Image pitShadow = pit;
    pitShadow.Blur(5);
    gravePatch.Lay(pitShadow, [](int, int) { return Rgb(0x020205); }, 0.6f);
    gravePatch.Lay(pit, [&](int, int y) {
        // Only the top of the far wall shows, turned from the moon; below
        // it the pit is black.
        return Mix(Rgb(0x16162a), Rgb(0x010103), SmoothStep(gy - 10, gy - 2, float(y)));
    });
    const Image lips = gravePatch.Cover([&](cairo_t* cr) {
        // The cut turf along the far edge catches the moon.
        cairo_set_line_width(cr, 1.4);
        AppendPolyline(cr, {{gx - 45, gy - 9.5}, {gx - 10, gy - 11}, {gx + 41, gy - 11.5}});
        cairo_stroke(cr);
    });
    gravePatch.Lay(lips, [](int, int) { return Rgb(0x7a86bc); }, 0.6f);
    const Image heap = gravePatch.Cover([&](cairo_t* cr) {
        SmoothPath(cr, {{gx - 128, gy + 18}, {gx - 112, gy - 8}, {gx - 88, gy - 28}, {gx - 66, gy - 30},
                        {gx - 48, gy - 14}, {gx - 38, gy + 10}, {gx - 40, gy + 20}},
                   true);
        cairo_fill(cr);
    });
    const Relief heapRelief = MakeRelief(heap, 8);
    gravePatch.Lay(heap, [&](int x, int y) {
        const float clods = Fbm(x * 0.09f, y * 0.09f, 3, 7835);
        Color c = Mix(Rgb(0x0c0c16), Rgb(0x22223a), Clamp01(0.4f + clods * 0.6f));
        return Mix(c, Rgb(0x6c74a4), Clamp01(gravePatch.Facing(heapRelief, x, y)) * 0.7f);
    });
    const Image spade = gravePatch.Cover([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, gx - 84, gy - 22);
        cairo_rotate(cr, 0.22);
        cairo_rectangle(cr, -1.6, -66, 3.2, 60);
        cairo_rectangle(cr, -7, -70, 14, 3);
        AppendPolygon(cr, {{-7, -8}, {7, -8}, {6, 6}, {0, 10}, {-6, 6}});
        cairo_restore(cr);
        cairo_fill(cr);
    });
    const Relief spadeRelief = MakeRelief(spade, 1.5f);
    gravePatch.Lay(spade, [&](int x, int y) {
        return Mix(Rgb(0x0a0a14), Rgb(0x9aa4d8), Clamp01(gravePatch.Facing(spadeRelief, x, y)) * 0.8f);
    });
}

void PaintPaupersGraves(Image& bg, const Frame& frame) {
    // Low mounds down the right slope, each with a cross of two sticks: the
    // graves nobody paid a stone for.
    struct Mound {
        float x, y, size, tilt;
    };
    const Mound mounds[] = {{1196, 618, 0.8f, 0.1f}, {1276, 640, 1.0f, -0.14f}, {1364, 660, 1.15f, 0.2f}};
    const Patch patch{bg, frame, 1140, 560, 290, 136};
    const Image earth = patch.Cover([&](cairo_t* cr) {
        for (const Mound& m : mounds) EllipsePath(cr, m.x, m.y, 34 * m.size, 8 * m.size);
        cairo_fill(cr);
    });
    const Relief earthRelief = MakeRelief(earth, 5);
    patch.Lay(earth, [&](int x, int y) {
        const float clods = Fbm(x * 0.1f, y * 0.1f, 3, 7838);
        Color c = Mix(Rgb(0x0a0a14), Rgb(0x1c1c30), Clamp01(0.4f + clods * 0.6f));
        return Mix(c, Rgb(0x5a6494), Clamp01(patch.Facing(earthRelief, x, y)) * 0.7f);
    });
    const Image sticks = patch.Cover([&](cairo_t* cr) {
        for (const Mound& m : mounds) {
            cairo_save(cr);
            cairo_translate(cr, m.x + 10 * m.size, m.y - 2 * m.size);
            cairo_rotate(cr, m.tilt);
            cairo_scale(cr, m.size, m.size);
            cairo_rectangle(cr, -1.8, -44, 3.6, 46);
            cairo_rectangle(cr, -12, -34, 24, 3.2);
            cairo_restore(cr);
        }
        cairo_fill(cr);
    });
    const Relief stickRelief = MakeRelief(sticks, 1.5f);
    patch.Lay(sticks, [&](int x, int y) {
        return Mix(Rgb(0x0e0c14), Rgb(0x8a90b8), Clamp01(patch.Facing(stickRelief, x, y)) * 0.75f);
    });
}

void PaintTreeFoot(Image& bg, const Frame& frame) {
    // The old tree's mound reaches the frame's right edge with its top at
    // about y 718; beyond it the earth runs down into the grass and a root
    // breaks the surface before it dives back in. Nothing of it is laid
    // left of the frame's edge.
    const Patch patch{bg, frame, W, 690, 250, H - 690};
    const Image mound = patch.Cover([](cairo_t* cr) {
        // Begun inside the frame, so its corner there is not rounded off.
        SmoothPath(cr, {{W - 40, 716}, {W, 716.5f}, {W + 34, 719}, {W + 80, 727}, {W + 140, 742}, {W + 200, 760},
                        {W + 240, 776}, {W - 40, 776}},
                   true);
        cairo_fill(cr);
    });
    // Painted as the tree's own earth is, past the darkened corners: it
    // carries on a sprite that is drawn over them.
    const Relief moundRelief = MakeRelief(mound, 5);
    patch.Lay(mound, [&](int x, int y) {
        const float grain = Fbm(x * 0.07f, y * 0.05f, 4, 7836);
        Color c = Mix(Rgb(0x07070f), Rgb(0x1a1a2c), Clamp01(0.45f + grain * 0.5f));
        const float f = patch.Facing(moundRelief, x, y);
        c = Mix(c, Rgb(0x8797cc), (f > 0 ? std::pow(f, 1.3f) : 0.0f) * 0.9f);
        // Sinking into the dark at the foot, and into the slope further out.
        c = Mix(c, Rgb(0x05050a), SmoothStep(708, 758, float(y)) * 0.8f);
        c.a = 1 - SmoothStep(W + 150, W + 240, float(x));
        return c;
    });
    const Image root = patch.Cover([](cairo_t* cr) {
        AppendLimb(cr, {{W, 757, 6.5f}, {W + 20, 761, 5.5f}, {W + 42, 757, 4.5f}, {W + 64, 762, 3.5f},
                        {W + 80, 770, 3}});
        cairo_fill(cr);
    });
    const Relief rootRelief = MakeRelief(root, 3);
    patch.Lay(root, [&](int x, int y) {
        return Mix(Rgb(0x07070f), Rgb(0x5a6694), Clamp01(patch.Facing(rootRelief, x, y)) * 0.5f);
    });
    Random random(7837);
    const Image grass = patch.Cover([&](cairo_t* cr) {
        for (int i = 0; i < 260; ++i) {
            const float x = random.Range(W + 3, W + 230);
            const float top = 718 + 42 * SmoothStep(W + 20, W + 220, x);
            const float ground = top + random.Range(0, 6);
            const float height = random.Range(6, 22) * (1 - 0.5f * SmoothStep(W + 120, W + 230, x));
            AppendBlade(cr, x, ground, height, random.Range(-9, 7) * 0.5f, random.Range(0.6f, 1.4f));
        }
        cairo_fill(cr);
    });
    patch.Lay(grass, [&](int x, int y) {
        // As dim as the tree's own grass is at its right edge.
        Color c = Mix(Rgb(0x05050a), Rgb(0x2e3654), SmoothStep(758, 705, float(y)) * 0.5f);
        c.a = 1 - 0.7f * SmoothStep(W + 120, W + 230, float(x));
        return c;
    });
}

}  // namespace graveyardart
