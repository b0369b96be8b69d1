/*
 * Advances one shared linear congruential state, 1 until seeded, and answers its bits 16 to 30, so
 * seed 1 first yields 41.
 */
#include "scenes/Random.h"

namespace {
std::uint32_t& State() {
    static std::uint32_t state = 1;
    return state;
}
}  // namespace

void SeedRandom(std::uint32_t seed) { State() = seed; }

int Rand() {
    std::uint32_t& state = State();
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}
