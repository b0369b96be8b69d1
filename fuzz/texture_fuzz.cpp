// Image bytes as the texture manager sees them: the checks first, then the
// decoder for whatever they let through (a sound DDS, a JPEG of a sane frame).
// The checks must never read past the bytes, and a DDS called sound must hold
// what it claims.
#include <IL/il.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/DdsCheck.h"
#include "graphics/ImageCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ilInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size heap copy, so that the sanitizer sees any read past its end.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const DdsVerdict verdict = CheckDds(bytes.data(), bytes.size());
    const std::uint64_t claimed = DdsClaimedDataSize(bytes.data(), bytes.size());
    if (verdict == DdsVerdict::Sound && (claimed == 0 || claimed > size - kDdsHeaderSize)) std::abort();
    if (verdict == DdsVerdict::NotDds && claimed != 0) std::abort();
    std::uint32_t width = 0, height = 0;
    const bool jpegFrame = JpegFrameSize(bytes.data(), bytes.size(), &width, &height);
    const bool mayDecode = MayDecodeImage(bytes.data(), bytes.size());
    if (mayDecode && verdict != DdsVerdict::Sound && !(jpegFrame && width <= 16384 && height <= 16384)) std::abort();
    if (!mayDecode) return 0;
    // Large frames are sound but take the decoder seconds; they teach the fuzzer nothing.
    if (jpegFrame && std::uint64_t{width} * height > (1u << 20)) return 0;

    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (ilLoadL(IL_TYPE_UNKNOWN, bytes.data(), static_cast<ILuint>(bytes.size())) == IL_TRUE) {
        const ILint imageWidth = ilGetInteger(IL_IMAGE_WIDTH);
        const ILint imageHeight = ilGetInteger(IL_IMAGE_HEIGHT);
        // Copy out what the surface filling would: the first row whole, then single pixels.
        if (imageWidth > 0 && imageHeight > 0 && imageWidth <= 16384) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(imageWidth) * 4);
            ilCopyPixels(0, 0, 0, static_cast<ILuint>(imageWidth), 1, 1, IL_BGRA, IL_UNSIGNED_BYTE, row.data());
            std::uint8_t pixel[4];
            ilCopyPixels(static_cast<ILuint>(imageWidth - 1), static_cast<ILuint>(imageHeight - 1), 0, 1, 1, 1, IL_BGRA,
                         IL_UNSIGNED_BYTE, pixel);
        }
    }
    ilDeleteImages(1, &image);
    return 0;
}
