#pragma once
// Deterministic randomness and noise: every picture and sound is made from
// fixed seeds, so two builds give the same bytes.
#include <cmath>
#include <cstdint>

class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next() {
        // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    int Int(int lo, int hiInclusive) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hiInclusive - lo + 1)); }

private:
    std::uint64_t state;
};

// Gradient noise in two dimensions, roughly in -1..1. A period (in lattice
// cells) makes it tile; 0 means no tiling.
float Noise2(float x, float y, int seed, int periodX = 0, int periodY = 0);
// Fractal sum of octaves, roughly in -1..1. Periods double per octave.
float Fbm(float x, float y, int octaves, int seed, int periodX = 0, int periodY = 0, float gain = 0.5f);
