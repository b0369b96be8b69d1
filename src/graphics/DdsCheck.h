#pragma once
// Whether a DDS file holds what its header claims, decided before the image
// decoder sees it. The decoder trusts the header: given a header that claims
// more pixels than the data behind it (or a linear size smaller than the
// image), it decompresses past the end of its own buffer and still reports
// success. Pure: no decoder, no platform.
//
// Accepted: FourCC DXT1, DXT3 and DXT5; uncompressed RGB of 16, 24 or 32 bits
// and RGBA of 32 bits; mipmap chains, volume slices and cube maps of all six
// faces (without mipmaps) that the bytes cover. Everything else that starts with the magic is damaged,
// including 16- and 24-bit RGBA (the decoder reads whole 32-bit words per
// pixel there and runs past its buffer on perfectly good files).
#include <cstddef>
#include <cstdint>

enum class DdsVerdict {
    NotDds,   // no "DDS " magic: some other format, for the decoder to detect
    Sound,    // header and byte count agree
    Damaged,  // a DDS that must not reach the decoder
};

DdsVerdict CheckDds(const void* bytes, std::size_t size);

// Bytes of the data behind the header that the file claims, 0 when the
// header is damaged or not a DDS. For tests and for writing fixtures.
std::uint64_t DdsClaimedDataSize(const void* bytes, std::size_t size);

constexpr std::size_t kDdsHeaderSize = 128;  // magic and the 124-byte header

// The size a DDS header claims: the first level's width and height, and its
// pixels over every volume slice and cube face (mipmaps not counted). False
// when there is no whole header behind the magic.
bool DdsClaimedSize(const void* bytes, std::size_t size, std::uint32_t* width, std::uint32_t* height,
                    std::uint64_t* pixels);
