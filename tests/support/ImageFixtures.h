/*
 * Builds DDS and JPEG files in memory and returns them as byte vectors. For DDS, a test fills a
 * DdsHeader directly or through ArgbHeader or DxtHeader, makes the pixel or block bytes with the
 * data helpers, and DdsFile puts the two together. Nothing compares header with data, so one field
 * can be changed while the rest stays well formed. The JPEG path is separate and works through the
 * decoder library's currently bound image, which is shared state.
 */
#pragma once
// Tiny image files written by the tests themselves: DDS files with a header
// that says whatever the test wants (true or not), blocks encoded by hand,
// and JPEGs encoded by the decoder library from a generated picture.
#include <IL/il.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace fixtures {

constexpr std::uint32_t kDdsCaps = 0x1, kDdsHeight = 0x2, kDdsWidth = 0x4, kDdsPitch = 0x8,
                        kDdsPixelFormat = 0x1000, kDdsMipMapCount = 0x20000, kDdsLinearSize = 0x80000,
                        kDdsDepth = 0x800000;
constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
// The face mask has six bits set, 0x400 to 0x8000, one for each side of a cube.
constexpr std::uint32_t kCaps2Cubemap = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// The array reference admits only four characters plus the terminator. Going through unsigned char
// keeps characters above 0x7F from sign-extending over the other bytes. "DXT1" gives 0x31545844,
// which Put32 stores as D, X, T, 1.
constexpr std::uint32_t FourCC(const char (&t)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[3])) << 24;
}

struct DdsHeader {
    std::uint32_t flags = kDdsCaps | kDdsHeight | kDdsWidth | kDdsPixelFormat;
    std::uint32_t width = 0, height = 0;
    std::uint32_t pitchOrLinearSize = 0;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    std::uint32_t caps = kCapsTexture;
    std::uint32_t caps2 = 0;
    std::uint32_t size = 124;
    // DdsFile copies exactly four bytes from here, so a replacement must be at least that long.
    const char* magic = "DDS ";
};

// Writes v low byte first over existing bytes. It does not grow the vector, so at + 4 must not
// exceed its size.
inline void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> DdsFile(const DdsHeader& h, const std::vector<std::uint8_t>& data) {
    // Four bytes of magic and a 124-byte header. The length stays 128 even when h.size says
    // otherwise, and fields not written below remain zero.
    std::vector<std::uint8_t> out(128, 0);
    std::memcpy(out.data(), h.magic, 4);
    Put32(out, 4, h.size);
    Put32(out, 8, h.flags);
    Put32(out, 12, h.height);
    Put32(out, 16, h.width);
    Put32(out, 20, h.pitchOrLinearSize);
    Put32(out, 24, h.depth);
    Put32(out, 28, h.mipCount);
    // Size of the pixel format block that starts here; it is fixed and cannot be varied through
    // DdsHeader.
    Put32(out, 76, 32);
    Put32(out, 80, h.formatFlags);
    Put32(out, 84, h.fourCC);
    Put32(out, 88, h.bitCount);
    Put32(out, 92, h.red);
    Put32(out, 96, h.green);
    Put32(out, 100, h.blue);
    Put32(out, 104, h.alpha);
    Put32(out, 108, h.caps);
    Put32(out, 112, h.caps2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline DdsHeader ArgbHeader(std::uint32_t width, std::uint32_t height) {
    DdsHeader h;
    h.flags |= kDdsPitch;
    h.width = width;
    h.height = height;
    h.pitchOrLinearSize = width * 4;
    h.formatFlags = kPfRgb | kPfAlphaPixels;
    h.bitCount = 32;
    // These masks fit 0xAARRGGBB words stored low byte first, so the bytes in the file run blue,
    // green, red, alpha.
    h.red = 0xFF0000;
    h.green = 0xFF00;
    h.blue = 0xFF;
    h.alpha = 0xFF000000u;
    return h;
}

inline DdsHeader DxtHeader(const char (&fourCC)[5], std::uint32_t width, std::uint32_t height,
                           std::uint32_t blockBytes) {
    DdsHeader h;
    h.flags |= kDdsLinearSize;
    h.width = width;
    h.height = height;
    // Partial blocks count as whole ones: 5 x 4 pixels with 8-byte blocks give 2 * 1 * 8 = 16
    // bytes.
    h.pitchOrLinearSize = ((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
    h.formatFlags = kPfFourCC;
    h.fourCC = FourCC(fourCC);
    return h;
}

// Pixels as 0xAARRGGBB, row by row from the top.
inline std::vector<std::uint8_t> ArgbData(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> data(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) Put32(data, i * 4, pixels[i]);
    return data;
}

inline std::vector<std::uint8_t> ArgbDds(std::uint32_t width, std::uint32_t height,
                                         const std::vector<std::uint32_t>& pixels) {
    // The number of pixels is not checked against width * height.
    return DdsFile(ArgbHeader(width, height), ArgbData(pixels));
}

// One 4 x 4 colour block: two 5-6-5 end points and a 2-bit index per pixel
// (pixel 0 in the lowest bits). With color0 > color1, index 0 is color0 and 1 is color1.
inline void AppendColorBlock(std::vector<std::uint8_t>& out, std::uint16_t color0, std::uint16_t color1,
                             std::uint32_t indices) {
    const std::uint8_t block[8] = {
        static_cast<std::uint8_t>(color0), static_cast<std::uint8_t>(color0 >> 8),
        static_cast<std::uint8_t>(color1), static_cast<std::uint8_t>(color1 >> 8),
        static_cast<std::uint8_t>(indices), static_cast<std::uint8_t>(indices >> 8),
        static_cast<std::uint8_t>(indices >> 16), static_cast<std::uint8_t>(indices >> 24)};
    out.insert(out.end(), block, block + 8);
}

// An interpolated alpha block: two end points and a 3-bit index per pixel.
inline void AppendAlphaBlock(std::vector<std::uint8_t>& out, std::uint8_t alpha0, std::uint8_t alpha1,
                             std::uint64_t indices) {
    out.push_back(alpha0);
    out.push_back(alpha1);
    // Sixteen 3-bit indices fill 48 bits, so only the low six bytes of indices are written.
    for (int i = 0; i < 6; ++i) out.push_back(static_cast<std::uint8_t>(indices >> (8 * i)));
}

// The decoder library must be initialised first.
inline std::vector<std::uint8_t> JpegOf(std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint8_t>& rgbTopDown) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Reads width * height * 3 bytes, so rgbTopDown must hold at least that many. The cast is
    // there because the library's parameter is not const.
    ilTexImage(width, height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, const_cast<std::uint8_t*>(rgbTopDown.data()));
    // Applies to the image bound above and marks its first row as the top one, so the picture is
    // not taken as bottom-up.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    ilSetInteger(IL_JPG_QUALITY, 100);
    std::vector<std::uint8_t> out(64 * 1024 + width * height * 4);
    // The buffer is sized generously beforehand and cut to the bytes written; a result of 0 leaves
    // an empty vector.
    const ILuint written = ilSaveL(IL_JPG, out.data(), static_cast<ILuint>(out.size()));
    out.resize(written);
    ilDeleteImages(1, &image);
    return out;
}

}  // namespace fixtures
