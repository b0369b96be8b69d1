#pragma once
// The program's generator written out again, so the tests do not take the
// code's word for the numbers it draws.
#include <cstdint>

struct Lcg {
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    std::uint32_t state;
};
