// The witch's house layers drawn over its background: the fire texture, the
// fire pit's front, steam, pumpkin light and masks, eyes, the cage and the
// witch's head.
#include "Noise.h"
#include "Painter.h"
#include "WitchScene.h"

namespace witch {

Color FireRamp(float t) {
    t = Clamp01(t);
    const Color stops[] = {Rgb(0x000000), Rgb(0x3a0600), Rgb(0x9a2303), Rgb(0xe86a10), Rgb(0xffb43c), Rgb(0xfff0c0)};
    const float f = t * 5;
    const int i = std::min(4, static_cast<int>(f));
    return Mix(stops[i], stops[i + 1], f - i);
}

Image PaintFlame() {
    // One tongue of flame in the triangle (0, 1) - (0.5, 0) - (1, 1); the
    // particles add about an eighth of it each, so the colour stays deep and
    // the overlap makes the white core.
    const int size = 128;
    Image image(size, size, Color{0, 0, 0, 1});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float wobble = 0.06f * Fbm(u * 3, v * 4, 3, 11) * v;
            const float dx = std::fabs(u - 0.5f + wobble);
            // Teardrop: narrow tip, fat rounded belly low down.
            const float half = 0.5f * std::pow(v, 0.8f) * (1 - 0.25f * std::pow(v, 6.0f));
            if (half <= 0) continue;
            const float across = Clamp01(1 - dx / half);
            const float body = SmoothStep(0.0f, 0.35f, across) * SmoothStep(0.0f, 0.25f, v) *
                               SmoothStep(1.0f, 0.9f, v);
            const float core = std::pow(across, 1.2f) * SmoothStep(0.2f, 0.75f, v);
            const float heat = Clamp01(0.45f * body + 0.5f * core) * (0.85f + 0.3f * Fbm(u * 6, v * 8, 2, 12));
            const Color c = FireRamp(heat * 1.1f + 0.15f * body);
            image.At(x, y) = {c.r * body, c.g * body, c.b * body, 1};
        }
    }
    return image;
}

Image PaintSteam() {
    // Rising wisps, white, alpha only; tiles top to bottom because the
    // scene scrolls it upward forever.
    const int w = 128, h = 128;
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            const float sway = 0.12f * Fbm(0.5f, v * 3, 2, 21, 0, 3);
            const float du = (u - 0.5f - sway) / 0.34f;
            const float envelope = std::exp(-du * du * 2.2f);
            const float curl = Fbm(u * 4 + 2 * Fbm(u * 2, v * 2, 2, 22, 0, 2), v * 3, 4, 23, 0, 3);
            const float strands = 0.5f + 0.5f * std::sin((u * 9 + curl * 3) * 3.14159f);
            const float a = envelope * Clamp01(0.45f + 0.8f * curl) * (0.55f + 0.45f * strands);
            image.At(x, y) = {1, 1, 1, Clamp01(a * 1.15f)};
        }
    }
    return image;
}

Image PaintPumpkinLight() {
    // Flickering flame light that tiles both ways; the scene shows a quarter
    // of it at a time and scrolls it upward.
    const int size = 256;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / size, v = float(y) / size;
            const float warp = Fbm(u * 4, v * 4, 3, 31, 4, 4);
            const float n = Fbm(u * 8 + warp * 1.5f, v * 4, 4, 32, 8, 4);
            const float t = Clamp01(0.62f + 0.55f * n);
            image.At(x, y) = FireRamp(0.45f + 0.55f * t);
        }
    }
    return image;
}

Image PaintPumpkinMask() {
    // The carved face's light: full in the holes, a faint halo where the
    // light spills over the rim of each cut.
    const int size = 128;
    Image holes = PathCoverage(size, size, [&](cairo_t* cr) {
        cairo_scale(cr, size, size);
        PumpkinFacePath(cr);
    });
    Image halo = holes;
    halo.Blur(5);
    Image image(size, size);
    for (std::size_t i = 0; i < image.Pixels().size(); ++i)
        image.Pixels()[i] = {1, 1, 1, Clamp01(holes.Pixels()[i].a + 0.3f * halo.Pixels()[i].a)};
    return image;
}

Image PaintPumpkinFlash() {
    // The pumpkin flaring up: a halo of light, the shell lit from within and
    // the carving burning white.
    const int size = 128;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.6f;
            const float g = std::exp(-(dx * dx + dy * dy) * 9);
            image.At(x, y) = {1.0f, 0.62f, 0.22f, 0.55f * g};
        }
    }
    PaintPumpkin(image, 0, 0, size, size, 0, 2.2f);
    Image glow = PathCoverage(size, size, [&](cairo_t* cr) {
        cairo_scale(cr, size, size);
        PumpkinFacePath(cr);
    });
    glow.Blur(4);
    for (std::size_t i = 0; i < image.Pixels().size(); ++i) {
        Color& c = image.Pixels()[i];
        const float k = glow.Pixels()[i].a;
        c.r = Clamp01(c.r + 0.6f * k);
        c.g = Clamp01(c.g + 0.6f * k);
        c.b = Clamp01(c.b + 0.35f * k);
    }
    image.BleedColor();
    return image;
}

Image PaintEye() {
    // One slit-pupilled eye with its glow; a pair is two of these.
    const int w = 64, h = 48;
    Image image(w, h);
    const float cx = w / 2.0f, cy = h / 2.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - cx) / 9.5f, dy = (y + 0.5f - cy) / 5.5f;
            // Almond: an ellipse pinched at the corners.
            const float almond = dx * dx + dy * dy * (1 + 0.8f * dx * dx);
            const float inside = SmoothStep(1.05f, 0.85f, almond);
            const float slit = SmoothStep(0.10f, 0.22f, std::fabs(dx * 9.5f / 22) / (1.1f - dy * dy * 0.12f));
            const float r2 = ((x + 0.5f - cx) * (x + 0.5f - cx)) / 400.0f + ((y + 0.5f - cy) * (y + 0.5f - cy)) / 190.0f;
            const float halo = std::exp(-r2 * 2.2f);
            const float iris = Clamp01(1 - almond);
            Color eye{1.0f, 0.78f + 0.2f * iris, 0.15f + 0.35f * iris * iris, 1};
            eye = Mix(Color{0.25f, 0.08f, 0.0f, 1}, eye, slit);
            Color glow{1.0f, 0.7f, 0.12f, 0.75f * halo};
            Color c = Mix(glow, eye, inside);
            c.a = std::max(glow.a, inside);
            image.At(x, y) = c;
        }
    }
    image.BleedColor();
    return image;
}

}  // namespace witch
