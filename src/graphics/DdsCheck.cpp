#include "graphics/DdsCheck.h"

#include <cstring>

namespace {

constexpr std::uint32_t kHeaderFlagPitch = 0x8;
constexpr std::uint32_t kHeaderFlagMipMapCount = 0x20000;
constexpr std::uint32_t kHeaderFlagLinearSize = 0x80000;

constexpr std::uint32_t kFormatAlphaPixels = 0x1;
constexpr std::uint32_t kFormatFourCC = 0x4;
constexpr std::uint32_t kFormatRgb = 0x40;
constexpr std::uint32_t kFormatLuminance = 0x20000;

constexpr std::uint32_t kCapsComplex = 0x8;
constexpr std::uint32_t kCaps2Cubemap = 0x200;
constexpr std::uint32_t kCaps2AllFaces = 0xFC00;
constexpr std::uint32_t kCaps2Volume = 0x200000;

// Larger images than any display of the era could hold; also keeps every
// size the decoder computes in 32 bits from overflowing.
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxData = 256u << 20;

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

std::uint32_t Field(const std::uint8_t* header, std::size_t offset) {
    return static_cast<std::uint32_t>(header[offset]) | static_cast<std::uint32_t>(header[offset + 1]) << 8 |
           static_cast<std::uint32_t>(header[offset + 2]) << 16 | static_cast<std::uint32_t>(header[offset + 3]) << 24;
}

bool HasMagic(const std::uint8_t* bytes, std::size_t size) {
    // The decoder compares the magic without regard to case, so "dds " is a DDS to it as well.
    if (size < 4) return false;
    const char upper[] = "DDS ";
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

struct Layout {
    bool compressed = false;
    std::uint32_t blockBytes = 0;  // per 4 x 4 block when compressed
    std::uint32_t pixelBytes = 0;  // per pixel otherwise

    std::uint64_t LevelSize(std::uint64_t w, std::uint64_t h, std::uint64_t d) const {
        if (compressed) return ((w + 3) / 4) * ((h + 3) / 4) * blockBytes * d;
        return w * h * pixelBytes * d;
    }
};

std::uint32_t Halve(std::uint32_t v) { return v > 1 ? v / 2 : 1; }

// The bytes the decoder will read for this header, or 0 when the header must
// not reach it at all.
std::uint64_t ClaimedData(const std::uint8_t* h, std::size_t size) {
    if (size < kDdsHeaderSize) return 0;
    if (Field(h, 4) != 124 || Field(h, 76) != 32) return 0;
    const std::uint32_t flags = Field(h, 8);
    const std::uint32_t height = Field(h, 12);
    const std::uint32_t width = Field(h, 16);
    const std::uint32_t linearSize = Field(h, 20);
    const std::uint32_t rawDepth = Field(h, 24);
    const std::uint32_t mipCount = Field(h, 28);
    const std::uint32_t formatFlags = Field(h, 80);
    const std::uint32_t fourCC = Field(h, 84);
    const std::uint32_t bitCount = Field(h, 88);
    const std::uint32_t caps = Field(h, 108);
    const std::uint32_t caps2 = Field(h, 112);

    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return 0;
    std::uint32_t depth = rawDepth == 0 ? 1 : rawDepth;
    if (depth > kMaxSide) return 0;

    Layout layout;
    if (formatFlags & kFormatFourCC) {
        layout.compressed = true;
        if (fourCC == FourCC('D', 'X', 'T', '1')) layout.blockBytes = 8;
        else if (fourCC == FourCC('D', 'X', 'T', '3') || fourCC == FourCC('D', 'X', 'T', '5')) layout.blockBytes = 16;
        else return 0;
    } else {
        if ((formatFlags & kFormatLuminance) || !(formatFlags & kFormatRgb)) return 0;
        const bool alpha = (formatFlags & kFormatAlphaPixels) != 0;
        if (!(bitCount == 32 || (!alpha && (bitCount == 16 || bitCount == 24)))) return 0;
        layout.pixelBytes = bitCount / 8;
    }

    const bool cube = (caps & kCapsComplex) && (caps2 & kCaps2Cubemap);
    std::uint32_t faces = 1;
    if (cube) {
        faces = 0;
        for (std::uint32_t bits = caps2 & kCaps2AllFaces; bits != 0; bits &= bits - 1) ++faces;
        // The decoder loses track of its face images (and leaks them) when
        // faces are missing or carry mipmaps, and does not size slices of faces.
        if (faces != 6 || depth > 1) return 0;
    }
    // Slices without the volume flag are dropped by the decoder: the image is one slice.
    const bool volumeAdjusted = !cube && depth > 1;
    if (volumeAdjusted && !(caps2 & kCaps2Volume)) depth = 1;

    std::uint32_t levels = ((flags & kHeaderFlagMipMapCount) && mipCount > 0) ? mipCount : 1;
    std::uint32_t chain = 1;
    for (std::uint32_t side = width | height | depth; side > 1; side >>= 1) ++chain;
    if (levels > chain || (cube && levels > 1)) return 0;

    // How the decoder sizes the first level: the header's linear size when it
    // names one, rows of the bit count under the pitch flag, else its own.
    const std::uint64_t top = layout.LevelSize(width, height, depth);
    std::uint64_t topRead = top;
    const bool ownSize = volumeAdjusted || linearSize == 0 || !(flags & (kHeaderFlagLinearSize | kHeaderFlagPitch));
    if (!ownSize) {
        if (flags & kHeaderFlagLinearSize) {
            if (linearSize < top) return 0;
            topRead = linearSize;
        } else if (layout.compressed) {
            return 0;  // rows of a compressed image are sized by a bit count it does not have
        }
    }

    std::uint64_t perFace = topRead;
    std::uint32_t w = width, hh = height, d = depth;
    for (std::uint32_t level = 1; level < levels; ++level) {
        w = Halve(w);
        hh = Halve(hh);
        d = Halve(d);
        perFace += layout.LevelSize(w, hh, d);
    }
    const std::uint64_t total = perFace * faces;
    if (total == 0 || total > kMaxData) return 0;
    return total;
}

}  // namespace

DdsVerdict CheckDds(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    if (b == nullptr || !HasMagic(b, size)) return DdsVerdict::NotDds;
    const std::uint64_t claimed = ClaimedData(b, size);
    if (claimed == 0 || claimed > size - kDdsHeaderSize) return DdsVerdict::Damaged;
    return DdsVerdict::Sound;
}

std::uint64_t DdsClaimedDataSize(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    if (b == nullptr || !HasMagic(b, size)) return 0;
    return ClaimedData(b, size);
}

bool DdsClaimedSize(const void* bytes, std::size_t size, std::uint32_t* width, std::uint32_t* height,
                    std::uint64_t* pixels) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    if (b == nullptr || !HasMagic(b, size) || size < kDdsHeaderSize) return false;
    *height = Field(b, 12);
    *width = Field(b, 16);
    const std::uint32_t depth = Field(b, 24);
    const std::uint32_t caps = Field(b, 108);
    const std::uint32_t caps2 = Field(b, 112);
    std::uint64_t count = std::uint64_t{*width} * *height;
    if ((caps & kCapsComplex) && (caps2 & kCaps2Cubemap)) {
        std::uint32_t faces = 0;
        for (std::uint32_t bits = caps2 & kCaps2AllFaces; bits != 0; bits &= bits - 1) ++faces;
        count *= faces;
    } else if ((caps2 & kCaps2Volume) && depth > 1) {
        count *= depth;
    }
    *pixels = count;
    return true;
}
