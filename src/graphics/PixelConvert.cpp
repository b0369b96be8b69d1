/*
 * Answers name, size and channel queries for a pixel type from one constant table. The public
 * functions share InfoOf, so they agree on which types are unknown. Rows must stay in the order of
 * the kTex constants, since a row does not record its type.
 */
#include "graphics/PixelConvert.h"

namespace {

constexpr TexChannel kAbsent{32, 1};

// In R5G6B5, green {5, 64} means six bits starting at bit 5, the mask 0x07E0.
struct TypeInfo {
    const char* name;
    std::uint32_t bytes;
    TexLayout layout;
};

// Indexed by type; entry 0 is the unrecognised format.
constexpr TypeInfo kTypes[] = {
    {nullptr, 0, {kAbsent, kAbsent, kAbsent, kAbsent}},
    {"A4R4G4B4", 2, {{12, 16}, {8, 16}, {4, 16}, {0, 16}}},
    {"R5G6B5", 2, {kAbsent, {11, 32}, {5, 64}, {0, 32}}},
    {"B5G6R5", 2, {kAbsent, {0, 32}, {5, 64}, {11, 32}}},
    {"R5G5B5", 2, {kAbsent, {10, 32}, {5, 32}, {0, 32}}},
    // No device format is ever classified as this type; it keeps the layout its name says.
    {"A1R5G5B5", 2, {{15, 2}, {10, 32}, {5, 32}, {0, 32}}},
    {"R8G8B8", 3, {kAbsent, {16, 256}, {8, 256}, {0, 256}}},
    {"B8G8R8", 3, {kAbsent, {0, 256}, {8, 256}, {16, 256}}},
    {"X8R8G8B8", 4, {kAbsent, {16, 256}, {8, 256}, {0, 256}}},
    {"X8B8G8R8", 4, {kAbsent, {0, 256}, {8, 256}, {16, 256}}},
    {"A8R8G8B8", 4, {{24, 256}, {16, 256}, {8, 256}, {0, 256}}},
    {"A8B8G8R8", 4, {{24, 256}, {0, 256}, {8, 256}, {16, 256}}},
};

// Types such as -1 or 12 fall back to entry 0.
const TypeInfo& InfoOf(std::int32_t type) { return kTypes[type >= 1 && type <= kTexLastType ? type : 0]; }

}  // namespace

const char* TexTypeName(std::int32_t type) { return InfoOf(type).name; }

std::uint32_t TexBytesPerPixel(std::int32_t type) { return InfoOf(type).bytes; }

TexLayout TexLayoutOf(std::int32_t type) { return InfoOf(type).layout; }
