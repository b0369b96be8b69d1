#pragma once
// Our own reader of X files, in place of a general importer (which would
// reorder or split vertices): it turns the whole file into a tree of data
// objects without consulting templates. Each object keeps its type, its name,
// its values flattened in file order and its nested data objects; references
// ({ name } or { name <guid> }) and template declarations are read and
// dropped.
//
// Accepted: "xof " + "0302" or "0303" + "txt ", "bin ", "tzip" or "bzip" +
// "0032" or "0064". The zip forms hold, after the header, the uncompressed size
// (u32) and then blocks: uncompressed size (u16), compressed size (u16), "CK"
// and a raw deflate stream whose dictionary is the previous block's output.
//
// Malformed input makes ReadXFile fail; it never reads outside the input, and
// the nesting depth, the number of objects and the inflated size are capped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XFileObject {
    std::string type;
    std::string name;
    std::vector<double> numbers;  // every number of the object's own data, in order
    std::size_t strings = 0;      // how many string values were among the data
    std::vector<XFileObject> children;
};

struct XFileLimits {
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxObjects = 1u << 18;
    static constexpr std::size_t kMaxInflated = 32u << 20;
};

// The top-level data objects in file order; false for anything malformed, in
// which case objects is left empty.
bool ReadXFile(const std::uint8_t* bytes, std::size_t size, std::vector<XFileObject>* objects);

// The body of a compressed file inflated (the bytes after its 16-byte header);
// false when a block is damaged or the result would exceed kMaxInflated.
bool InflateXFileBody(const std::uint8_t* body, std::size_t size, std::vector<std::uint8_t>* out);
