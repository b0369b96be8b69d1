// The graveyard's moving air: the cloud texture (also used by the crypt and
// the witch's house) and its band mask, the ground fog, the fireflies and the
// glowing bulbs in the grass.
#include <cmath>

#include "Assets.h"
#include "GraveyardArt.h"
#include "GraveyardLand.h"
#include "Painter.h"

namespace graveyardart {

namespace {

int WrapIndex(int v, int n) {
    const int r = v % n;
    return r < 0 ? r + n : r;
}

// Heavy at the top, clearing towards the hills, and thinner over the moon
// so that it shines through whatever drifts past. The band is 512 canvas
// pixels tall and the layout's 1024 wide, whatever the mask's width.
Image CloudMask(int width, int offset) {
    const int w = 1024, h = 512;
    Image mask(width, h);
    // Beyond the 4:3 frame the hills rise higher and a tree stands against
    // the sky: the clouds pass behind them.
    Image skyline(width, h);
    if (offset > 0) {
        skyline = CoverageImage(width, h, [&](cairo_t* cr) {
            cairo_translate(cr, offset, 0);
            AppendSideSkyline(cr);
            cairo_fill(cr);
        });
        skyline.Blur(4);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = -offset; x < width - offset; ++x) {
            const float cy = (y + 0.5f) * 512.0f / h, cx = (x + 0.5f) * 1024.0f / w;
            float a = 0.95f - 0.35f * SmoothStep(40, 300, cy);
            a *= 1 - SmoothStep(230, 370, cy);
            const float moon = std::hypot(cx - kMoonX, cy - kMoonY);
            a *= 1 - 0.55f * (1 - SmoothStep(kMoonRadius, kMoonRadius + 120, moon));
            a *= 0.85f + 0.15f * Fbm(cx * 0.004f, cy * 0.004f, 3, 7201);
            if (x < 0 || x >= w) a *= 1 - skyline.At(x + offset, y).a;
            mask.At(x + offset, y) = {0.5f, 0.55f, 0.75f, Clamp01(a)};
        }
    }
    return mask;
}

}  // namespace

Image PaintClouds() {
    // Drawn stretched over 1024 x 512 canvas pixels, one texture each way.
    const int w = 1024, h = 512;
    const int px = 4, py = 5;  // noise cells per texture: wider than tall, like drifting banks
    std::vector<float> density(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = x * float(px) / w, v = y * float(py) / h;
            const float warpX = Fbm(u, v, 3, 7101, px, py) * 0.35f;
            const float warpY = Fbm(u + 3.1f, v + 1.7f, 3, 7102, px, py) * 0.2f;
            float d = Fbm(u + warpX, v + warpY, 6, 7103, px, py, 0.55f);
            // Torn edges: a finer layer eats into the banks.
            d += 0.25f * Fbm(u * 2 + warpY, v * 2, 4, 7104, px * 2, py * 2);
            density[static_cast<std::size_t>(y) * w + x] = d;
        }
    }
    auto at = [&](int x, int y) { return density[static_cast<std::size_t>(WrapIndex(y, h)) * w + WrapIndex(x, w)]; };
    Image clouds(w, h);
    const Color deep = Rgb(0x1d2040), body = Rgb(0x3d4270), silver = Rgb(0xb6c0ea);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = at(x, y);
            const float cover = SmoothStep(-0.06f, 0.36f, d);
            // Lit where the bank thins towards the upper left, the way the
            // moon catches a cloud's rim; thick cores stay dark.
            const float towardsLight = d - at(x - 9, y - 7);
            const float rim = Clamp01(-towardsLight * 5.0f) * (1 - SmoothStep(0.25f, 0.7f, d));
            const float thin = 1 - SmoothStep(0.05f, 0.55f, d);
            Color c = Mix(body, deep, SmoothStep(0.2f, 0.75f, d));
            c = Mix(c, silver, Clamp01(rim * 0.75f + thin * 0.25f));
            c.a = cover * 0.95f;
            clouds.At(x, y) = c;
        }
    }
    return clouds;
}

Image PaintCloudMask() { return CloudMask(1024, 0); }

Image PaintWideCloudMask() { return CloudMask(kWideCanvasWidth, kWideMargin); }

Image PaintFog() {
    // Drawn over 1024 x 169 canvas pixels; the alpha wraps both ways since
    // one read of it scrolls vertically and starts half a width across.
    const int w = 1024, h = 256;
    const int px = 4, py = 3;
    Image fog(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = x * float(px) / w, v = y * float(py) / h;
            const float warp = Fbm(u, v, 3, 7301, px, py) * 0.8f;
            const float wisps = Fbm(u + warp, v * 1.0f + warp * 0.4f, 5, 7302, px, py, 0.55f);
            float a = 0.22f + 0.6f * SmoothStep(-0.3f, 0.5f, wisps);
            // The band thins out at its top and bottom rows along a wavy line,
            // so its edges never show as straight lines.
            const float t = (y + 0.5f) / h, edge = std::min(t, 1 - t);
            const float reach = 0.13f + 0.07f * Noise2(x * 6.0f / w, 0.5f, 7303, 6, 0);
            a *= SmoothStep(0.01f, reach + 0.26f, edge);
            const float tone = 0.5f + 0.5f * Fbm(u * 0.5f, v * 0.7f, 2, 7304, 2, 2);
            Color c = Mix(Rgb(0x7880aa), Rgb(0xaab4d8), tone);
            c.a = Clamp01(a) * 0.95f;
            fog.At(x, y) = c;
        }
    }
    return fog;
}

Image PaintSpark() {
    // A firefly: hot core and a yellow-green halo that reaches black before
    // the square's edge. Drawn additively, dimmed by the pulse.
    const int n = 32;
    Image spark(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float r = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f) / (n / 2.0f);
            const float fade = 1 - SmoothStep(0.7f, 1.0f, r);
            const float core = std::exp(-std::pow(r / 0.16f, 2.0f));
            const float halo = std::exp(-std::pow(r / 0.42f, 2.0f)) * 0.75f;
            const float wide = std::exp(-r * 3.2f) * 0.3f;
            spark.At(x, y) = {Clamp01((core + halo * 0.8f + wide * 0.6f) * fade), Clamp01((core + halo + wide) * fade),
                              Clamp01((core * 0.8f + halo * 0.35f + wide * 0.2f) * fade), 1};
        }
    }
    return spark;
}

Image PaintBulb() {
    // A luminous bud with two small leaves, in its own halo; it grows from a
    // point to twenty canvas pixels, so it is painted large and shrunk.
    const int big = 256, n = 64;
    const float c = big / 2.0f;
    Image bulb(big, big);
    for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x) {
            const float r = std::hypot(x + 0.5f - c, y + 0.5f - c * 1.05f) / c;
            const float halo = std::exp(-std::pow(r / 0.5f, 2.0f)) * (1 - SmoothStep(0.75f, 1.0f, r));
            bulb.At(x, y) = {0.72f, 1.0f, 0.62f, Clamp01(halo * 0.7f)};
        }
    const Image leaves = CoverageImage(big, big, [&](cairo_t* cr) {
        SmoothPath(cr, {{c, c + 40}, {c - 54, c + 24}, {c - 76, c + 52}, {c - 30, c + 58}}, true);
        SmoothPath(cr, {{c, c + 40}, {c + 50, c + 18}, {c + 80, c + 44}, {c + 34, c + 58}}, true);
        cairo_fill(cr);
    });
    Lay(bulb, leaves, [&](int, int y) { return Mix(Rgb(0x4d7a3a), Rgb(0x1d3320), (y - c - 18) / 40.0f); });
    const Image body = CoverageImage(big, big, [&](cairo_t* cr) {
        SmoothPath(cr, {{c, c - 62}, {c + 16, c - 30}, {c + 34, c + 6}, {c + 26, c + 38}, {c, c + 50},
                        {c - 26, c + 38}, {c - 34, c + 6}, {c - 16, c - 30}},
                   true);
        cairo_fill(cr);
    });
    Lay(bulb, body, [&](int x, int y) {
        const float r = std::hypot(x - c + 8, y - c - 4) / 48.0f;
        return Mix(Rgb(0xffffee), Rgb(0xb8f07a), SmoothStep(0.1f, 1.1f, r));
    });
    Image small = Downsampled(bulb, n, n);
    small.BleedColor();
    return small;
}

}  // namespace graveyardart
