#pragma once
// A "mapped" file that is only bytes in memory, for the fake system and for
// tests that hand an archive straight to its reader.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/System.h"

class MemoryFile : public MappedFile {
public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
    const std::uint8_t* Data() const override { return bytes.data(); }
    std::size_t Size() const override { return bytes.size(); }

private:
    std::vector<std::uint8_t> bytes;
};
