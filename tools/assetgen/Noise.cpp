/*
 * Gradient noise on an integer lattice: a hash of a corner's coordinates and the seed gives it a
 * pseudo-random direction, and Noise2 blends the four corners round a point. Fbm sums octaves of
 * that. No state is kept, so equal arguments give equal results.
 */
#include "Noise.h"

namespace {
std::uint32_t Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float Grad(int x, int y, int seed, float dx, float dy) {
    const float angle = (Hash(x, y, seed) & 0xFFFF) * (6.2831853f / 65536.0f);
    return std::cos(angle) * dx + std::sin(angle) * dy;
}
int Mod(int v, int p) {
    if (p <= 0) return v;
    // The remainder takes the sign of v, so -1 % 4 is -1 and is lifted to 3; tiles then join
    // across zero.
    int r = v % p;
    return r < 0 ? r + p : r;
}
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

float Noise2(float x, float y, int seed, int periodX, int periodY) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const int ax = Mod(x0, periodX), bx = Mod(x0 + 1, periodX);
    const int ay = Mod(y0, periodY), by = Mod(y0 + 1, periodY);
    const float n00 = Grad(ax, ay, seed, fx, fy);
    const float n10 = Grad(bx, ay, seed, fx - 1, fy);
    const float n01 = Grad(ax, by, seed, fx, fy - 1);
    const float n11 = Grad(bx, by, seed, fx - 1, fy - 1);
    const float u = Fade(fx), v = Fade(fy);
    const float a = n00 + (n10 - n00) * u;
    const float b = n01 + (n11 - n01) * u;
    // Unit gradients reach at most about 0.707 here, so the square root of 2 stretches the result
    // to about -1..1.
    return (a + (b - a) * v) * 1.41421356f;
}

float Fbm(float x, float y, int octaves, int seed, int periodX, int periodY, float gain) {
    float sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise2(x, y, seed + i * 1013, periodX, periodY);
        norm += amplitude;
        amplitude *= gain;
        x *= 2;
        y *= 2;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / norm;
}
