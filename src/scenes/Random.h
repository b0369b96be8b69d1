#pragma once
// The program's one random generator. Every draw in the system comes from it,
// in the order the code makes them, so a seed replays a run exactly.
#include <cstdint>

void SeedRandom(std::uint32_t seed);
// 0 to 32767.
int Rand();
