#pragma once
// A picture as an 8-bit RGB PNG (the alpha of a back buffer means nothing).
#include <cstdint>
#include <string>
#include <vector>

// argb: top-down rows of 0xAARRGGBB. Empty when the size does not match.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint32_t>& argb);
// False with the reason in error.
bool WritePngFile(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb,
                  std::string* error);
