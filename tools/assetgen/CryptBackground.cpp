// The crypt scene's backdrop: moonlit sky, far hills, a dead tree under the
// moon and the old chapel whose windows the scene lights up.
#include <cmath>

#include "CryptLayout.h"

namespace cryptart {

namespace {

// A rise of land that is exactly nothing outside its span, so the far hills
// can grow beyond the layout's edges without moving a pixel inside them.
float Rise(float x, float centre, float half, float height) {
    const float t = (x - centre) / half;
    return t * t < 1 ? height * (1 - t * t) * (1 - t * t) : 0.0f;
}

}  // namespace

float FarRidge(float x) {
    return 392 + 22 * Fbm(x * 0.0035f, 0.5f, 4, 501) - 18 * std::exp(-std::pow((x - 820) / 170, 2)) -
           Rise(x, -300, 240, 38) - Rise(x, 1300, 210, 28);
}
float NearRidge(float x) {
    // A low rise carries the chapel; the land dips towards the crypt.
    return 446 + 16 * Fbm(x * 0.006f, 2.5f, 4, 503) - 16 * std::exp(-std::pow((x - 250) / 190, 2));
}

namespace {

// Backdrop pixels with y growing downwards, so the apex at 98 is higher than the eaves at 214.
// Both the painted chapel and the cloud mask's silhouette are built from these numbers.
constexpr float kFacadeLeft = 108, kFacadeRight = 362, kEaves = 214, kGableApex = 98, kChapelBase = 460;
// The tower begins 12 pixels inside the facade's right edge (350 against 362). PaintChapel draws
// it after the facade, so it covers the overlap and leaves no gap.
constexpr float kTowerLeft = 350, kTowerRight = 446, kTowerSide = 462, kTowerTop = 126, kSpireApex = 26;

// Like the other Append helpers, this extends the current path and leaves filling or clipping to
// the caller, so the same outline serves as wall, clip region and mask.
void AppendFacade(cairo_t* cr) {
    AppendPolygon(cr, {{kFacadeLeft, kChapelBase}, {kFacadeLeft, kEaves},
                       {(kFacadeLeft + kFacadeRight) / 2, kGableApex}, {kFacadeRight, kEaves},
                       {kFacadeRight, kChapelBase}});
}

void AppendTower(cairo_t* cr) {
    cairo_rectangle(cr, kTowerLeft, kTowerTop, kTowerRight - kTowerLeft, kChapelBase + 6 - kTowerTop);
}
// The top edge drops from 126 to 129 and the foot rises from 466 to 462, so the face narrows to
// the right as if turning away.
void AppendTowerSide(cairo_t* cr) {
    AppendPolygon(cr, {{kTowerRight, kTowerTop}, {kTowerSide, kTowerTop + 3}, {kTowerSide, kChapelBase + 2},
                       {kTowerRight, kChapelBase + 6}});
}
void AppendSpire(cairo_t* cr) {
    AppendPolygon(cr, {{kTowerLeft - 2, kTowerTop - 2}, {(kTowerLeft + kTowerRight) / 2, kSpireApex},
                       {kTowerRight + 4, kTowerTop - 2}});
}
// Shares the edge from (450, 124) to the apex (398, 26) with AppendSpire, so the two faces meet
// without a gap. Move that edge in both.
void AppendSpireSide(cairo_t* cr) {
    AppendPolygon(cr, {{kTowerRight + 4, kTowerTop - 2}, {(kTowerLeft + kTowerRight) / 2, kSpireApex},
                       {kTowerSide + 4, kTowerTop + 1}});
}
void AppendCross(cairo_t* cr, double x, double top, double size) {
    cairo_rectangle(cr, x - size * 0.09, top, size * 0.18, size);
    cairo_rectangle(cr, x - size * 0.36, top + size * 0.22, size * 0.72, size * 0.16);
}
void AppendParapet(cairo_t* cr) {
    cairo_rectangle(cr, kTowerLeft - 6, kTowerTop - 8, kTowerSide - kTowerLeft + 12, 12);
}
// Just the sides are parameters; the heights are fixed. PaintChapel and AppendChapelSilhouette
// must pass the same pair, or the clouds will be held back from the wrong place.
void AppendButtress(cairo_t* cr, double x0, double x1) {
    AppendPolygon(cr, {{x0, kChapelBase + 4}, {x0, 330}, {x0 + 4, 318}, {x0 + 4, 250}, {(x0 + x1) / 2 + 2, 226},
                       {x1, 240}, {x1, kChapelBase + 4}});
}

}  // namespace

// Joins the chapel's parts into one path for the caller to fill. Their outlines run in the same
// direction, so overlaps stay solid under cairo's default winding rule; a part listed the other
// way round would cut holes where it overlaps. A part added to PaintChapel that sticks out into
// the sky has to be added here too.
void AppendChapelSilhouette(cairo_t* cr) {
    AppendFacade(cr);
    AppendTower(cr);
    AppendTowerSide(cr);
    AppendSpire(cr);
    AppendSpireSide(cr);
    AppendParapet(cr);
    AppendButtress(cr, kFacadeLeft - 14, kFacadeLeft + 8);
    AppendCross(cr, (kFacadeLeft + kFacadeRight) / 2, kGableApex - 26, 30);
    AppendCross(cr, (kTowerLeft + kTowerRight) / 2, kSpireApex - 20, 24);
}

// Called for the picture and again for the cloud mask. The fixed seeds make both calls grow the
// same branches, which the mask relies on.
void PaintSkyTree(cairo_t* cr) {
    Random random(777);
    // The trunk leans away from the crypt and forks under the moon.
    PaintBranches(cr, random, 548, 468, -M_PI / 2 - 0.12, 120, 22, 6);
    // A generator of its own keeps the small tree unchanged when the big one draws more or fewer
    // random numbers.
    Random small(778);
    PaintBranches(cr, small, 600, 462, -M_PI / 2 + 0.25, 60, 9, 4);
}

void PaintStar(Image& bg, const Frame& f, float x, float y, float size, float bright, const Color& tint) {
    const int ox = int(f.left);
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    for (int yy = cy - 3; yy <= cy + 3; ++yy) {
        for (int xx = cx - 3; xx <= cx + 3; ++xx) {
            if (xx < ox || yy < 0 || xx >= ox + f.w || yy >= f.h) continue;
            const float d = std::hypot(xx + 0.5f - x, yy + 0.5f - y) / size;
            const float k = bright * std::exp(-d * d * 1.5f);
            Color& p = bg.At(xx - ox, yy);
            p.r = Clamp01(p.r + tint.r * k);
            p.g = Clamp01(p.g + tint.g * k);
            p.b = Clamp01(p.b + tint.b * k);
        }
    }
}

namespace {

void PaintSky(Image& bg, const Frame& f) {
    Random random(521);
    const int ox = int(f.left), x0 = ox, x1 = ox + f.w;
    const Color zenith = Rgb(0x05061a), middle = Rgb(0x14163c), low = Rgb(0x2e2a58), horizon = Rgb(0x433a6a);
    for (int y = 0; y < bg.Height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const float t = y / kHorizon;
            Color c = t < 0.55f ? Mix(zenith, middle, t / 0.55f) : Mix(middle, low, Clamp01((t - 0.55f) / 0.35f));
            if (t > 0.9f) c = Mix(c, horizon, Clamp01((t - 0.9f) / 0.1f));
            const float d = std::hypot(x - kMoonX, (y - kMoonY) * 1.1f);
            const float halo = 0.55f * std::exp(-d / 95.0f) + 0.22f * std::exp(-d / 300.0f);
            c.r += 0.55f * halo;
            c.g += 0.62f * halo;
            c.b += 0.85f * halo;
            // Thin high cloud, silvered near the moon.
            const float wisp = SmoothStep(0.05f, 0.55f, Fbm(x * 0.0032f, y * 0.011f, 6, 523) + 0.15f * std::sin(y * 0.02f));
            const float band = SmoothStep(40, 140, y) * (1.0f - SmoothStep(330, 430, y));
            const float shine = 0.25f + 1.2f * std::exp(-d / 220.0f);
            c = Mix(c, Color{0.30f * shine + 0.10f, 0.31f * shine + 0.10f, 0.45f * shine + 0.17f, 1}, 0.55f * wisp * band);
            bg.At(x - ox, y) = c;
        }
    }
    // Stars, fewer towards the horizon and none in the moon's glare.
    for (int i = 0; i < 420; ++i) {
        const float x = random.Range(0, 1024), y = random.Range(0, 400);
        const float size = random.Range(0.5f, 1.0f) * (random.Uniform() < 0.08f ? 1.8f : 1.0f);
        const float bright = random.Range(0.25f, 0.9f) * (1.0f - y / 430) * SmoothStep(90, 200, std::hypot(x - kMoonX, y - kMoonY));
        const Color tint = random.Uniform() < 0.3f ? Rgb(0xffe8c8) : Rgb(0xc8d4ff);
        PaintStar(bg, f, x, y, size, bright, tint);
    }
    // The moon: cold, with faint seas and a soft limb.
    for (int y = int(kMoonY - kMoonRadius - 2); y <= int(kMoonY + kMoonRadius + 2); ++y) {
        for (int x = int(kMoonX - kMoonRadius - 2); x <= int(kMoonX + kMoonRadius + 2); ++x) {
            const float dx = x + 0.5f - kMoonX, dy = y + 0.5f - kMoonY;
            const float r = std::sqrt(dx * dx + dy * dy) / kMoonRadius;
            const float cover = Clamp01((1.0f - r) * kMoonRadius + 0.5f);
            if (cover <= 0) continue;
            const float seas = SmoothStep(-0.05f, 0.35f, Fbm(dx * 0.05f + 3, dy * 0.05f, 5, 531));
            const float limb = 1.0f - 0.25f * r * r;
            Color c = Mix(Rgb(0xf4f3ea), Rgb(0xaeb3c6), 0.55f * seas);
            c = {c.r * limb, c.g * limb, c.b * limb, 1};
            bg.At(x - ox, y) = Mix(bg.At(x - ox, y), c, cover);
        }
    }
}

void PaintLand(Image& bg, const Frame& f) {
    const int ox = int(f.left), x0 = ox, x1 = ox + f.w;
    const Color farHill = Rgb(0x2a2850), nearHill = Rgb(0x191a33), ground = Rgb(0x12142a), fore = Rgb(0x090a16);
    for (int x = x0; x < x1; ++x) {
        const float far = FarRidge(x + 0.5f), near = NearRidge(x + 0.5f);
        for (int y = 0; y < bg.Height(); ++y) {
            const float cy = y + 0.5f;
            Color& p = bg.At(x - ox, y);
            if (cy > far - 1) {
                const float k = Clamp01(cy - far + 0.5f);
                const float mist = 1.0f - SmoothStep(far, far + 50, cy);
                const Color hill = Mix(farHill, Rgb(0x4a4676), 0.45f * mist);
                p = Mix(p, hill, k);
            }
            if (cy > near - 1) {
                const float k = Clamp01(cy - near + 0.5f);
                const float depth = SmoothStep(near, 768, cy);
                Color land = Mix(nearHill, ground, SmoothStep(0, 0.3f, depth));
                land = Mix(land, fore, SmoothStep(0.3f, 1.0f, depth));
                // Grass texture: streaky, with moonlit blades catching light.
                const float grass = Fbm(x * 0.09f, cy * 0.015f, 3, 541) * 0.5f + Fbm(x * 0.012f, cy * 0.02f, 4, 543);
                const float lightPatch = SmoothStep(0.1f, 0.6f, Fbm(x * 0.004f, cy * 0.01f, 3, 545));
                const float s = 1.0f + 0.22f * grass;
                land = {land.r * s, land.g * s * 1.04f, land.b * s, 1};
                land = Mix(land, Rgb(0x2d3356), 0.35f * lightPatch * (1.0f - depth));
                // The crest of the rise catches the moon.
                land = Mix(land, Rgb(0x3c4070), 0.45f * std::exp(-(cy - near) / 5.0f));
                // Clumps of darker grass.
                land = Mix(land, Rgb(0x05060c), 0.4f * SmoothStep(0.25f, 0.6f, Fbm(x * 0.05f, cy * 0.09f, 3, 553)) * depth);
                p = Mix(p, land, k);
            }
        }
    }
    // A trodden path winding up to the crypt's steps.
    for (int y = 560; y < 768; ++y) {
        const float t = (y - 560) / 208.0f;
        const float centre = 800 - 230 * t * t + 18 * Fbm(y * 0.02f, 1.5f, 3, 547);
        const float half = 34 + 120 * t * t;
        for (int x = x0; x < x1; ++x) {
            const float d = std::fabs(x + 0.5f - centre) / half;
            const float edge = 1.0f - SmoothStep(0.7f + 0.2f * Fbm(x * 0.05f, y * 0.05f, 3, 549), 1.0f, d);
            if (edge <= 0) continue;
            const float grit = 1.0f + 0.25f * Fbm(x * 0.2f, y * 0.2f, 2, 551);
            Color dirt = Mix(Rgb(0x34344e), Rgb(0x181824), t);
            dirt = {dirt.r * grit, dirt.g * grit, dirt.b * grit, 1};
            bg.At(x - ox, y) = Mix(bg.At(x - ox, y), dirt, 0.75f * edge);
        }
    }
}

void PaintDistantTrees(Image& bg, const Frame& f) {
    // A ragged line of far trees along the hills, pale with distance.
    const Image trees = PaintVector(f, [](cairo_t* cr) {
        Random random(561);
        cairo_set_source_rgba(cr, 0.16, 0.15, 0.30, 1);
        for (int i = 0; i < 26; ++i) {
            const float x = random.Range(0, 1024);
            if (x > 90 && x < 480) continue;
            const float base = FarRidge(x) + 4;
            PaintBranches(cr, random, x, base, -M_PI / 2 + random.Range(-0.1f, 0.1f), random.Range(8, 16),
                          random.Range(1.6f, 3.0f), 3);
        }
    });
    bg.DrawOver(trees, 0, 0, 0.85f);
}

// An iron railing running off behind the graves towards the crypt.
void PaintRailing(Image& bg, const Frame& f) {
    const Image railing = PaintVector(f, [](cairo_t* cr) {
        auto baseAt = [](double x) { return 492 + (x - 470) * 0.06; };
        for (int pass = 0; pass < 2; ++pass) {
            // Black iron, then moonlight along the edge facing the moon.
            const double shift = pass == 0 ? 0 : -0.7;
            if (pass == 0) cairo_set_source_rgba(cr, 0.03, 0.03, 0.06, 1);
            else cairo_set_source_rgba(cr, 0.42, 0.44, 0.62, 0.6);
            cairo_set_line_width(cr, pass == 0 ? 1.8 : 0.6);
            for (double x = 472; x < 700; x += 8) {
                const double b = baseAt(x), h = 36 + 2 * std::sin(x * 0.7);
                cairo_move_to(cr, x + shift, b);
                cairo_line_to(cr, x + shift, b - h);
            }
            cairo_stroke(cr);
            for (double rail : {8.0, 30.0}) {
                cairo_move_to(cr, 470, baseAt(470) - rail + shift);
                cairo_line_to(cr, 700, baseAt(700) - rail + shift);
            }
            cairo_stroke(cr);
            if (pass == 0) {
                for (double x = 472; x < 700; x += 8) {
                    const double top = baseAt(x) - 36 - 2 * std::sin(x * 0.7);
                    AppendPolygon(cr, {{x - 2.2, top + 2}, {x, top - 5}, {x + 2.2, top + 2}});
                }
                cairo_fill(cr);
                // Heavier posts every so often.
                for (double x = 472; x < 700; x += 56) cairo_rectangle(cr, x - 3, baseAt(x) - 42, 6, 44);
                cairo_fill(cr);
            }
        }
    });
    bg.DrawOver(railing, 0, 0, 0.9f);
}

// Two small stones out in the open between the graves and the crypt.
void PaintDistantStones(Image& bg, const Frame& f) {
    const int ox = int(f.left);
    Stone stone;
    stone.albedo = Rgb(0x6a6a82);
    stone.bevel = 1.5f;
    stone.grain = 0.4f;
    stone.grime = 0.7f;
    stone.grimeTop = 520;
    stone.grimeBottom = 580;
    stone.lit = 0.7f;
    stone.haze = 0.25f;
    stone.hazeColor = Rgb(0x2e2e58);
    stone.seed = 591;
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 612, 562);
        cairo_rotate(cr, 0.12);
        cairo_move_to(cr, -12, 0);
        cairo_line_to(cr, -12, -30);
        cairo_arc(cr, 0, -30, 12, M_PI, 2 * M_PI);
        cairo_line_to(cr, 12, 0);
        cairo_close_path(cr);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 664, 586);
        cairo_rotate(cr, -0.08);
        cairo_rectangle(cr, -3, -44, 6, 44);
        cairo_rectangle(cr, -12, -34, 24, 5);
        cairo_restore(cr);
    }, stone, MoonLightAt(640, 560, 0.5f));
    Image shadow(f.w, f.h);
    for (int y = 550; y < 600; ++y)
        for (int x = 580; x < 700; ++x) {
            const float a = 0.45f * std::exp(-std::pow((y - 564) / 4.0f, 2) - std::pow((x - 618) / 16.0f, 2)) +
                            0.4f * std::exp(-std::pow((y - 588) / 3.5f, 2) - std::pow((x - 668) / 12.0f, 2));
            shadow.At(x - ox, y) = {0.01f, 0.01f, 0.03f, a};
        }
    bg.DrawOver(shadow, 0, 0);
}

}  // namespace

void PaintMoonlitTree(Image& bg, const Frame& f, const PathFn& branches) {
    const int ox = int(f.left), x0 = ox, x1 = ox + f.w;
    const Image shape = Coverage(f, branches);
    Image tree(f.w, f.h);
    for (int y = 0; y < 768; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float a = shape.At(x - ox, y).a;
            if (a <= 0) continue;
            // Bark catches a little moonlight on the side facing the moon.
            const float n = Fbm(x * 0.08f, y * 0.02f, 3, 571);
            Color c = Mix(Rgb(0x0d0c1c), Rgb(0x1c1b33), 0.5f + 0.5f * n);
            tree.At(x - ox, y) = {c.r, c.g, c.b, a};
        }
    }
    // Rim light: where the shape has empty space towards the moon.
    for (int y = 1; y < 767; ++y) {
        for (int x = x0 + 1; x < x1 - 1; ++x) {
            Color& t = tree.At(x - ox, y);
            if (t.a <= 0) continue;
            const float dx = kMoonX - x, dy = kMoonY - y, d = std::hypot(dx, dy);
            const int sx = x + int(std::lround(dx / d * 1.5f)), sy = y + int(std::lround(dy / d * 1.5f));
            const float open = 1.0f - shape.At(std::clamp(sx, x0, x1 - 1) - ox, std::clamp(sy, 0, 767)).a;
            const float k = 0.5f * open * std::exp(-d / 260.0f);
            t.r += 0.45f * k;
            t.g += 0.5f * k;
            t.b += 0.7f * k;
        }
    }
    bg.DrawOver(tree, 0, 0);
}

namespace {

void PaintChapel(Image& bg, const Frame& f) {
    const int ox = int(f.left), x0 = ox, x1 = ox + f.w;
    const Light light = MoonLightAt(300, 260, 0.45f);
    Stone wall;
    wall.albedo = Rgb(0x6c7090);
    wall.bevel = 2.0f;
    wall.grain = 0.45f;
    wall.grime = 0.6f;
    wall.grimeTop = 250;
    wall.grimeBottom = 470;
    wall.cracks = 0.5f;
    wall.haze = 0.3f;
    wall.hazeColor = Rgb(0x2a2a52);
    wall.lit = 0.55f;
    wall.seed = 601;

    // Buttress at the left corner, in the shade.
    Stone buttress = wall;
    buttress.lit = 0.35f;
    buttress.bevel = 3;
    buttress.seed = 603;
    PaintStone(bg, f, [](cairo_t* cr) { AppendButtress(cr, kFacadeLeft - 14, kFacadeLeft + 8); }, buttress, light);
    PaintStone(bg, f, AppendFacade, wall, light);
    // Coursed masonry: faint mortar lines.
    {
        const Image joints = Coverage(f, [](cairo_t* cr) {
            AppendFacade(cr);
            cairo_clip(cr);
            cairo_set_line_width(cr, 0.9);
            Random random(607);
            for (double y = kChapelBase; y > kGableApex; y -= 11) {
                cairo_move_to(cr, kFacadeLeft, y);
                cairo_line_to(cr, kFacadeRight, y);
                const double offset = random.Range(0, 30);
                for (double x = kFacadeLeft + offset; x < kFacadeRight; x += random.Range(22, 34)) {
                    cairo_move_to(cr, x, y);
                    cairo_line_to(cr, x, y - 11);
                }
            }
            cairo_stroke(cr);
        });
        Image dark(f.w, f.h, Color{0.05f, 0.05f, 0.1f, 0});
        for (std::size_t i = 0; i < dark.Pixels().size(); ++i) dark.Pixels()[i].a = joints.Pixels()[i].a * 0.35f;
        bg.DrawOver(dark, 0, 0);
    }
    // Gable coping, lit along its top.
    Stone coping = wall;
    coping.albedo = Rgb(0x8a8ea4);
    coping.bevel = 1.5f;
    coping.lit = 0.8f;
    coping.seed = 611;
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 9);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        AppendPolyline(cr, {{kFacadeLeft - 6, kEaves + 5}, {(kFacadeLeft + kFacadeRight) / 2, kGableApex - 3},
                            {kFacadeRight + 6, kEaves + 5}});
        cairo_stroke(cr);
        cairo_rectangle(cr, kFacadeLeft - 8, 400, kFacadeRight - kFacadeLeft + 16, 6);
        cairo_fill(cr);
    }, coping, light);
    PaintStone(bg, f, [](cairo_t* cr) {
        AppendCross(cr, (kFacadeLeft + kFacadeRight) / 2, kGableApex - 26, 30);
        cairo_fill(cr);
        AppendCross(cr, (kTowerLeft + kTowerRight) / 2, kSpireApex - 20, 24);
    }, coping, light);

    // The great window: moulded surround, dark glass, tracery.
    Stone surround = coping;
    surround.bevel = 2.5f;
    surround.seed = 613;
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 14);
        AppendGreatWindow(cr);
        cairo_stroke(cr);
        // Hood mould over the arch.
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, kArchLeft - 16, kArchSpring + 4);
        cairo_line_to(cr, kArchLeft - 10, kArchSpring);
        cairo_stroke(cr);
        cairo_move_to(cr, kArchRight + 16, kArchSpring + 4);
        cairo_line_to(cr, kArchRight + 10, kArchSpring);
        cairo_stroke(cr);
    }, surround, light);
    {
        Image glass = Coverage(f, [](cairo_t* cr) {
            AppendGreatWindow(cr);
            cairo_fill(cr);
        });
        for (int y = 0; y < 768; ++y)
            for (int x = x0; x < x1; ++x) {
                Color& g = glass.At(x - ox, y);
                if (g.a <= 0) continue;
                // Old glass with the sky's faint reflection, brighter up top.
                const float t = Clamp01((y - kArchApex) / (kArchSill - kArchApex));
                const float n = 0.5f + 0.5f * Noise2(std::floor(x / 13.0f) * 0.8f, std::floor(y / 13.0f) * 0.8f, 615);
                const Color c = Mix(Rgb(0x1c2140), Rgb(0x07080f), t * 0.8f + 0.2f * n);
                g = {c.r, c.g, c.b, g.a};
            }
        bg.DrawOver(glass, 0, 0);
        Image leads = Coverage(f, StrokeGreatWindowLeads);
        for (Color& c : leads.Pixels()) c = {0.02f, 0.02f, 0.04f, c.a * 0.5f};
        bg.DrawOver(leads, 0, 0);
    }
    Stone tracery = coping;
    tracery.bevel = 1.2f;
    tracery.lit = 0.7f;
    tracery.seed = 617;
    PaintStone(bg, f, Coverage(f, StrokeGreatWindowTracery), tracery, light);

    // The tower: shaded front, moonlit side, slate spire.
    Stone tower = wall;
    tower.lit = 0.5f;
    tower.seed = 621;
    PaintStone(bg, f, AppendTower, tower, light);
    Stone towerSide = tower;
    towerSide.lit = 1.2f;
    towerSide.albedo = Rgb(0x8a8ea6);
    towerSide.seed = 623;
    PaintStone(bg, f, AppendTowerSide, towerSide, light);
    Stone slate = wall;
    slate.albedo = Rgb(0x3c3e56);
    slate.grain = 0.3f;
    slate.grime = 0;
    slate.cracks = 0;
    slate.lit = 0.5f;
    slate.seed = 625;
    PaintStone(bg, f, AppendSpire, slate, light);
    Stone slateSide = slate;
    slateSide.albedo = Rgb(0x5a5e7e);
    slateSide.lit = 1.3f;
    PaintStone(bg, f, AppendSpireSide, slateSide, light);
    // Slate courses on the spire.
    {
        Image courses = Coverage(f, [](cairo_t* cr) {
            AppendSpire(cr);
            AppendSpireSide(cr);
            cairo_clip(cr);
            cairo_set_line_width(cr, 0.8);
            for (double y = kTowerTop; y > kSpireApex; y -= 7) {
                cairo_move_to(cr, kTowerLeft, y);
                cairo_line_to(cr, kTowerSide + 4, y + 1.5);
            }
            cairo_stroke(cr);
        });
        for (Color& c : courses.Pixels()) c = {0.03f, 0.03f, 0.07f, c.a * 0.5f};
        bg.DrawOver(courses, 0, 0);
    }
    PaintStone(bg, f, AppendParapet, coping, light);
    PaintStone(bg, f, [](cairo_t* cr) {
        for (double y : {260.0, 360.0}) cairo_rectangle(cr, kTowerLeft - 3, y, kTowerSide - kTowerLeft + 6, 5);
    }, coping, light);
    // Belfry opening with louvres.
    {
        Image belfry = PaintVector(f, [](cairo_t* cr) {
            const double cx = (kTowerLeft + kTowerRight) / 2;
            cairo_move_to(cr, cx - 13, 164);
            AppendPointedArch(cr, cx - 13, cx + 13, 146, 134);
            cairo_line_to(cr, cx + 13, 164);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 0.02, 0.02, 0.05, 1);
            cairo_fill_preserve(cr);
            cairo_clip(cr);
            cairo_set_source_rgba(cr, 0.22, 0.22, 0.32, 1);
            cairo_set_line_width(cr, 1.2);
            for (double y = 144; y < 164; y += 4) {
                cairo_move_to(cr, cx - 14, y);
                cairo_line_to(cr, cx + 14, y + 2);
            }
            cairo_stroke(cr);
        });
        bg.DrawOver(belfry, 0, 0);
    }
    // Rose window: moulded ring, dark glass, quatrefoil.
    PaintStone(bg, f, [](cairo_t* cr) {
        cairo_set_line_width(cr, 8);
        cairo_arc(cr, kRoseX, kRoseY, kRoseRadius + 3.5, 0, 2 * M_PI);
        cairo_stroke(cr);
    }, surround, light);
    {
        Image glass = PaintVector(f, [](cairo_t* cr) {
            AppendRoseWindow(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, kRoseY - kRoseRadius, 0, kRoseY + kRoseRadius);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.11, 0.13, 0.26);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.03, 0.03, 0.07);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        });
        bg.DrawOver(glass, 0, 0);
    }
    PaintStone(bg, f, Coverage(f, StrokeRoseTracery), tracery, light);
    // Ground shadow along the chapel's foot.
    Image foot(f.w, f.h);
    for (int y = 430; y < 480; ++y)
        for (int x = 80; x < 480; ++x) {
            const float a = 0.5f * std::exp(-std::pow((y - 462) / 9.0f, 2)) * SmoothStep(90, 130, x) * (1 - SmoothStep(440, 475, x));
            foot.At(x - ox, y) = {0.02f, 0.02f, 0.05f, a};
        }
    bg.DrawOver(foot, 0, 0);
}

void PaintFog(Image& bg, const Frame& f) {
    const int ox = int(f.left), x0 = ox, x1 = ox + f.w;
    for (int y = 380; y < 768; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float body = Fbm(x * 0.006f, y * 0.03f, 5, 581);
            const float band1 = std::exp(-std::pow((y - 468) / 22.0f, 2));
            const float band2 = 0.6f * std::exp(-std::pow((y - 590) / 35.0f, 2));
            const float band3 = 0.45f * SmoothStep(680, 768, y);
            const float a = Clamp01((band1 + band2 + band3) * SmoothStep(-0.15f, 0.55f, body)) * 0.4f;
            if (a <= 0) continue;
            const float moonSide = std::exp(-std::fabs(x - kMoonX) / 400.0f);
            const Color fog = Mix(Rgb(0x3a3c66), Rgb(0x6a6e9a), moonSide);
            bg.At(x - ox, y) = Mix(bg.At(x - ox, y), fog, a);
        }
    }
}

constexpr float kVignetteEdge = 512 / 640.0f, kVignetteReach = 0.15f;

void Vignette(Image& bg, const Frame& f) {
    const int ox = int(f.left), x0 = ox, x1 = ox + f.w;
    for (int y = 0; y < 768; ++y)
        for (int x = x0; x < x1; ++x) {
            float dx = (x - 512) / 640.0f;
            const float dy = (y - 360) / 520.0f;
            // Past the layout's edges the darkening keeps its slope there and
            // levels off, so a wide picture is framed the same way without
            // its sides going black.
            if (std::fabs(dx) > kVignetteEdge) {
                const float beyond = std::fabs(dx) - kVignetteEdge;
                dx = std::copysign(kVignetteEdge + kVignetteReach * (1 - std::exp(-beyond / kVignetteReach)), dx);
            }
            const float k = 1.0f - 0.45f * SmoothStep(0.45f, 1.25f, std::sqrt(dx * dx + dy * dy));
            Color& p = bg.At(x - ox, y);
            p = {p.r * k, p.g * k, p.b * k, 1};
        }
}

// One painting for both shapes: every step works in canvas coordinates, so
// the wide frame repeats the layout's pixels exactly and the sides' own
// scenery goes in between the same steps, lit and fogged alike.
Image PaintScenery(const Frame& f) {
    const bool wide = f.left < 0;
    Image bg(f.w, f.h);
    PaintSky(bg, f);
    PaintLand(bg, f);
    PaintDistantTrees(bg, f);
    if (wide) PaintCryptSides(bg, f, SideLayer::Far);
    PaintMoonlitTree(bg, f, PaintSkyTree);
    PaintChapel(bg, f);
    if (wide) PaintCryptSides(bg, f, SideLayer::Buildings);
    PaintRailing(bg, f);
    PaintDistantStones(bg, f);
    if (wide) PaintCryptSides(bg, f, SideLayer::Middle);
    PaintFog(bg, f);
    // The jack-o'-lantern also stands here, under the tomb and crypt sprites,
    // so the glow always has its pumpkin even if those layers are missing.
    PaintPumpkin(bg, f, false);
    if (wide) PaintCryptSides(bg, f, SideLayer::Near);
    Vignette(bg, f);
    for (Color& c : bg.Pixels()) c.a = 1;
    return bg;
}

}  // namespace

Image PaintCryptBackground() { return PaintScenery(kBgFrame); }
Image PaintCryptWideBackground() { return PaintScenery(kWideBgFrame); }

namespace {

Image PaintCloudMask(const Frame& f) {
    const bool wide = f.left < 0;
    // Clouds drift only through open sky: never across the chapel or the
    // tree, and thinning out towards the hills.
    Image standing = Coverage(f, [wide](cairo_t* cr) {
        AppendChapelSilhouette(cr);
        cairo_fill(cr);
        PaintSkyTree(cr);
        if (wide) FillSideSilhouettes(cr);
    });
    Image blurred = standing;
    for (Color& c : blurred.Pixels()) c = {c.a, c.a, c.a, 1};
    blurred.Blur(6);
    Image mask(f.w, f.h);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const float cy = f.Cy(y), cx = f.Cx(x);
            const float sky = 1.0f - SmoothStep(300, FarRidge(cx) - 10, cy);
            const float hold = std::max(standing.At(x, y).a, Clamp01(blurred.At(x, y).r * 1.6f));
            const float top = 0.75f + 0.25f * SmoothStep(0, 120, cy);
            mask.At(x, y) = {1, 1, 1, 0.92f * sky * top * (1.0f - hold)};
        }
    return mask;
}

}  // namespace

Image PaintCryptCloudMask() { return PaintCloudMask(kCloudMaskFrame); }
Image PaintCryptWideCloudMask() { return PaintCloudMask(kWideCloudMaskFrame); }

}  // namespace cryptart
