/*
 * Both clocks are computed from startTick and the elapsed milliseconds, so neither moves between
 * calls to Advance.
 */
#include "snapshot/HandClock.h"

#include <cmath>

HandClockSystem::HandClockSystem(System& real, std::uint32_t startTick) : real(real), startTick(startTick) {}

std::uint32_t HandClockSystem::GetTickCount() {
    // Wraps at 2^32 like the real tick count.
    return startTick + static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(elapsed)));
}

bool HandClockSystem::QueryPerformanceFrequency(std::int64_t* ticksPerSecond) {
    *ticksPerSecond = 1000000000;
    return true;
}

// With startTick 5 and 1.5 ms elapsed, the counter gives 6500000 and GetTickCount gives 6.
bool HandClockSystem::QueryPerformanceCounter(std::int64_t* count) {
    *count = static_cast<std::int64_t>(startTick) * 1000000 + std::llround(elapsed * 1e6);
    return true;
}
