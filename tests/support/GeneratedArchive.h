#pragma once
// The bytes of the resource.dat the build generated, for a fake system's
// file table: a run on the fake platform that must get past its assets.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

inline const std::vector<std::uint8_t>& GeneratedArchive() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(HM_RESOURCE_DAT, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}
