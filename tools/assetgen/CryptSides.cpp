// The crypt scene seen wider: what lies beyond the layout's edges on a wide
// screen, in the same moonlight and fog as the middle. To the west an older
// church stands in ruins behind the churchyard wall; to the east a second,
// gothic vault and the cemetery's boundary wall, with a dead tree behind it.
// Everything here keeps clear of the layout's own columns (x 0..1024), where
// the backdrop must stay the picture it has always been.
#include <array>
#include <cmath>

#include "CryptLayout.h"

namespace cryptart {

namespace {

// Fallen stones scattered at a wall's foot: count blocks at random across
// [left, right), their bottoms from base + dyFrom to base + dyTo, of random
// width and height, each turned by up to turn either way.
struct RubbleShape {
    std::uint32_t seed;
    int count;
    float left, right, base, dyFrom, dyTo, wFrom, wTo, hFrom, hTo, turn;
};
PathFn Rubble(const RubbleShape& r) {
    return [r](cairo_t* cr) {
        Random random(r.seed);
        for (int i = 0; i < r.count; ++i) {
            const double x = random.Range(r.left, r.right), y = r.base + random.Range(r.dyFrom, r.dyTo);
            const double w = random.Range(r.wFrom, r.wTo), h = random.Range(r.hFrom, r.hTo);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, random.Range(-r.turn, r.turn));
            cairo_rectangle(cr, -w / 2, -h, w, h);
            cairo_restore(cr);
        }
    };
}

// ---- The ruin, west of the chapel, farther back and paler with distance.

constexpr float kRuinLeft = -340, kRuinRight = -120, kRuinBase = 454;
constexpr float kRuinArchLeft = -302, kRuinArchRight = -238, kRuinArchSpring = 342, kRuinArchApex = 284,
                kRuinArchSill = 422;
constexpr float kRuinSlitLeft = -196, kRuinSlitRight = -172, kRuinSlitSpring = 382, kRuinSlitApex = 360,
                kRuinSlitSill = 426;

void AppendRuinOutline(cairo_t* cr) {
    // A gable end broken off below its apex, the nave wall beside it fallen
    // to a ragged line.
    AppendPolygon(cr, {{kRuinLeft, kRuinBase}, {kRuinLeft, 298}, {-318, 276}, {-290, 250}, {-266, 230},
                       {-258, 236}, {-254, 232}, {-248, 246}, {-240, 250}, {-236, 266}, {-228, 272},
                       {-224, 290}, {-214, 296}, {-210, 318}, {-198, 322}, {-192, 334}, {-176, 338},
                       {-170, 350}, {-150, 352}, {-146, 364}, {-132, 366}, {-128, 378}, {kRuinRight, 380},
                       {kRuinRight, kRuinBase}});
}

void AppendRuinOpenings(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, kRuinArchLeft, kRuinArchSill);
    AppendPointedArch(cr, kRuinArchLeft, kRuinArchRight, kRuinArchSpring, kRuinArchApex);
    cairo_line_to(cr, kRuinArchRight, kRuinArchSill);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, kRuinSlitLeft, kRuinSlitSill);
    AppendPointedArch(cr, kRuinSlitLeft, kRuinSlitRight, kRuinSlitSpring, kRuinSlitApex);
    cairo_line_to(cr, kRuinSlitRight, kRuinSlitSill);
    cairo_close_path(cr);
}

// The wall with the sky showing through its empty windows.
void AppendRuinWall(cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    AppendRuinOutline(cr);
    AppendRuinOpenings(cr);
}

// What is left of the great window's tracery: a mullion snapped off half way
// and a stub of arch clinging to the head.
void AppendRuinTracery(cairo_t* cr) {
    const double mid = (kRuinArchLeft + kRuinArchRight) / 2;
    AppendPolygon(cr, {{mid - 2.5, kRuinArchSill}, {mid - 2.5, 374}, {mid - 1, 368}, {mid + 1.5, 372},
                       {mid + 2.5, 366}, {mid + 2.5, kRuinArchSill}});
    cairo_new_sub_path(cr);
    cairo_arc(cr, kRuinArchLeft + 26, kRuinArchSpring + 4, 26, M_PI * 1.25, M_PI * 1.72);
    cairo_arc_negative(cr, kRuinArchLeft + 26, kRuinArchSpring + 4, 22, M_PI * 1.72, M_PI * 1.25);
    cairo_close_path(cr);
}

void AppendRuinButtresses(cairo_t* cr) {
    AppendPolygon(cr, {{kRuinLeft - 14, kRuinBase + 2}, {kRuinLeft - 14, 368}, {kRuinLeft - 9, 356},
                       {kRuinLeft - 9, 318}, {kRuinLeft + 2, 304}, {kRuinLeft + 2, kRuinBase + 2}});
    AppendPolygon(cr, {{-214, kRuinBase + 2}, {-214, 372}, {-208, 362}, {-202, 366}, {-200, kRuinBase + 2}});
}

// The broken end of the nave wall, turned to the moon.
void AppendRuinEnd(cairo_t* cr) {
    AppendPolygon(cr, {{kRuinRight, 380}, {kRuinRight + 9, 386}, {kRuinRight + 9, kRuinBase - 2},
                       {kRuinRight, kRuinBase}});
}

// ---- The churchyard wall in front of the ruin, broken off short of the chapel.

constexpr float kWallTop = 484, kWallBase = 516, kWallEnd = -46;

void AppendChurchyardWall(cairo_t* cr) {
    AppendPolygon(cr, {{-420, kWallBase}, {-420, kWallTop}, {-84, kWallTop}, {-80, kWallTop + 6},
                       {-70, kWallTop + 8}, {-66, kWallTop + 16}, {-56, kWallTop + 18}, {-52, kWallTop + 26},
                       {kWallEnd, kWallBase}});
}
void AppendWallCoping(cairo_t* cr) { cairo_rectangle(cr, -420, kWallTop - 5, 336, 6); }
constexpr float kPiers[] = {-388, -226};
void AppendPiers(cairo_t* cr) {
    for (float x : kPiers) {
        cairo_rectangle(cr, x - 11, kWallTop - 18, 22, kWallBase + 2 - (kWallTop - 18));
        cairo_rectangle(cr, x - 14, kWallTop - 24, 28, 7);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, kWallTop - 32, 8, 0, 2 * M_PI);
    }
}

// ---- The gothic vault east of the crypt.

constexpr float kVaultLeft = 1100, kVaultRight = 1220, kVaultEaves = 372, kVaultApex = 304, kVaultBase = 460;
constexpr float kVaultSide = 1074;  // its west wall runs back to here
constexpr float kVaultMid = (kVaultLeft + kVaultRight) / 2;
constexpr float kVaultDoorSpring = 420, kVaultDoorApex = 394;

void AppendVaultFront(cairo_t* cr) {
    AppendPolygon(cr, {{kVaultLeft, kVaultBase}, {kVaultLeft, kVaultEaves}, {kVaultMid, kVaultApex},
                       {kVaultRight, kVaultEaves}, {kVaultRight, kVaultBase}});
}
void AppendVaultSide(cairo_t* cr) {
    AppendPolygon(cr, {{kVaultSide, kVaultEaves - 4}, {kVaultLeft, kVaultEaves}, {kVaultLeft, kVaultBase},
                       {kVaultSide, kVaultBase - 5}});
}
void AppendVaultRoof(cairo_t* cr) {
    AppendPolygon(cr, {{kVaultSide - 3, kVaultEaves - 3}, {kVaultMid - 24, kVaultApex - 5}, {kVaultMid, kVaultApex},
                       {kVaultLeft - 2, kVaultEaves + 1}});
}
void AppendVaultPinnacles(cairo_t* cr) {
    for (float x : {kVaultLeft, kVaultRight}) {
        AppendPolygon(cr, {{x - 6, kVaultEaves + 6}, {x - 6, kVaultEaves - 10}, {x, kVaultEaves - 34},
                           {x + 6, kVaultEaves - 10}, {x + 6, kVaultEaves + 6}});
    }
    // The cross on its apex.
    cairo_rectangle(cr, kVaultMid - 3, kVaultApex - 34, 6, 36);
    cairo_rectangle(cr, kVaultMid - 11, kVaultApex - 26, 22, 5);
}
void AppendVaultDoor(cairo_t* cr) {
    cairo_move_to(cr, kVaultMid - 19, kVaultBase);
    cairo_line_to(cr, kVaultMid - 19, kVaultDoorSpring);
    AppendPointedArch(cr, kVaultMid - 19, kVaultMid + 19, kVaultDoorSpring, kVaultDoorApex);
    cairo_line_to(cr, kVaultMid + 19, kVaultBase);
    cairo_close_path(cr);
}
constexpr float kVaultWindowSpring = 346, kVaultWindowApex = 328, kVaultWindowSill = 368;
void AppendVaultWindow(cairo_t* cr) {
    cairo_move_to(cr, kVaultMid - 10, kVaultWindowSill);
    cairo_line_to(cr, kVaultMid - 10, kVaultWindowSpring);
    AppendPointedArch(cr, kVaultMid - 10, kVaultMid + 10, kVaultWindowSpring, kVaultWindowApex);
    cairo_line_to(cr, kVaultMid + 10, kVaultWindowSill);
    cairo_close_path(cr);
}

// ---- The cemetery's boundary wall running off to the east.

constexpr float kBoundaryLeft = 1240, kBoundaryTop = 408, kBoundaryBase = 464;
constexpr float kBoundaryPiers[] = {1252, 1322, 1392};

void AppendBoundaryWall(cairo_t* cr) {
    AppendPolygon(cr, {{kBoundaryLeft, kBoundaryBase}, {kBoundaryLeft, kBoundaryTop + 8}, {1246, kBoundaryTop},
                       {1450, kBoundaryTop}, {1450, kBoundaryBase}});
}
void AppendBoundaryPiers(cairo_t* cr) {
    for (float x : kBoundaryPiers) {
        cairo_rectangle(cr, x - 9, kBoundaryTop - 14, 18, kBoundaryBase + 2 - (kBoundaryTop - 14));
        AppendPolygon(cr, {{x - 12, kBoundaryTop - 13}, {x, kBoundaryTop - 24}, {x + 12, kBoundaryTop - 13}});
    }
}

void PaintEastTree(cairo_t* cr) {
    Random random(1201);
    // Older than the one under the moon, leaning out over the wall.
    PaintBranches(cr, random, 1300, 452, -M_PI / 2 - 0.32, 112, 19, 6);
}

void PaintWestTrees(cairo_t* cr) {
    // A thin line of trees on the far hill behind the ruin.
    Random random(1211);
    for (int i = 0; i < 14; ++i) {
        const float x = random.Range(-405, -70);
        const float base = FarRidge(x) + 4;
        PaintBranches(cr, random, x, base, -M_PI / 2 + random.Range(-0.1f, 0.1f), random.Range(8, 18),
                      random.Range(1.6f, 3.2f), 3);
    }
    Random east(1213);
    for (int i = 0; i < 10; ++i) {
        const float x = east.Range(1040, 1430);
        const float base = FarRidge(x) + 4;
        PaintBranches(cr, east, x, base, -M_PI / 2 + east.Range(-0.1f, 0.1f), east.Range(8, 16),
                      east.Range(1.6f, 3.0f), 3);
    }
}

// Faint mortar courses over a shape, clipped to it.
void PaintCourses(Image& bg, const Frame& f, const PathFn& shape, float top, float bottom, float left, float right,
                  float course, int seed, float strength) {
    const Image joints = Coverage(f, [&](cairo_t* cr) {
        shape(cr);
        cairo_clip(cr);
        cairo_set_line_width(cr, 0.9);
        Random random(seed);
        for (double y = bottom; y > top; y -= course) {
            cairo_move_to(cr, left, y);
            cairo_line_to(cr, right, y);
            const double offset = random.Range(0, 30);
            for (double x = left + offset; x < right; x += random.Range(course * 2, course * 3.2f)) {
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x, y - course);
            }
        }
        cairo_stroke(cr);
    });
    Image dark(f.w, f.h, Color{0.05f, 0.05f, 0.1f, 0});
    for (std::size_t i = 0; i < dark.Pixels().size(); ++i) dark.Pixels()[i].a = joints.Pixels()[i].a * strength;
    bg.DrawOver(dark, 0, 0);
}

// Ivy climbing from the ground: dark leaves, a few with moonlit edges.
void PaintIvy(Image& bg, const Frame& f, int seed, float x, float base, float top, int vines) {
    Image ivy = PaintVector(f, [&](cairo_t* cr) {
        Random random(seed);
        for (int vine = 0; vine < vines; ++vine) {
            double vx = x + vine * 9 + random.Range(-3, 3), vy = base;
            const double topY = top + random.Range(0, (base - top) * 0.5f);
            while (vy > topY) {
                const double nx = vx + random.Range(-6, 6.5f), ny = vy - random.Range(5, 10);
                cairo_set_source_rgba(cr, 0.05, 0.06, 0.07, 1);
                cairo_set_line_width(cr, 1.1);
                cairo_move_to(cr, vx, vy);
                cairo_line_to(cr, nx, ny);
                cairo_stroke(cr);
                const double density = 0.75 - (base - vy) / (base - topY) * 0.55;
                for (int leaf = 0; leaf < 2; ++leaf) {
                    if (random.Uniform() > density) continue;
                    const double lx = nx + random.Range(-10, 10), ly = ny + random.Range(-6, 6);
                    const double r = random.Range(2.0f, 3.8f);
                    const float tone = random.Uniform();
                    cairo_set_source_rgba(cr, 0.06 + 0.04 * tone, 0.08 + 0.06 * tone, 0.09 + 0.06 * tone, 1);
                    cairo_arc(cr, lx, ly, r, 0, 2 * M_PI);
                    cairo_fill(cr);
                    if (random.Uniform() < 0.25f) {
                        cairo_set_source_rgba(cr, 0.26, 0.30, 0.42, 0.4);
                        cairo_arc(cr, lx + r * 0.3, ly - r * 0.35, r * 0.45, 0, 2 * M_PI);
                        cairo_fill(cr);
                    }
                }
                vx = nx;
                vy = ny;
            }
        }
    });
    bg.DrawOver(ivy, 0, 0);
}

// Dark glass behind a window opening, faintly giving back the sky.
void PaintDarkGlass(Image& bg, const Frame& f, const PathFn& opening, float top, float bottom, int seed) {
    const int ox = int(f.left);
    Image glass = Coverage(f, [&](cairo_t* cr) {
        opening(cr);
        cairo_fill(cr);
    });
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            Color& g = glass.At(x, y);
            if (g.a <= 0) continue;
            const float cx = x + ox;
            const float t = Clamp01((y - top) / (bottom - top));
            const float n = 0.5f + 0.5f * Noise2(std::floor(cx / 7.0f) * 0.8f, std::floor(y / 7.0f) * 0.8f, seed);
            const Color c = Mix(Rgb(0x1a1e3c), Rgb(0x07080f), t * 0.8f + 0.2f * n);
            g = {c.r, c.g, c.b, g.a};
        }
    bg.DrawOver(glass, 0, 0);
}

Stone WeatheredWall(int seed, float grimeTop, float grimeBottom, float haze) {
    Stone wall;
    wall.albedo = Rgb(0x6c7090);
    wall.bevel = 2.0f;
    wall.grain = 0.45f;
    wall.grime = 0.7f;
    wall.grimeTop = grimeTop;
    wall.grimeBottom = grimeBottom;
    wall.cracks = 0.5f;
    wall.haze = haze;
    wall.hazeColor = Rgb(0x2a2a52);
    wall.lit = 0.55f;
    wall.seed = seed;
    return wall;
}

// Stars beyond the layout's edges, as thick as in its own sky; they stay off
// the hills, which are already painted under them.
void PaintSideStars(Image& bg, const Frame& f) {
    Random random(1221);
    const float span = kWideMargin - 6;
    for (int i = 0; i < 340; ++i) {
        const float u = random.Range(0, 2 * span);
        const float x = u < span ? -6 - u : kCanvasWidth + 6 + (u - span), y = random.Range(0, 400);
        const float size = random.Range(0.5f, 1.0f) * (random.Uniform() < 0.08f ? 1.8f : 1.0f);
        const float bright = random.Range(0.25f, 0.9f) * (1.0f - y / 430) * SmoothStep(90, 200, std::hypot(x - kMoonX, y - kMoonY)) *
                             SmoothStep(4, 24, FarRidge(x) - y);
        const Color tint = random.Uniform() < 0.3f ? Rgb(0xffe8c8) : Rgb(0xc8d4ff);
        PaintStar(bg, f, x, y, size, bright, tint);
    }
}

void PaintFar(Image& bg, const Frame& f) {
    PaintSideStars(bg, f);
    const Image trees = PaintVector(f, [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0.16, 0.15, 0.30, 1);
        PaintWestTrees(cr);
    });
    bg.DrawOver(trees, 0, 0, 0.85f);
}

void PaintRuin(Image& bg, const Frame& f) {
    const Light light = MoonLightAt(-230, 340, 0.45f);
    Stone wall = WeatheredWall(1101, 260, 470, 0.42f);
    Stone buttress = wall;
    buttress.lit = 0.35f;
    buttress.bevel = 3;
    buttress.seed = 1103;
    PaintStone(bg, f, AppendRuinButtresses, buttress, light);
    PaintStone(bg, f, AppendRuinWall, wall, light);
    PaintCourses(bg, f, AppendRuinWall, 228, kRuinBase, kRuinLeft, kRuinRight, 11, 1105, 0.3f);
    Stone lit = wall;
    lit.albedo = Rgb(0x8a8ea6);
    lit.lit = 1.2f;
    lit.seed = 1107;
    PaintStone(bg, f, AppendRuinEnd, lit, light);
    // The jambs inside the openings that face the moon.
    PaintStone(bg, f, [](cairo_t* cr) {
        AppendRuinOpenings(cr);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, kRuinLeft - 20, 200, kRuinRight - kRuinLeft + 40, 300);
        cairo_save(cr);
        cairo_translate(cr, 5, 0);
        AppendRuinOpenings(cr);
        cairo_restore(cr);
    }, lit, light);
    Stone tracery = lit;
    tracery.lit = 0.8f;
    tracery.bevel = 1.2f;
    tracery.seed = 1109;
    PaintStone(bg, f, AppendRuinTracery, tracery, light);
    // Hood mould over the great window, and a string course.
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 4);
        cairo_new_sub_path(cr);
        AppendPointedArch(cr, kRuinArchLeft - 8, kRuinArchRight + 8, kRuinArchSpring, kRuinArchApex - 9);
        cairo_stroke(cr);
        cairo_rectangle(cr, kRuinLeft - 2, kRuinArchSill, kRuinRight - kRuinLeft + 4, 5);
    }, tracery, light);
    PaintIvy(bg, f, 1111, kRuinLeft + 4, kRuinBase, 300, 4);
    PaintIvy(bg, f, 1113, kRuinRight - 30, kRuinBase, 392, 3);
    // Rubble at its foot.
    Stone rubble = wall;
    rubble.lit = 0.8f;
    rubble.bevel = 1.5f;
    rubble.seed = 1115;
    PaintStone(bg, f, Rubble({1117, 9, -140, -96, kRuinBase, -2, 6, 5, 11, 3, 6, 0.4f}), rubble, light);
}

void PaintChurchyardWall(Image& bg, const Frame& f) {
    const Light light = MoonLightAt(-200, 500, 0.5f);
    Stone wall = WeatheredWall(1121, kWallTop, kWallBase + 10, 0.22f);
    wall.albedo = Rgb(0x626680);
    wall.lit = 0.45f;
    PaintStone(bg, f, AppendChurchyardWall, wall, light);
    PaintCourses(bg, f, AppendChurchyardWall, kWallTop, kWallBase, -420, kWallEnd, 8, 1123, 0.4f);
    Stone coping = wall;
    coping.albedo = Rgb(0x8a8ea4);
    coping.lit = 1.0f;
    coping.bevel = 1.5f;
    coping.seed = 1125;
    PaintStone(bg, f, AppendWallCoping, coping, light);
    Stone pier = wall;
    pier.lit = 0.6f;
    pier.bevel = 2.5f;
    pier.seed = 1127;
    PaintStone(bg, f, AppendPiers, pier, light);
    // The stones that fell from the broken end.
    PaintStone(bg, f, Rubble({1129, 7, -62, -18, kWallBase, -1, 8, 7, 14, 4, 7, 0.5f}), coping, light);
    PaintShadow(bg, f, -200, kWallBase + 4, 240, 7, 0.45f);
    PaintGrass(bg, f, 1131, -420, kWallEnd + 20, [](float) { return kWallBase + 2; }, 12, 260, 0, 30);
}

void PaintVault(Image& bg, const Frame& f) {
    const Light light = MoonLightAt(kVaultMid, 400, 0.5f);
    Stone front = WeatheredWall(1141, 380, 470, 0.3f);
    front.albedo = Rgb(0x7a7a8e);
    front.lit = 0.5f;
    Stone side = front;
    side.lit = 1.15f;
    side.albedo = Rgb(0x8a8ea6);
    side.seed = 1143;
    Stone slate = front;
    slate.albedo = Rgb(0x3c3e56);
    slate.grain = 0.3f;
    slate.grime = 0;
    slate.cracks = 0;
    slate.lit = 1.0f;
    slate.seed = 1145;
    PaintStone(bg, f, AppendVaultSide, side, light);
    PaintStone(bg, f, AppendVaultRoof, slate, light);
    PaintStone(bg, f, AppendVaultFront, front, light);
    PaintCourses(bg, f, AppendVaultFront, kVaultApex, kVaultBase, kVaultLeft, kVaultRight, 10, 1147, 0.3f);
    PaintCourses(bg, f, AppendVaultSide, kVaultEaves, kVaultBase, kVaultSide, kVaultLeft, 10, 1149, 0.25f);
    Stone trim = front;
    trim.albedo = Rgb(0x8e90a6);
    trim.lit = 0.85f;
    trim.bevel = 1.5f;
    trim.grime = 0.3f;
    trim.seed = 1151;
    PaintStone(bg, f, [](cairo_t* cr) {
        // Gable coping and the plinth.
        cairo_set_line_width(cr, 6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        AppendPolyline(cr, {{kVaultLeft - 4, kVaultEaves + 3}, {kVaultMid, kVaultApex - 2},
                            {kVaultRight + 4, kVaultEaves + 3}});
        cairo_stroke(cr);
        cairo_rectangle(cr, kVaultLeft - 4, kVaultBase - 10, kVaultRight - kVaultLeft + 8, 10);
        cairo_fill(cr);
        AppendVaultPinnacles(cr);
    }, trim, light);
    // The door: a moulded arch round an iron door gone dark with rust.
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 7);
        AppendVaultDoor(cr);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 5);
        AppendVaultWindow(cr);
        cairo_stroke(cr);
    }, trim, light);
    {
        Image door = PaintVector(f, [](cairo_t* cr) {
            AppendVaultDoor(cr);
            cairo_set_source_rgba(cr, 0.05, 0.045, 0.06, 1);
            cairo_fill_preserve(cr);
            cairo_clip(cr);
            cairo_set_source_rgba(cr, 0.16, 0.15, 0.2, 1);
            cairo_set_line_width(cr, 1.4);
            for (double x = kVaultMid - 14; x <= kVaultMid + 14; x += 7) {
                cairo_move_to(cr, x, kVaultBase);
                cairo_line_to(cr, x, kVaultDoorApex);
            }
            for (double y : {430.0, 446.0}) {
                cairo_move_to(cr, kVaultMid - 20, y);
                cairo_line_to(cr, kVaultMid + 20, y);
            }
            cairo_stroke(cr);
        });
        bg.DrawOver(door, 0, 0);
    }
    PaintDarkGlass(bg, f, AppendVaultWindow, kVaultWindowApex, kVaultWindowSill, 1153);
    {
        Image leads = Coverage(f, [](cairo_t* cr) {
            AppendVaultWindow(cr);
            cairo_clip(cr);
            cairo_set_line_width(cr, 1.0);
            cairo_move_to(cr, kVaultMid, kVaultWindowApex);
            cairo_line_to(cr, kVaultMid, kVaultWindowSill);
            for (double y = kVaultWindowSpring - 6; y < kVaultWindowSill; y += 8) {
                cairo_move_to(cr, kVaultMid - 10, y);
                cairo_line_to(cr, kVaultMid + 10, y);
            }
            cairo_stroke(cr);
        });
        for (Color& c : leads.Pixels()) c = {0.02f, 0.02f, 0.04f, c.a * 0.6f};
        bg.DrawOver(leads, 0, 0);
    }
    // A winged hourglass carved over the door: time runs out here too.
    Stone relief = trim;
    relief.bevel = 1.0f;
    relief.seed = 1155;
    PaintStone(bg, f, [](cairo_t* cr) {
        const double x = kVaultMid, y = 386;
        AppendPolygon(cr, {{x - 5, y - 7}, {x + 5, y - 7}, {x + 1, y}, {x + 5, y + 7}, {x - 5, y + 7}, {x - 1, y}});
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, x + s * 6, y);
            cairo_curve_to(cr, x + s * 12, y - 8, x + s * 20, y - 6, x + s * 26, y - 2);
            cairo_curve_to(cr, x + s * 20, y + 1, x + s * 12, y + 4, x + s * 6, y + 2);
            cairo_close_path(cr);
        }
    }, relief, light);
    PaintIvy(bg, f, 1157, kVaultRight - 26, kVaultBase, 372, 3);
    PaintShadow(bg, f, kVaultMid + 30, kVaultBase + 2, 90, 6, 0.5f);
}

void PaintBoundary(Image& bg, const Frame& f) {
    const Light light = MoonLightAt(1340, 430, 0.5f);
    Stone wall = WeatheredWall(1161, kBoundaryTop, kBoundaryBase + 10, 0.35f);
    wall.albedo = Rgb(0x666a86);
    wall.lit = 0.5f;
    PaintStone(bg, f, AppendBoundaryWall, wall, light);
    PaintCourses(bg, f, AppendBoundaryWall, kBoundaryTop, kBoundaryBase, kBoundaryLeft, 1450, 9, 1163, 0.35f);
    // Memorial tablets let into the wall between the piers.
    Stone tablet = wall;
    tablet.albedo = Rgb(0x8c8ca0);
    tablet.lit = 0.8f;
    tablet.bevel = 1.5f;
    tablet.grime = 0.5f;
    tablet.seed = 1165;
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_rectangle(cr, 1272, 420, 30, 26);
        cairo_rectangle(cr, 1344, 418, 26, 30);
        cairo_rectangle(cr, 1408, 422, 24, 22);
    }, tablet, light);
    Engrave(bg, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 1.2);
        for (const auto& t : {std::array<double, 3>{1276, 1298, 427}, std::array<double, 3>{1348, 1366, 426},
                              std::array<double, 3>{1411, 1429, 428}})
            for (int line = 0; line < 3; ++line) {
                cairo_move_to(cr, t[0] + (line == 1) * 3, t[2] + line * 6);
                cairo_line_to(cr, t[1] - (line == 1) * 3, t[2] + line * 6);
            }
        cairo_stroke(cr);
    }, light, 0.5f);
    Stone pier = wall;
    pier.lit = 0.7f;
    pier.bevel = 2.5f;
    pier.seed = 1167;
    PaintStone(bg, f, AppendBoundaryPiers, pier, light);
    PaintShadow(bg, f, 1345, kBoundaryBase + 2, 120, 6, 0.45f);
}

void PaintBuildings(Image& bg, const Frame& f) {
    PaintRuin(bg, f);
    PaintMoonlitTree(bg, f, PaintEastTree);
    PaintBoundary(bg, f);
    PaintVault(bg, f);
}

// ---- Graves out in the open, small with distance.

struct FarStone {
    int kind;  // 0 rounded, 1 shouldered, 2 cross, 3 gothic
    float x, base, width, height, lean;
};

void PaintMiddleGraves(Image& bg, const Frame& f) {
    const FarStone stones[] = {
        {0, -372, 548, 18, 30, 0.08f},  {2, -330, 556, 14, 34, -0.1f},  {1, -276, 544, 22, 30, 0.02f},
        {3, -160, 560, 16, 34, -0.05f}, {0, -112, 540, 14, 24, 0.15f},  {1, 1078, 556, 20, 30, -0.06f},
        {2, 1150, 536, 12, 30, 0.05f},  {0, 1204, 560, 18, 32, -0.12f}, {3, 1286, 544, 16, 36, 0.03f},
        {1, 1352, 566, 22, 30, 0.1f},   {2, 1412, 548, 14, 32, -0.04f},
    };
    int seed = 1171;
    for (const FarStone& s : stones) {
        Stone stone;
        stone.albedo = Rgb(0x6a6a82);
        stone.bevel = 1.5f;
        stone.grain = 0.4f;
        stone.grime = 0.7f;
        stone.grimeTop = s.base - s.height;
        stone.grimeBottom = s.base + 10;
        stone.lit = 0.7f;
        stone.haze = 0.25f;
        stone.hazeColor = Rgb(0x2e2e58);
        stone.seed = seed++;
        const Light light = MoonLightAt(s.x, s.base - s.height / 2, 0.5f);
        PaintStone(bg, f, [&s](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, s.x, s.base);
            cairo_rotate(cr, s.lean);
            const double half = s.width / 2;
            switch (s.kind) {
            case 0: AppendRoundedStone(cr, -half, half, -s.height, 0); break;
            case 1: AppendShoulderedStone(cr, -half, half, -s.height, 0); break;
            case 2: AppendLatinCross(cr, 0, -s.height, 0, s.width * 0.3); break;
            default: AppendGothicStone(cr, -half, half, -s.height, 0); break;
            }
            cairo_restore(cr);
        }, stone, light);
        // Shadows fall away from the moon.
        PaintShadow(bg, f, s.x - light.x * 10, s.base + 2, s.width * 0.9f, 3.5f, 0.45f);
    }
}

// ---- The near graves, and the ground the sprites' edges run on into.

void PaintWestNear(Image& bg, const Frame& f) {
    // The big grave's dark earth (the same patch as on its sprite, whose
    // frame cuts it at the edge) and long grass carry on past the edge.
    PaintEarth(bg, f, 190, 790, 320, 70, 901);
    PaintEarth(bg, f, -250, 796, 200, 60, 1181);
    Stone stone;
    stone.albedo = Rgb(0x62627a);
    stone.bevel = 3.5f;
    stone.grain = 0.5f;
    stone.grime = 0.85f;
    stone.grimeTop = 600;
    stone.grimeBottom = 768;
    stone.cracks = 0.6f;
    stone.lit = 0.6f;
    stone.seed = 1183;

    // A broken column on its pedestal: a life cut short.
    const Light lc = MoonLightAt(-118, 620, 0.4f);
    Stone pedestal = stone;
    pedestal.albedo = Rgb(0x74748a);
    pedestal.seed = 1185;
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_rectangle(cr, -154, 700, 72, 34);
        cairo_rectangle(cr, -146, 640, 56, 62);
        cairo_rectangle(cr, -150, 632, 64, 10);
    }, pedestal, lc);
    Stone column = stone;
    column.albedo = Rgb(0x8a8a9e);
    column.lit = 0.8f;
    column.bevel = 6;
    column.seed = 1187;
    PaintStone(bg, f, [](cairo_t* cr) {
        AppendPolygon(cr, {{-136, 632}, {-136, 520}, {-130, 512}, {-124, 522}, {-117, 506}, {-110, 516},
                           {-104, 510}, {-100, 520}, {-100, 632}});
    }, column, lc);
    Engrave(bg, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 1.0);
        for (double x = -130; x < -100; x += 7) {
            cairo_move_to(cr, x, 628);
            cairo_line_to(cr, x, 524);
        }
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.0);
        for (int line = 0; line < 3; ++line) {
            const double y = 656 + line * 12, w = line == 1 ? 14 : 20;
            cairo_move_to(cr, -118 - w, y);
            cairo_line_to(cr, -118 + w, y);
        }
        cairo_stroke(cr);
    }, lc, 0.45f);
    // A laurel wreath hung over the break.
    {
        Image wreath = PaintVector(f, [](cairo_t* cr) {
            Random random(1189);
            cairo_set_source_rgba(cr, 0.06, 0.08, 0.08, 1);
            for (int i = 0; i < 18; ++i) {
                const double a = i * 2 * M_PI / 18;
                const double x = -118 + 17 * std::cos(a), y = 546 + 7 * std::sin(a);
                EllipsePath(cr, x, y, 4, 2, a + random.Range(-0.4f, 0.4f));
                cairo_fill(cr);
            }
            cairo_set_source_rgba(cr, 0.32, 0.38, 0.48, 0.5);
            for (int i = 0; i < 8; ++i) {
                const double a = M_PI + i * M_PI / 8;
                EllipsePath(cr, -118 + 17 * std::cos(a) + 1, 545 + 7 * std::sin(a), 2, 1, a);
                cairo_fill(cr);
            }
        });
        bg.DrawOver(wreath, 0, 0);
    }
    PaintShadow(bg, f, -150, 736, 80, 8, 0.5f);

    // A tall pointed headstone leaning back.
    const Light lg = MoonLightAt(-300, 640, 0.4f);
    auto gothic = [](double dx) {
        return [dx](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, -300 + dx, 748);
            cairo_rotate(cr, 0.07);
            AppendGothicStone(cr, -40, 40, -190, 0);
            cairo_restore(cr);
        };
    };
    Stone edge = stone;
    edge.lit = 0.25f;
    edge.seed = 1191;
    PaintStone(bg, f, gothic(-7), edge, lg);
    PaintStone(bg, f, gothic(0), stone, lg);
    Engrave(bg, f, [](cairo_t* cr) {
        cairo_translate(cr, -300, 748);
        cairo_rotate(cr, 0.07);
        cairo_set_line_width(cr, 2.4);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, -146, 11, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.0);
        const double widths[] = {26, 20, 24, 14};
        for (int line = 0; line < 4; ++line) {
            const double y = -112 + line * 14;
            cairo_move_to(cr, -widths[line], y);
            cairo_line_to(cr, widths[line], y);
        }
        cairo_stroke(cr);
    }, lg, 0.55f);
    PaintShadow(bg, f, -290, 752, 70, 10, 0.5f);

    // A small wooden cross, sunk askew.
    Image cross = PaintVector(f, [](cairo_t* cr) {
        cairo_translate(cr, -212, 742);
        cairo_rotate(cr, -0.16);
        cairo_set_source_rgba(cr, 0.08, 0.07, 0.09, 1);
        cairo_rectangle(cr, -5, -96, 10, 96);
        cairo_rectangle(cr, -26, -74, 52, 9);
        cairo_fill(cr);
        // Weathered grain, and moonlight along the edges turned to it.
        cairo_set_source_rgba(cr, 0.03, 0.03, 0.05, 0.8);
        cairo_set_line_width(cr, 0.8);
        for (double x : {-2.0, 1.5}) {
            cairo_move_to(cr, x, -94);
            cairo_line_to(cr, x + 0.5, 0);
        }
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, 0.42, 0.45, 0.62, 0.7);
        cairo_rectangle(cr, 3.8, -96, 1.4, 96);
        cairo_rectangle(cr, -26, -74, 52, 1.4);
        cairo_fill(cr);
    });
    bg.DrawOver(cross, 0, 0);

    PaintGrass(bg, f, 1195, -420, 0, [](float x) { return 768.0f - 6 * std::sin(x * 0.02f); }, 46, 520);
    PaintGrass(bg, f, 1197, -420, 0, [](float x) { return 756.0f + 8 * std::sin(x * 0.013f); }, 30, 260);
    PaintGrass(bg, f, 1199, -190, -40, [](float) { return 738.0f; }, 22, 90, 20, 20);
}

void PaintEastNear(Image& bg, const Frame& f) {
    // The crypt's patch of ground and the tomb's earth, cut by their sprites'
    // frames at the edge, run on past it as those sprites paint them.
    {
        Image ground(f.w, f.h);
        PaintEarth(ground, f, 860, 708, 190, 22, 723);
        PaintShadow(ground, f, 960, 672, 70, 12, 0.5f);
        for (int y = 0; y < f.h; ++y) {
            const float k = 1.0f - SmoothStep(700, 712, f.Cy(y));
            for (int x = 0; x < f.w; ++x) ground.At(x, y).a *= k;
        }
        bg.DrawOver(ground, 0, 0);
    }
    PaintEarth(bg, f, 922, 758, 120, 26, 803);
    PaintEarth(bg, f, 1230, 796, 230, 60, 1303);
    Stone stone;
    stone.albedo = Rgb(0x7e7c8e);
    stone.bevel = 3.0f;
    stone.grain = 0.45f;
    stone.grime = 0.8f;
    stone.grimeTop = 640;
    stone.grimeBottom = 768;
    stone.cracks = 0.5f;
    stone.lit = 0.6f;
    stone.seed = 1305;

    // A broad shouldered headstone with a skull and crossed bones.
    const Light ls = MoonLightAt(1150, 660, 0.45f);
    auto headstone = [](double dx) {
        return [dx](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, 1152 + dx, 756);
            cairo_rotate(cr, -0.06);
            AppendShoulderedStone(cr, -46, 46, -150, 0);
            cairo_restore(cr);
        };
    };
    Stone edge = stone;
    edge.lit = 0.95f;
    edge.seed = 1307;
    PaintStone(bg, f, headstone(-6), edge, ls);
    PaintStone(bg, f, headstone(0), stone, ls);
    Stone relief = stone;
    relief.bevel = 1.5f;
    relief.lit = 0.85f;
    relief.seed = 1309;
    PaintStone(bg, f, Coverage(f, [](cairo_t* cr) {
        cairo_translate(cr, 1152, 756);
        cairo_rotate(cr, -0.06);
        AppendIcon(cr, "skull-crossed-bones", -20, -128, 40, 42);
        cairo_fill(cr);
    }), relief, ls);
    Engrave(bg, f, [](cairo_t* cr) {
        cairo_translate(cr, 1152, 756);
        cairo_rotate(cr, -0.06);
        cairo_set_line_width(cr, 2.0);
        const double widths[] = {30, 22, 26};
        for (int line = 0; line < 3; ++line) {
            const double y = -70 + line * 14;
            cairo_move_to(cr, -widths[line], y);
            cairo_line_to(cr, widths[line], y);
        }
        cairo_stroke(cr);
    }, ls, 0.55f);
    PaintShadow(bg, f, 1170, 758, 70, 9, 0.5f);

    // An urn on a pedestal, draped.
    const Light lu = MoonLightAt(1290, 640, 0.45f);
    Stone marble = stone;
    marble.albedo = Rgb(0x9898aa);
    marble.lit = 0.8f;
    marble.bevel = 3.5f;
    marble.seed = 1311;
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_rectangle(cr, 1264, 700, 56, 40);
        cairo_rectangle(cr, 1270, 652, 44, 50);
        cairo_rectangle(cr, 1266, 646, 52, 8);
    }, stone, lu);
    PaintStone(bg, f, [](cairo_t* cr) {
        const double x = 1292, b = 646;
        AppendPolyline(cr, {{x - 12, b}, {x + 12, b}, {x + 8, b - 8}});
        cairo_curve_to(cr, x + 24, b - 18, x + 22, b - 46, x + 10, b - 54);
        cairo_line_to(cr, x + 12, b - 60);
        cairo_line_to(cr, x + 4, b - 62);
        cairo_curve_to(cr, x + 4, b - 70, x - 4, b - 70, x - 4, b - 62);
        cairo_line_to(cr, x - 12, b - 60);
        cairo_line_to(cr, x - 10, b - 54);
        cairo_curve_to(cr, x - 22, b - 46, x - 24, b - 18, x - 8, b - 8);
        cairo_close_path(cr);
    }, marble, lu);
    // Its drapery hangs from the lip on the side away from the moon.
    Stone drape = marble;
    drape.lit = 0.6f;
    drape.bevel = 2;
    drape.seed = 1313;
    PaintStone(bg, f, [](cairo_t* cr) {
        const double x = 1292, b = 646;
        cairo_move_to(cr, x - 2, b - 56);
        cairo_curve_to(cr, x + 10, b - 50, x + 20, b - 40, x + 26, b - 12);
        cairo_curve_to(cr, x + 22, b - 14, x + 18, b - 10, x + 15, b - 4);
        cairo_curve_to(cr, x + 14, b - 24, x + 8, b - 40, x - 4, b - 48);
        cairo_close_path(cr);
    }, drape, lu);
    PaintShadow(bg, f, 1300, 742, 50, 7, 0.5f);

    // A low rounded stone sunk almost to its shoulders.
    const Light lr = MoonLightAt(1392, 700, 0.45f);
    Stone low = stone;
    low.lit = 0.7f;
    low.seed = 1315;
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 1392, 758);
        cairo_rotate(cr, 0.12);
        AppendRoundedStone(cr, -28, 28, -62, 0);
        cairo_restore(cr);
    }, low, lr);
    PaintShadow(bg, f, 1398, 760, 40, 6, 0.45f);

    // Grass against the crypt's foot, then along the bottom past the tomb.
    PaintGrass(bg, f, 1319, 1024, 1110, [](float) { return 697.0f; }, 26, 70, 0, 30);
    PaintGrass(bg, f, 1321, 1024, 1440, [](float x) { return 768.0f - 5 * std::sin(x * 0.017f); }, 40, 520);
    PaintGrass(bg, f, 1323, 1060, 1440, [](float x) { return 758.0f + 6 * std::sin(x * 0.011f); }, 24, 240);
}

}  // namespace

void PaintCryptSides(Image& bg, const Frame& f, SideLayer layer) {
    // Grass and shadows that lean over the layout's edges are taken back
    // afterwards: its columns keep every pixel they had.
    const int first = int(-f.left), last = first + kCanvasWidth;
    std::vector<Color> middle;
    middle.reserve(std::size_t(kCanvasWidth) * f.h);
    for (int y = 0; y < f.h; ++y) middle.insert(middle.end(), &bg.At(first, y), &bg.At(first, y) + kCanvasWidth);
    switch (layer) {
    case SideLayer::Far: PaintFar(bg, f); break;
    case SideLayer::Buildings:
        PaintBuildings(bg, f);
        PaintChurchyardWall(bg, f);
        break;
    case SideLayer::Middle: PaintMiddleGraves(bg, f); break;
    case SideLayer::Near:
        PaintWestNear(bg, f);
        PaintEastNear(bg, f);
        break;
    }
    for (int y = 0; y < f.h; ++y) std::copy_n(&middle[std::size_t(y) * kCanvasWidth], last - first, &bg.At(first, y));
}

void FillSideSilhouettes(cairo_t* cr) {
    cairo_save(cr);
    AppendRuinWall(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    AppendRuinButtresses(cr);
    AppendRuinEnd(cr);
    AppendVaultFront(cr);
    AppendVaultSide(cr);
    AppendVaultRoof(cr);
    AppendVaultPinnacles(cr);
    AppendBoundaryWall(cr);
    AppendBoundaryPiers(cr);
    cairo_fill(cr);
    PaintEastTree(cr);
}

}  // namespace cryptart
