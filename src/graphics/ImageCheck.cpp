#include "graphics/ImageCheck.h"

#include "graphics/DdsCheck.h"

namespace {

bool WithinBudget(std::uint32_t width, std::uint32_t height, std::uint64_t pixels) {
    return width <= kMaxPictureSide && height <= kMaxPictureSide && pixels <= kMaxPicturePixels;
}

bool IsJpeg(const std::uint8_t* b, std::size_t size) { return size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

bool IsStartOfFrame(std::uint8_t marker) {
    // C0 to CF, except the table and arithmetic-coding markers that share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// One walk over a JPEG's segments, from the first through the scans to the
// end of the image, for both questions asked of it: the frame it declares
// first, and whether no segment is cut by the end of the bytes. The decoder
// skips a segment it has no use for by its length, and one whose length
// field ends on the very last byte sends that skip round for ever. The bytes
// may end inside entropy-coded data: the decoder stops there on its own.
struct JpegWalk {
    bool frame = false;
    std::uint32_t width = 0, height = 0;
    bool whole = false;
};

JpegWalk WalkJpeg(const std::uint8_t* b, std::size_t size) {
    JpegWalk walk;
    if (b == nullptr || !IsJpeg(b, size)) return walk;
    std::size_t at = 2;
    while (at + 1 < size) {
        if (b[at] != 0xFF) return walk;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) {  // end of image
            walk.whole = true;
            return walk;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            at += 2;
            continue;
        }
        if (at + 4 > size) return walk;
        const std::size_t length = static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
        if (length < 2) return walk;
        if (!walk.frame) {
            if (marker == 0xDA) return walk;  // scan data before any frame
            if (IsStartOfFrame(marker)) {
                if (at + 9 > size || length < 7) return walk;
                walk.frame = true;
                walk.height = static_cast<std::uint32_t>(b[at + 5]) << 8 | b[at + 6];
                walk.width = static_cast<std::uint32_t>(b[at + 7]) << 8 | b[at + 8];
            }
        }
        if (length > size - at - 2) return walk;
        at += 2 + length;
        if (marker != 0xDA) continue;
        // Entropy-coded data runs to the next marker: inside it 0xFF is
        // followed by a stuffed 0x00 or a restart marker.
        while (at < size) {
            if (b[at] != 0xFF || at + 1 == size) {
                ++at;
                continue;
            }
            const std::uint8_t next = b[at + 1];
            if (next != 0x00 && (next < 0xD0 || next > 0xD7)) break;
            at += 2;
        }
    }
    walk.whole = true;
    return walk;
}

}  // namespace

bool JpegFrameSize(const void* bytes, std::size_t size, std::uint32_t* width, std::uint32_t* height) {
    const JpegWalk walk = WalkJpeg(static_cast<const std::uint8_t*>(bytes), size);
    if (!walk.frame) return false;
    *width = walk.width;
    *height = walk.height;
    return true;
}

bool MayDecodeImage(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    if (b == nullptr) return false;
    if (IsJpeg(b, size)) {
        const JpegWalk walk = WalkJpeg(b, size);
        return walk.frame && walk.whole && walk.width != 0 && walk.height != 0 &&
               WithinBudget(walk.width, walk.height, std::uint64_t{walk.width} * walk.height);
    }
    std::uint32_t width = 0, height = 0;
    std::uint64_t pixels = 0;
    return CheckDds(b, size) == DdsVerdict::Sound && DdsClaimedSize(b, size, &width, &height, &pixels) &&
           WithinBudget(width, height, pixels);
}
