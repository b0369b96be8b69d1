#pragma once
// The texture pixel types: a small integer per layout the textures may take,
// its name, its size and where each channel sits. Type 0 is an unrecognised
// format. Pixels are little-endian words of the type's byte count.
#include <cstdint>

constexpr std::int32_t kTexA4R4G4B4 = 1;
constexpr std::int32_t kTexR5G6B5 = 2;
constexpr std::int32_t kTexB5G6R5 = 3;
constexpr std::int32_t kTexR5G5B5 = 4;
constexpr std::int32_t kTexA1R5G5B5 = 5;
constexpr std::int32_t kTexR8G8B8 = 6;
constexpr std::int32_t kTexB8G8R8 = 7;
constexpr std::int32_t kTexX8R8G8B8 = 8;
constexpr std::int32_t kTexX8B8G8R8 = 9;
constexpr std::int32_t kTexA8R8G8B8 = 10;
constexpr std::int32_t kTexA8B8G8R8 = 11;
constexpr std::int32_t kTexLastType = 11;

// The request for the largest format that has alpha.
constexpr std::int32_t kTexLargestAlpha = 200;

// One channel of a layout: bit position and number of levels. An absent
// channel sits at 32 with one level, so it reads as 0 and writes nothing.
struct TexChannel {
    std::uint32_t shift;
    std::uint32_t levels;
};

struct TexLayout {
    TexChannel alpha, red, green, blue;
};

// The name of types 1 to 11, null otherwise.
const char* TexTypeName(std::int32_t type);
// 2, 3 or 4 for types 1 to 11; 0 for anything else.
std::uint32_t TexBytesPerPixel(std::int32_t type);
// Every channel absent for types outside 1 to 11.
TexLayout TexLayoutOf(std::int32_t type);
