// Painting helpers of the graveyard scene: moonlit relief and the
// branch grower that makes every tree of the scene.
#include <cmath>

#include "GraveyardArt.h"
#include "Painter.h"

namespace graveyardart {

Relief MakeRelief(const Image& mask, float radius) {
    const int w = mask.Width(), h = mask.Height();
    Image soft(w, h);
    for (int i = 0; i < w * h; ++i) soft.Pixels()[i] = {1, 1, 1, mask.Pixels()[i].a};
    soft.Blur(radius);
    Relief relief;
    relief.width = w;
    relief.facing.assign(static_cast<std::size_t>(w) * h, 0.0f);
    relief.depth.assign(static_cast<std::size_t>(w) * h, 0.0f);
    auto at = [&](int x, int y) {
        x = std::min(w - 1, std::max(0, x));
        y = std::min(h - 1, std::max(0, y));
        return soft.At(x, y).a;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float gx = (at(x + 1, y) - at(x - 1, y)) * 0.5f, gy = (at(x, y + 1) - at(x, y - 1)) * 0.5f;
            const float len = std::sqrt(gx * gx + gy * gy);
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            // The outward normal points down the slope of the softened mask.
            const float facing = len > 1e-6f ? (-gx * kLightX - gy * kLightY) / len : 0.0f;
            relief.facing[i] = facing * Clamp01(len * radius * 2.2f);
            relief.depth[i] = Clamp01((at(x, y) - 0.5f) * 2.0f);
        }
    }
    return relief;
}

void GrowLimb(Random& random, std::vector<Limb>& out, float x, float y, float angle, float length, float width,
              int depth, const TreeStyle& style) {
    if (width < style.minWidth || length < 2) return;
    const int steps = std::max(4, static_cast<int>(length / 5));
    const float step = length / steps;
    Limb limb;
    limb.push_back({x, y, width});
    // A slow sideways swing makes the limb crooked rather than jittery.
    const float swingPhase = random.Range(0, 6.283f), swingRate = random.Range(0.3f, 0.8f);
    std::vector<int> forks;
    const int sideCount = depth > 0 ? random.Int(1, 3) : 0;
    for (int i = 0; i < sideCount; ++i) forks.push_back(random.Int(steps / 3, steps - 1));
    for (int s = 1; s <= steps; ++s) {
        angle += random.Range(-style.gnarl, style.gnarl) + 0.12f * std::sin(swingPhase + s * swingRate);
        // Turn a little towards straight up.
        float up = -1.5708f - angle;
        while (up > 3.14159f) up -= 6.28318f;
        while (up < -3.14159f) up += 6.28318f;
        angle += up * style.rise;
        x += std::cos(angle) * step;
        y += std::sin(angle) * step;
        // Keep inside the picture: bend back from the edges, and stop if that fails.
        const float margin = 3 + width;
        if (y < style.top + 34 + width) {
            // Near the top, level out towards the side the limb leans to.
            float level = (std::cos(angle) < 0 ? 3.14159f : 0.0f) - angle;
            while (level > 3.14159f) level -= 6.28318f;
            while (level < -3.14159f) level += 6.28318f;
            angle += level * 0.12f;
        }
        const bool outside = x < style.left + margin || x > style.right - margin || y < style.top + margin;
        if (outside || y > style.bottom - 1) break;
        const float t = static_cast<float>(s) / steps;
        float w = width * (1 - (1 - style.taper) * t);
        // Knots: the odd swelling along the wood.
        if (random.Uniform() < 0.08f) w *= 1.25f;
        limb.push_back({x, y, w});
        for (int f : forks) {
            if (f != s) continue;
            const float side = random.Uniform() < 0.5f ? -1.0f : 1.0f;
            GrowLimb(random, out, x, y, angle + side * random.Range(0.35f, 1.0f), length * random.Range(0.45f, 0.7f),
                     w * random.Range(0.5f, 0.75f), depth - 1, style);
        }
    }
    const Knot end = limb.back();
    out.push_back(std::move(limb));
    if (depth > 0) {
        const float spread = random.Range(0.3f, 0.7f);
        GrowLimb(random, out, end.x, end.y, angle - spread, length * random.Range(0.5f, 0.72f), end.w * 0.85f,
                 depth - 1, style);
        GrowLimb(random, out, end.x, end.y, angle + spread * random.Range(0.6f, 1.2f),
                 length * random.Range(0.45f, 0.68f), end.w * 0.75f, depth - 1, style);
    }
}

void AppendLimb(cairo_t* cr, const Limb& limb) {
    for (std::size_t i = 0; i < limb.size(); ++i) {
        const Knot& k = limb[i];
        cairo_new_sub_path(cr);
        cairo_arc(cr, k.x, k.y, k.w, 0, 2 * M_PI);
        if (i == 0) continue;
        const Knot& p = limb[i - 1];
        const float dx = k.x - p.x, dy = k.y - p.y, len = std::max(1e-4f, std::sqrt(dx * dx + dy * dy));
        // Wound the same way as the discs, so that the non-zero fill rule
        // unites them instead of cutting holes.
        const float nx = dy / len, ny = -dx / len;
        AppendPolygon(cr, {{p.x + nx * p.w, p.y + ny * p.w}, {k.x + nx * k.w, k.y + ny * k.w},
                           {k.x - nx * k.w, k.y - ny * k.w}, {p.x - nx * p.w, p.y - ny * p.w}});
    }
}

Image Downsampled(const Image& big, int width, int height) { return big.Resized(width, height); }

}  // namespace graveyardart
