// The graveyard's background: sky and moon, far hills with a chapel, a crest
// of graves against the mist where the walker goes, and the dark slope in
// front. The grave, the old tree, the fog and the clouds are drawn over it.
// The wide picture is painted by the same steps over a wider canvas, with
// the sides' own scenery (GraveyardSides.cpp) added where the frame ends.
#include <cmath>

#include "Assets.h"
#include "GraveyardArt.h"
#include "GraveyardLand.h"
#include "Painter.h"

namespace graveyardart {

namespace {

constexpr int W = kLayoutWidth, H = kLayoutHeight;

// Gradients laid across the 4:3 frame (the vignette, the light that fades
// to the right) level off beyond it, or the sides would go black or glare.
float Level(float x, float reach = 120) {
    if (x < 0) return -reach * (1 - std::exp(x / reach));
    if (x > W) return W + reach * (1 - std::exp((W - x) / reach));
    return x;
}

float TreeLine(float x) { return 428 + 8 * Fbm(x * 0.01f, 1.3f, 3, 7802); }
// The crest the walker follows: its feet are at about y 454.
float Crest(float x) {
    return 454 + 7 * Fbm(x * 0.008f, 2.1f, 3, 7803) - 8 * std::exp(-std::pow((x - 120) / 140, 2.0f)) +
           4 * std::sin(x * 0.011f);
}

void PaintSky(Image& bg, const Frame& frame) {
    Random random(7804);
    for (int y = 0; y < H; ++y)
        for (int x = frame.Left(); x < frame.Right(); ++x) {
            const float t = y / 440.0f;
            Color c = Mix(Rgb(0x04061a), Rgb(0x141a46), SmoothStep(0.0f, 0.7f, t));
            c = Mix(c, Rgb(0x353a72), SmoothStep(0.55f, 1.0f, t));
            // Moonglow: a wide breath of light and a tighter halo.
            const float d = std::hypot(x - kMoonX, y - kMoonY);
            const float wide = std::exp(-d / 260.0f) * 0.32f, tight = std::exp(-std::pow(d / 95.0f, 2.0f)) * 0.35f;
            c.r += 0.55f * wide + 0.62f * tight;
            c.g += 0.6f * wide + 0.68f * tight;
            c.b += 0.9f * wide + 0.85f * tight;
            // Thin high haze, smeared sideways.
            const float haze = SmoothStep(0.1f, 0.7f, Fbm(x * 0.003f, y * 0.012f, 5, 7805)) * 0.07f;
            c = Mix(c, Rgb(0x5a62a0), haze * (1 - SmoothStep(380, 440, float(y))));
            bg.At(x + frame.offset, y) = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
        }
    // Stars, fewer near the moon and gone in the haze over the hills.
    auto star = [&](Random& random, float x, float y) {
        const float d = std::hypot(x - kMoonX, y - kMoonY);
        float bright = std::pow(random.Uniform(), 3.0f) * 0.9f + 0.1f;
        bright *= SmoothStep(70, 260, d) * (1 - SmoothStep(250, 380, y));
        const float size = bright > 0.6f ? 1.3f : 0.7f;
        const Color tint = random.Uniform() < 0.3f ? Rgb(0xffe6c8) : Rgb(0xcfdcff);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int px = static_cast<int>(std::floor(x)) + dx, py = static_cast<int>(y) + dy;
                if (px < frame.Left() || py < 0 || px >= frame.Right() || py >= H) continue;
                const float r = std::hypot(px + 0.5f - x, py + 0.5f - y);
                const float a = bright * std::exp(-std::pow(r / size, 2.0f));
                Color& c = bg.At(px + frame.offset, py);
                c.r = Clamp01(c.r + tint.r * a);
                c.g = Clamp01(c.g + tint.g * a);
                c.b = Clamp01(c.b + tint.b * a);
            }
    };
    for (int i = 0; i < 420; ++i) {
        const float x = random.Range(0, W), y = random.Range(0, 380);
        star(random, x, y);
    }
    if (!frame.ShowsSides()) return;
    // The sides' stars keep their glow off the frame's pixels.
    Random sideRandom(7840);
    for (int i = 0; i < 340; ++i) {
        const float x = i % 2 ? sideRandom.Range(W + 4, W + 410) : sideRandom.Range(-410, -4.5f);
        const float y = sideRandom.Range(0, 380);
        star(sideRandom, x, y);
    }
}

void PaintMoon(Image& bg, const Frame& frame) {
    for (int y = static_cast<int>(kMoonY - kMoonRadius - 3); y <= kMoonY + kMoonRadius + 3; ++y)
        for (int x = static_cast<int>(kMoonX - kMoonRadius - 3); x <= kMoonX + kMoonRadius + 3; ++x) {
            const float dx = (x + 0.5f - kMoonX) / kMoonRadius, dy = (y + 0.5f - kMoonY) / kMoonRadius;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float cover = Clamp01((1 - r) * kMoonRadius + 0.5f);
            if (cover <= 0) continue;
            // Dark seas, pocked highlands, a slightly darker rim.
            const float seas = SmoothStep(0.0f, 0.45f, Fbm(dx * 1.6f + 4, dy * 1.6f, 4, 7806));
            const float pocks = Fbm(dx * 7, dy * 7, 3, 7807) * 0.06f;
            const float limb = std::sqrt(std::max(0.0f, 1 - r * r));
            Color c = Mix(Rgb(0xf4f6fc), Rgb(0xaab2cc), seas * 0.55f);
            const float shade = 0.82f + 0.18f * limb + pocks;
            c = {c.r * shade, c.g * shade, c.b * shade, 1};
            Color& d = bg.At(x + frame.offset, y);
            d = Mix(d, c, cover);
        }
}

// Only adds to the current path; the caller fills. x is the nave's left wall, and the walls reach
// 2 pixels below ground to leave no gap. The parts overlap but all run clockwise on screen, so
// cairo's default winding rule fills them as one shape.
void AppendChapel(cairo_t* cr, float x, float ground) {
    // Nave, roof, a tower with its spire and cross.
    cairo_rectangle(cr, x, ground - 22, 46, 24);
    AppendPolygon(cr, {{x - 2, ground - 21}, {x + 23, ground - 36}, {x + 48, ground - 21}});
    cairo_rectangle(cr, x - 15, ground - 50, 17, 52);
    AppendPolygon(cr, {{x - 17, ground - 49}, {x - 6.5, ground - 82}, {x + 4, ground - 49}});
    cairo_rectangle(cr, x - 7.3, ground - 94, 1.6, 12);
    cairo_rectangle(cr, x - 10.5, ground - 90, 8, 1.6);
}

// The ridge and crest outlines are sampled every four layout pixels from a
// multiple of four, so the wide picture's middle has the 4:3 picture's points.
void AppendSkyline(cairo_t* cr, const Frame& frame, float (*line)(float)) {
    const int first = frame.Left() - ((frame.Left() % 4) + 4) % 4;
    int x = first;
    cairo_move_to(cr, first, H);
    for (; x < frame.Right(); x += 4) cairo_line_to(cr, x, line(x));
    cairo_line_to(cr, x, line(x));
    cairo_line_to(cr, x, H);
    cairo_close_path(cr);
}

void PaintFarHills(Image& bg, const Frame& frame) {
    const Image hills = Cover(frame, [&](cairo_t* cr) {
        AppendSkyline(cr, frame, FarRidge);
        AppendChapel(cr, 712, FarRidge(712) + 4);
        cairo_fill(cr);
        // Small bare trees along the far ridge.
        Random random(7808);
        TreeStyle style;
        style.gnarl = 0.25f;
        style.rise = 0.06f;
        style.minWidth = 0.3f;
        std::vector<Limb> limbs;
        for (float x : {168.0f, 236.0f, 520.0f, 842.0f, 880.0f, 958.0f}) {
            const float lean = random.Range(-0.2f, 0.2f), height = random.Range(18, 30);
            GrowLimb(random, limbs, x, FarRidge(x) + 3, -1.5708f + lean, height, 1.8f, 3, style);
        }
        for (const Limb& limb : limbs) AppendLimb(cr, limb);
        cairo_fill(cr);
        AppendSideRidgeTrees(cr);
        cairo_fill(cr);
    });
    LayAt(bg, frame, hills, [](int x, int y) {
        // Far and hazy: lighter at the foot where the mist lies.
        const float mist = SmoothStep(370, 440, float(y));
        Color c = Mix(Rgb(0x22265a), Rgb(0x383d78), mist);
        return Mix(c, Rgb(0x2c3168), 0.3f * Fbm(x * 0.01f, y * 0.01f, 3, 7809));
    });
    if (frame.ShowsSides()) {
        // Built things read a little darker than the hazy hill they stand on.
        const Image landmarks = Cover(frame, [](cairo_t* cr) {
            AppendSideLandmarks(cr);
            cairo_fill(cr);
        });
        LayAt(bg, frame, landmarks, [](int, int y) {
            return Mix(Rgb(0x14173c), Rgb(0x22265a), SmoothStep(300, 400, float(y)));
        });
    }
    // The chapel's windows are lit.
    const Image windows = Cover(frame, [](cairo_t* cr) {
        const float ground = FarRidge(712) + 4;
        cairo_rectangle(cr, 720, ground - 15, 2.2, 4.5);
        cairo_rectangle(cr, 730, ground - 15, 2.2, 4.5);
        cairo_rectangle(cr, 740, ground - 15, 2.2, 4.5);
        cairo_rectangle(cr, 704.5, ground - 40, 2.6, 5);
        cairo_fill(cr);
    });
    Image glow = windows;
    glow.Blur(4);
    LayAt(bg, frame, glow, [](int, int) { return Rgb(0xffa04a); }, 0.5f);
    LayAt(bg, frame, windows, [](int, int) { return Rgb(0xffd08a); });
}

void PaintTreeLine(Image& bg, const Frame& frame) {
    const Image woods = Cover(frame, [&](cairo_t* cr) {
        AppendSkyline(cr, frame, TreeLine);
        cairo_fill(cr);
        Random random(7810);
        TreeStyle style;
        style.gnarl = 0.3f;
        style.rise = 0.05f;
        style.minWidth = 0.3f;
        std::vector<Limb> limbs;
        for (float x = 8; x < W; x += random.Range(26, 70)) {
            if (x > 640 && x < 790) continue;  // a gap: the chapel shows through
            GrowLimb(random, limbs, x, TreeLine(x) + 4, -1.5708f + random.Range(-0.25f, 0.25f), random.Range(14, 30),
                     random.Range(1.4f, 2.6f), 3, style);
        }
        for (const Limb& limb : limbs) AppendLimb(cr, limb);
        cairo_fill(cr);
        AppendSideWoods(cr, TreeLine);
        cairo_fill(cr);
    });
    LayAt(bg, frame, woods,
          [](int, int y) { return Mix(Rgb(0x1c1f4a), Rgb(0x2e3268), SmoothStep(420, 452, float(y))); });
    // Mist pooled in the hollow before the crest.
    for (int y = 380; y < 480; ++y)
        for (int x = frame.Left(); x < frame.Right(); ++x) {
            const float band = std::exp(-std::pow((y - 440) / 18.0f, 2.0f));
            const float patch = 0.6f + 0.4f * Fbm(x * 0.006f, y * 0.03f, 3, 7811);
            Color& c = bg.At(x + frame.offset, y);
            c = Mix(c, Rgb(0x4a5088), band * patch * 0.55f);
        }
}

void PaintCrest(Image& bg, const Frame& frame) {
    // The ground of the crest and the slope down to the viewer, with the
    // stones standing on it.
    const std::vector<Stone> crestStones = {
        {0, 34, 462, 38, -0.08f},  {1, 196, 458, 62, 0.04f}, {3, 336, 459, 30, 0.1f},   {2, 402, 459, 78, 0.0f},
        {0, 466, 458, 28, -0.12f}, {4, 552, 458, 34, 0.05f}, {1, 618, 457, 46, -0.18f}, {0, 708, 457, 32, 0.06f},
        {3, 772, 458, 40, -0.05f}, {1, 866, 458, 56, 0.12f}, {0, 936, 459, 30, 0.02f},  {2, 998, 460, 64, -0.04f},
    };
    const std::vector<Stone> slopeStones = {
        {1, 74, 640, 118, -0.13f}, {4, 338, 736, 70, 0.06f}, {0, 556, 540, 54, 0.09f},
        {3, 672, 516, 44, -0.07f}, {0, 128, 548, 40, 0.05f}, {0, 790, 512, 40, 0.12f},
    };
    // Shadows reach away from the moon.
    const Image shadows = Cover(frame, [&](cairo_t* cr) {
        for (const std::vector<Stone>* list : {&slopeStones, &kSideSlopeStones})
            for (const Stone& s : *list) {
                cairo_save(cr);
                cairo_translate(cr, s.x + s.height * 0.45f, s.base + 3);
                cairo_scale(cr, s.height * 0.55f, s.height * 0.09f);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                cairo_fill(cr);
            }
    });
    const Image ground = Cover(frame, [&](cairo_t* cr) {
        AppendSkyline(cr, frame, Crest);
        cairo_fill(cr);
    });
    LayAt(bg, frame, ground, [](int x, int y) {
        const float depth = SmoothStep(456, 768, float(y));
        Color c = Mix(Rgb(0x1a1d3a), Rgb(0x07080f), std::pow(depth, 0.7f));
        // Moonlit patches of grass, brighter to the left.
        const float patch = Fbm(x * 0.012f, y * 0.03f, 5, 7812);
        const float lit = Clamp01(0.5f + patch) * (1 - Level(x) / 1400.0f) * (1 - depth * 0.7f);
        c = Mix(c, Rgb(0x3c4470), lit * 0.5f);
        // The edge of the crest catches the moon.
        const float edge = std::exp(-(y - Crest(x)) / 3.0f);
        return Mix(c, Rgb(0x6a76b0), edge * 0.55f);
    });
    Image softShadows = shadows;
    softShadows.Blur(3);
    LayAt(bg, frame, softShadows, [](int, int) { return Rgb(0x03030a); }, 0.6f);

    auto stones = [&](const std::vector<Stone>& list, const std::vector<Stone>& sideList, float reliefRadius,
                      const Color& dark, const Color& light, const Color& rim) {
        const Image mask = Cover(frame, [&](cairo_t* cr) {
            for (const Stone& s : list) AppendStone(cr, s.kind, s.x, s.base, s.height, s.tilt);
            cairo_fill(cr);
            // Filled apart: one path with the sides' stones in it would
            // cover the frame's stones' edges a shade differently.
            for (const Stone& s : sideList) AppendStone(cr, s.kind, s.x, s.base, s.height, s.tilt);
            cairo_fill(cr);
        });
        const Relief relief = MakeRelief(mask, reliefRadius);
        Lay(bg, mask, [&](int px, int y) {
            const int x = px - frame.offset;
            const float grain = Fbm(x * 0.08f, y * 0.08f, 3, 7813);
            Color c = Mix(dark, light, Clamp01(0.35f + grain * 0.5f));
            const float f = relief.Facing(px, y);
            c = Mix(c, rim, Clamp01(f) * 0.85f);
            return c;
        });
    };
    stones(crestStones, kSideCrestStones, 3, Rgb(0x0d0f22), Rgb(0x1c2040), Rgb(0x8c9ad6));
    stones(slopeStones, kSideSlopeStones, 5, Rgb(0x14172c), Rgb(0x363c5c), Rgb(0xa6b2e6));
    if (frame.ShowsSides()) {
        PaintSideTombs(bg, frame, Crest);
        PaintPaupersGraves(bg, frame);
    }

    // A leaning dead tree on the crest at the left, and the iron fence of
    // the old plot to the right.
    const Image dead = Cover(frame, [](cairo_t* cr) {
        Random random(7814);
        TreeStyle style;
        style.gnarl = 0.2f;
        style.rise = 0.03f;
        style.minWidth = 0.35f;
        style.top = 250;
        std::vector<Limb> limbs;
        GrowLimb(random, limbs, 96, 462, -1.35f, 72, 7, 5, style);
        for (const Limb& limb : limbs) AppendLimb(cr, limb);
        for (float x = 820; x < 960; x += 34) AppendIcon(cr, "spiked-fence", x, Crest(x) - 30, 36, 34);
        cairo_fill(cr);
        AppendSideWood(cr, Crest);
        cairo_fill(cr);
    });
    const Relief deadRelief = MakeRelief(dead, 2);
    Lay(bg, dead, [&](int x, int y) {
        return Mix(Rgb(0x0b0c1c), Rgb(0x7480bc), Clamp01(deadRelief.Facing(x, y)) * 0.7f);
    });

    // Grass along the bottom, where the bulbs come up.
    Random random(7815);
    const Image grass = Cover(frame, [&](cairo_t* cr) {
        for (int i = 0; i < 1400; ++i) {
            const float x = random.Range(-10, 1034), ground = random.Range(676, 772);
            const float height = random.Range(8, 30) * (0.5f + 0.5f * SmoothStep(676, 760, ground));
            const float lean = random.Range(-8, 8), wd = random.Range(0.6f, 1.5f);
            AppendBlade(cr, x, ground, height, lean, wd);
        }
        cairo_fill(cr);
        if (!frame.ShowsSides()) return;
        AppendSideGrass(cr);
        cairo_fill(cr);
    });
    LayAt(bg, frame, grass, [](int x, int y) {
        return Mix(Rgb(0x05060c), Rgb(0x2a3152), SmoothStep(740, 672, float(y)) * (1 - Level(x) / 1300.0f));
    });
}

void Finish(Image& bg, const Frame& frame) {
    // Darkened corners and a whisper of grain, like paint on rough paper.
    for (int y = 0; y < H; ++y)
        for (int x = frame.Left(); x < frame.Right(); ++x) {
            const float dx = (Level(x, 60) - W * 0.42f) / W, dy = (y - H * 0.4f) / H;
            const float v = 1 - 0.55f * SmoothStep(0.25f, 0.75f, std::sqrt(dx * dx * 1.2f + dy * dy * 1.6f));
            // No grain on the moon: there it reads as dirt, not paper.
            const float onMoon = 1 - SmoothStep(kMoonRadius, kMoonRadius + 4, std::hypot(x - kMoonX, y - kMoonY));
            const float grain = 1 + 0.03f * (1 - onMoon) * Noise2(x * 0.7f, y * 0.7f, 7816);
            Color& c = bg.At(x + frame.offset, y);
            c = {Clamp01(c.r * v * grain), Clamp01(c.g * v * grain), Clamp01(c.b * v * grain), 1};
        }
}

Image Paint(const Frame& frame) {
    Image bg(frame.width, H, Rgb(0x000000));
    PaintSky(bg, frame);
    PaintMoon(bg, frame);
    PaintFarHills(bg, frame);
    PaintTreeLine(bg, frame);
    PaintCrest(bg, frame);
    Finish(bg, frame);
    if (frame.ShowsSides()) PaintTreeFoot(bg, frame);
    return bg;
}

}  // namespace

float FarRidge(float x) {
    return 392 + 20 * Fbm(x * 0.004f, 0.3f, 4, 7801) - 34 * std::exp(-std::pow((x - 716) / 150, 2.0f)) -
           16 * std::exp(-std::pow((x - 300) / 200, 2.0f)) - SideHills(x);
}

Image Cover(const Frame& frame, const Drawing& draw) {
    return CoverageImage(frame.width, H, [&](cairo_t* cr) {
        cairo_translate(cr, frame.offset, 0);
        draw(cr);
    });
}

void LayAt(Image& bg, const Frame& frame, const Image& mask, const PixelColour& colour, float opacity) {
    Lay(bg, mask, [&](int x, int y) { return colour(x - frame.offset, y); }, opacity);
}

// Gravestones of the crest and the slope: shape kinds 0 rounded slab, 1
// cross, 2 obelisk, 3 peaked slab, 4 broken slab.
void AppendStone(cairo_t* cr, int kind, float x, float base, float height, float tilt) {
    // The origin moves to the middle of the stone's foot, so the tilt pivots there and heights are
    // negative. Each shape runs 2 units below its base to root it in the ground. Restoring the
    // matrix leaves the path as it is, because cairo transforms points when they are added.
    cairo_save(cr);
    cairo_translate(cr, x, base);
    cairo_rotate(cr, tilt);
    const float w = height * 0.62f;
    switch (kind) {
    case 0:
        cairo_move_to(cr, -w / 2, 2);
        cairo_line_to(cr, -w / 2, -height + w / 2);
        // The arc's centre lies half a width below the top, so the rounded head peaks exactly at
        // the given height.
        cairo_arc(cr, 0, -height + w / 2, w / 2, M_PI, 2 * M_PI);
        cairo_line_to(cr, w / 2, 2);
        cairo_close_path(cr);
        break;
    case 1: {
        const float t = height * 0.13f;
        cairo_rectangle(cr, -t / 2, -height, t, height + 2);
        cairo_rectangle(cr, -height * 0.3f, -height * 0.74f, height * 0.6f, t);
        cairo_rectangle(cr, -t * 1.4f, -t * 0.8f, t * 2.8f, t * 0.8f + 2);
        break;
    }
    case 2:
        AppendPolygon(cr, {{-w * 0.34f, 2}, {-w * 0.22f, -height * 0.9f}, {0, -height}, {w * 0.22f, -height * 0.9f},
                           {w * 0.34f, 2}});
        cairo_rectangle(cr, -w * 0.5f, -height * 0.14f, w, height * 0.14f + 2);
        break;
    case 3:
        AppendPolygon(cr, {{-w / 2, 2}, {-w / 2, -height * 0.8f}, {0, -height}, {w / 2, -height * 0.8f}, {w / 2, 2}});
        break;
    default:
        AppendPolygon(cr, {{-w / 2, 2}, {-w / 2, -height * 0.75f}, {-w * 0.1f, -height * 0.62f},
                           {w * 0.15f, -height * 0.86f}, {w / 2, -height * 0.7f}, {w / 2, 2}});
        break;
    }
    cairo_restore(cr);
}

Image PaintBackground() { return Paint({W, 0}); }

Image PaintWideBackground() { return Paint({kWideCanvasWidth, kWideMargin}); }

}  // namespace graveyardart
