// Texture pixel types without a device: packing a pixel into every layout,
// classifying device formats, the type names, and the DDS header check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/DdsCheck.h"
#include "graphics/ImageCheck.h"
#include "graphics/PixelConvert.h"
#include "graphics/TexManager6.h"
#include "graphics/Texture6.h"
#include "platform/DisplayFormats.h"
#include "support/ImageFixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays the 32-bit value out lowest byte first, so memory holds blue, green, red, alpha: 0x78123456
// becomes 56 34 12 78. This is the byte order the A8R8G8B8 cases expect.
Bytes Argb(std::uint32_t pixel) { return {std::uint8_t(pixel), std::uint8_t(pixel >> 8), std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 24)}; }

// Returns the whole 8-byte buffer rather than just the pixel, so that a test can compare the first
// `written` bytes and then look at the byte right after them. The widest pixel takes 4 bytes,
// which leaves room for that check.
Bytes Converted(const Bytes& source, std::int32_t sourceType, std::int32_t destinationType, std::uint32_t* written) {
    Bytes out(8, 0xEE);  // bytes past the pixel must stay untouched
    *written = CTexture6::ConvertPixel(source.data(), sourceType, out.data(), destinationType);
    return out;
}

// One destination type with the exact bytes expected for two A8R8G8B8 inputs. White shows that
// every channel bit gets set, while the uneven sample shows where each channel lands.
struct ConvertCase {
    const char* name;
    std::int32_t type;
    Bytes white;    // A, R, G, B all 255
    Bytes sample;   // A 0x78, R 0x12, G 0x34, B 0x56
};

TEST(ConvertPixel, PacksTheTopBitsOfEveryChannelIntoEachType) {
    // Expected bytes are the packed value, low byte first. For R5G6B5 the sample gives red 0x12 >>
    // 3 = 2, green 0x34 >> 2 = 13 and blue 0x56 >> 3 = 10, so 2 << 11 | 13 << 5 | 10 = 0x11AA,
    // stored as AA 11. In A1R5G5B5 alpha 0x78 has its top bit clear, so the sample matches R5G5B5
    // and only white tells the two types apart.
    const ConvertCase cases[] = {
        {"A4R4G4B4", 1, {0xFF, 0xFF}, {0x35, 0x71}},
        {"R5G6B5", 2, {0xFF, 0xFF}, {0xAA, 0x11}},
        {"B5G6R5", 3, {0xFF, 0xFF}, {0xA2, 0x51}},
        {"R5G5B5 keeps its top bit 0", 4, {0xFF, 0x7F}, {0xCA, 0x08}},
        {"A1R5G5B5", 5, {0xFF, 0xFF}, {0xCA, 0x08}},
        {"R8G8B8", 6, {0xFF, 0xFF, 0xFF}, {0x56, 0x34, 0x12}},
        {"B8G8R8", 7, {0xFF, 0xFF, 0xFF}, {0x12, 0x34, 0x56}},
        {"X8R8G8B8 drops alpha", 8, {0xFF, 0xFF, 0xFF, 0x00}, {0x56, 0x34, 0x12, 0x00}},
        {"X8B8G8R8 drops alpha", 9, {0xFF, 0xFF, 0xFF, 0x00}, {0x12, 0x34, 0x56, 0x00}},
        {"A8R8G8B8 is a copy", 10, {0xFF, 0xFF, 0xFF, 0xFF}, {0x56, 0x34, 0x12, 0x78}},
        {"A8B8G8R8", 11, {0xFF, 0xFF, 0xFF, 0xFF}, {0x12, 0x34, 0x56, 0x78}},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [source, expected] : {std::pair{Argb(0xFFFFFFFFu), c.white}, std::pair{Argb(0x78123456u), c.sample}}) {
            std::uint32_t written = 0;
            Bytes out = Converted(source, kTexA8R8G8B8, c.type, &written);
            // The size must be asserted, not just expected: the next lines use `written` as an
            // offset into an 8-byte buffer, and a wrong count could run past its end.
            ASSERT_EQ(written, expected.size());
            EXPECT_EQ(Bytes(out.begin(), out.begin() + written), expected);
            EXPECT_EQ(out[written], 0xEE);
        }
    }
}

// Widening shifts a channel up and leaves the new low bits zero instead of repeating the high
// ones. Five-bit white 0x1F becomes 0x1F << 3 = 0xF8 and six-bit white 0x3F << 2 = 0xFC, so white
// does not return as 0xFF. The 4-4-4-4 value 0x7135 likewise widens to alpha 0x70, red 0x10, green
// 0x30, blue 0x50.
TEST(ConvertPixel, WidensNarrowChannelsAndLeavesAbsentOnesZero) {
    struct Case {
        const char* name;
        Bytes source;
        std::int32_t sourceType;
        std::int32_t destinationType;
        Bytes expected;
    } cases[] = {
        {"5-6-5 white to 8 bits, no alpha to read", {0xFF, 0xFF}, kTexR5G6B5, kTexA8R8G8B8, {0xF8, 0xFC, 0xF8, 0x00}},
        {"4-4-4-4 to 8 bits", {0x35, 0x71}, kTexA4R4G4B4, kTexA8R8G8B8, {0x50, 0x30, 0x10, 0x70}},
        {"24-bit to 5-6-5", {0x56, 0x34, 0x12}, kTexR8G8B8, kTexR5G6B5, {0xAA, 0x11}},
        {"24-bit swaps red and blue", {0x56, 0x34, 0x12}, kTexR8G8B8, kTexB8G8R8, {0x12, 0x34, 0x56}},
        {"same type copies its bytes only", {0xAB, 0xCD}, kTexR5G6B5, kTexR5G6B5, {0xAB, 0xCD}},
        {"unknown destination writes nothing", {0x56, 0x34, 0x12, 0x78}, kTexA8R8G8B8, 0, {}},
        {"unknown source reads as black", {0x56, 0x34, 0x12, 0x78}, 0, kTexA8R8G8B8, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t written = 0;
        Bytes out = Converted(c.source, c.sourceType, c.destinationType, &written);
        ASSERT_EQ(written, c.expected.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + written), c.expected);
        // For the unknown destination `written` is 0, so this looks at out[0] and proves that not
        // even the first byte was touched.
        EXPECT_EQ(out[written], 0xEE);
    }
}

// The type numbers are fixed here as 1 to 11 in this order, so renumbering or reordering a type
// fails the test even when the name and size tables agree with each other.
TEST(PixelTypes, NamesAndSizes) {
    const char* names[] = {"A4R4G4B4", "R5G6B5", "B5G6R5",  "R5G5B5",   "A1R5G5B5", "R8G8B8",
                           "B8G8R8",   "X8R8G8B8", "X8B8G8R8", "A8R8G8B8", "A8B8G8R8"};
    const std::uint32_t sizes[] = {2, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4};
    for (std::int32_t type = 1; type <= 11; ++type) {
        SCOPED_TRACE(type);
        // A marker value: on success it must be replaced, and in the second loop it must survive,
        // because a failed lookup may not alter the caller's string.
        std::string name = "unchanged";
        EXPECT_TRUE(CTexManager6::GetTypeName(type, &name));
        EXPECT_EQ(name, names[type - 1]);
        EXPECT_EQ(TexBytesPerPixel(type), sizes[type - 1]);
    }
    // 0 and 12 sit just outside the valid range on either side. The negative value would index
    // before a table if only the upper bound were checked.
    for (std::int32_t type : {0, 12, -1, 200}) {
        SCOPED_TRACE(type);
        std::string name = "unchanged";
        EXPECT_FALSE(CTexManager6::GetTypeName(type, &name));
        EXPECT_EQ(name, "unchanged");
        EXPECT_EQ(TexBytesPerPixel(type), 0u);
    }
}

// Builds a format from masks and then overwrites the flags, so a case can pair any flags with any
// masks, including combinations that contradict each other.
PixelFormat Format(std::uint32_t flags, std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                   std::uint32_t a) {
    PixelFormat f = RgbPixelFormat(bits, r, g, b, a);
    f.flags = flags;
    return f;
}

// The result depends on flags, bit count and masks together. The cases giving 0 mostly take a
// known set of masks and change one of the other two, so a classifier that compared masks alone
// would fail here.
TEST(ClassifyPixelFormat, RecognisesTheElevenLayoutsAndNothingElse) {
    constexpr std::uint32_t kRgb = DDPF_RGB, kAlpha = DDPF_RGB | DDPF_ALPHAPIXELS;
    struct Case {
        const char* name;
        PixelFormat format;
        // The expected type number, 0 when the format is not recognised. Type 5 does not appear: a
        // 16-bit format with 5-5-5 colour is classified as 4 whether or not it has the 0x8000
        // alpha bit.
        std::int32_t type;
    } cases[] = {
        {"A4R4G4B4", Format(kAlpha, 16, 0x0F00, 0x00F0, 0x000F, 0xF000), 1},
        {"R5G6B5", Format(kRgb, 16, 0xF800, 0x07E0, 0x001F, 0), 2},
        {"B5G6R5", Format(kRgb, 16, 0x001F, 0x07E0, 0xF800, 0), 3},
        {"X1R5G5B5", Format(kRgb, 16, 0x7C00, 0x03E0, 0x001F, 0), 4},
        {"A1R5G5B5 is the 5-5-5 type", Format(kAlpha, 16, 0x7C00, 0x03E0, 0x001F, 0x8000), 4},
        {"R8G8B8", Format(kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0), 6},
        {"B8G8R8", Format(kRgb, 24, 0xFF, 0xFF00, 0xFF0000, 0), 7},
        {"X8R8G8B8", Format(kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0), 8},
        {"X8B8G8R8", Format(kRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0), 9},
        {"A8R8G8B8", Format(kAlpha, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u), 10},
        {"A8B8G8R8", Format(kAlpha, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u), 11},
        {"5-6-5 masks at 32 bits", Format(kRgb, 32, 0xF800, 0x07E0, 0x001F, 0), 0},
        {"8-8-8 masks at 16 bits", Format(kRgb, 16, 0xFF0000, 0xFF00, 0xFF, 0), 0},
        {"A8R8G8B8 masks at 24 bits", Format(kAlpha, 24, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u), 0},
        {"4-4-4-4 masks at 32 bits", Format(kAlpha, 32, 0x0F00, 0x00F0, 0x000F, 0xF000), 0},
        {"alpha mask of 8-8-8-8 on 5-6-5 colour", Format(kAlpha, 32, 0xF800, 0x07E0, 0x001F, 0xFF000000u), 0},
        {"unknown alpha mask", Format(kAlpha, 16, 0x0F00, 0x00F0, 0x000F, 0x000F), 0},
        {"alpha flag under 16 bits", Format(kAlpha, 8, 0xE0, 0x1C, 0x03, 0x00), 0},
        {"alpha flag and no masks", Format(kAlpha, 32, 0, 0, 0, 0), 0},
        {"palettised", Format(0x20, 8, 0, 0, 0, 0), 0},
        {"luminance", Format(0x20000, 8, 0xFF, 0, 0, 0), 0},
        {"bump map", Format(0x80000, 16, 0x00FF, 0xFF00, 0, 0), 0},
        {"compressed", Format(DDPF_FOURCC, 0, 0, 0, 0, 0), 0},
        {"3-3-2 under 16 bits", Format(kRgb, 8, 0xE0, 0x1C, 0x03, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CTexManager6::ClassifyPixelFormat(&c.format), c.type);
    }
    // A null format is a legal argument and counts as unrecognised.
    EXPECT_EQ(CTexManager6::ClassifyPixelFormat(nullptr), 0);
}

// Ties two modules together: the pixel formats built for 32-bit and 16-bit back buffers must be
// ones the classifier knows, and both map to types without alpha.
TEST(ClassifyPixelFormat, TheBackBufferFormatsAreTheScreenTypes) {
    PixelFormat f32 = BackBufferPixelFormat(32), f16 = BackBufferPixelFormat(16);
    EXPECT_EQ(CTexManager6::ClassifyPixelFormat(&f32), kTexX8R8G8B8);
    EXPECT_EQ(CTexManager6::ClassifyPixelFormat(&f16), kTexR5G6B5);
}

// DDS header check.

using namespace fixtures;

// Gives `count` compressed 4 x 4 pixel blocks of 8 bytes each. The tests care about the amount of
// data, so the same block is repeated.
Bytes Dxt1Blocks(int count) {
    Bytes data;
    for (int i = 0; i < count; ++i) AppendColorBlock(data, 0xFFFF, 0x0000, 0);
    return data;
}

// Gives blocks of 16 bytes, an alpha half followed by a colour half. DXT3 blocks have the same
// size, so the DXT3 case uses this too.
Bytes Dxt5Blocks(int count) {
    Bytes data;
    for (int i = 0; i < count; ++i) {
        AppendAlphaBlock(data, 255, 0, 0);
        AppendColorBlock(data, 0xFFFF, 0x0000, 0);
    }
    return data;
}

// Cuts `drop` bytes off the end of a copy. `drop` must not exceed the file size, since the
// unsigned subtraction would wrap to a huge length.
Bytes Truncated(Bytes file, std::size_t drop) {
    file.resize(file.size() - drop);
    return file;
}

// Claims `mips` levels in the header but does not check that `data` holds them, which lets a test
// make the claim and the bytes disagree. The header is taken by value, so the caller's copy stays
// without mipmaps and can be used again.
Bytes WithMips(DdsHeader h, std::uint32_t mips, const Bytes& data) {
    h.flags |= kDdsMipMapCount;
    h.mipCount = mips;
    h.caps |= kCapsComplex | kCapsMipMap;
    return DdsFile(h, data);
}

struct DdsCase {
    const char* name;
    Bytes file;
    DdsVerdict verdict;
};

std::vector<DdsCase> DdsCases() {
    std::vector<DdsCase> cases;
    // The file is already finished bytes when it gets here, so changing a header after one `add`
    // and reusing it for the next does not affect earlier cases.
    auto add = [&](const char* name, Bytes file, DdsVerdict verdict) { cases.push_back({name, std::move(file), verdict}); };
    const DdsVerdict sound = DdsVerdict::Sound, damaged = DdsVerdict::Damaged, notDds = DdsVerdict::NotDds;

    add("A8R8G8B8 4x4", ArgbDds(4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00u)), sound);
    add("A8R8G8B8 3x2", ArgbDds(3, 2, std::vector<std::uint32_t>(6, 0)), sound);
    add("DXT1 8x8", DdsFile(DxtHeader("DXT1", 8, 8, 8), Dxt1Blocks(4)), sound);
    // 5 x 3 pixels need 2 blocks across and 1 down, so 16 bytes. Dividing without rounding up
    // would give 1 x 0 blocks and no data at all.
    add("DXT1 5x3 rounds up to whole blocks", DdsFile(DxtHeader("DXT1", 5, 3, 8), Dxt1Blocks(2)), sound);
    add("DXT3 4x4", DdsFile(DxtHeader("DXT3", 4, 4, 16), Dxt5Blocks(1)), sound);
    add("DXT5 4x4", DdsFile(DxtHeader("DXT5", 4, 4, 16), Dxt5Blocks(1)), sound);
    // One block is claimed and three are present: surplus bytes do not make a file damaged.
    add("bytes after the image", DdsFile(DxtHeader("DXT5", 4, 4, 16), Dxt5Blocks(3)), sound);
    {
        // The linear size is optional. Without its flag the check has to work out the size from
        // width, height and block size.
        DdsHeader h = DxtHeader("DXT1", 8, 8, 8);
        h.flags &= ~kDdsLinearSize;
        h.pitchOrLinearSize = 0;
        add("DXT1 without a linear size", DdsFile(h, Dxt1Blocks(4)), sound);
    }
    // The 8 x 8 level takes 4 blocks. The 4 x 4, 2 x 2 and 1 x 1 levels take one block each,
    // because a level smaller than a block still fills a whole one.
    add("DXT1 8x8 with its whole chain", WithMips(DxtHeader("DXT1", 8, 8, 8), 4, Dxt1Blocks(4 + 1 + 1 + 1)), sound);
    // Uncompressed levels shrink to 4 x 2, 2 x 1 and 1 x 1 pixels. A side that reaches 1 stays
    // there instead of becoming 0.
    add("A8R8G8B8 4x2 with its whole chain",
        WithMips(ArgbHeader(4, 2), 3, ArgbData(std::vector<std::uint32_t>(8 + 2 + 1, 0))), sound);
    {
        // The same 2 x 2 header is turned into formats without alpha: 24 bits need 4 * 3 = 12
        // bytes, and 16 bits need 4 * 2 = 8.
        DdsHeader h = ArgbHeader(2, 2);
        h.formatFlags = kPfRgb;
        h.bitCount = 24;
        h.alpha = 0;
        add("R8G8B8 2x2", DdsFile(h, Bytes(12, 0x40)), sound);
        h.bitCount = 16;
        h.red = 0xF800, h.green = 0x07E0, h.blue = 0x001F;
        add("R5G6B5 2x2", DdsFile(h, Bytes(8, 0x40)), sound);
    }
    {
        DdsHeader h = DxtHeader("DXT1", 4, 4, 8);
        h.caps |= kCapsComplex;
        h.caps2 = kCaps2Cubemap | kCaps2AllFaces;
        add("cube of six faces", DdsFile(h, Dxt1Blocks(6)), sound);
        // The 18 blocks are exactly six faces of three levels, so the data is complete and the
        // verdict comes from combining a cube with mipmaps.
        add("cube with mipmaps", WithMips(h, 3, Dxt1Blocks(18)), damaged);
        add("cube missing a face", DdsFile(h, Dxt1Blocks(5)), damaged);
        // Sets only four of the six face bits. All six blocks are still supplied, so it is the
        // incomplete set of faces that is refused, not a lack of bytes.
        h.caps2 = kCaps2Cubemap | 0x400 | 0x800 | 0x4000 | 0x8000;
        add("cube of four faces", DdsFile(h, Dxt1Blocks(6)), damaged);
        h.caps2 = kCaps2Cubemap;
        add("cube without faces", DdsFile(h, Dxt1Blocks(6)), damaged);
    }
    {
        DdsHeader h = DxtHeader("DXT1", 4, 4, 8);
        h.flags |= kDdsDepth;
        h.depth = 3;
        h.caps |= kCapsComplex;
        h.caps2 = kCaps2Volume;
        add("volume of three slices", DdsFile(h, Dxt1Blocks(3)), sound);
        add("volume missing a slice", DdsFile(h, Dxt1Blocks(2)), damaged);
        // With the volume flag cleared the depth of 3 is ignored, so a single block is enough.
        h.caps2 = 0;
        add("depth without the volume flag is one slice", DdsFile(h, Dxt1Blocks(1)), sound);
    }

    // The magic is right, so the answer is Damaged rather than NotDds, although the header stops
    // after 8 bytes.
    add("too short for a header", Bytes{'D', 'D', 'S', ' ', 124, 0, 0, 0}, damaged);
    add("header without data", DdsFile(DxtHeader("DXT1", 4, 4, 8), {}), damaged);
    // The four levels of an 8 x 8 DXT1 image need 7 blocks and only 5 follow.
    add("claims more mips than bytes", WithMips(DxtHeader("DXT1", 8, 8, 8), 4, Dxt1Blocks(5)), damaged);
    // A 4 x 4 image has just three levels: 4, 2 and 1. Eight blocks would cover the fourth, so the
    // count itself must be checked against the dimensions.
    add("more mips than the chain", WithMips(DxtHeader("DXT1", 4, 4, 8), 4, Dxt1Blocks(8)), damaged);
    add("huge mip count", WithMips(DxtHeader("DXT1", 4, 4, 8), 0xFFFFFFFFu, Dxt1Blocks(8)), damaged);
    add("huge width", DdsFile(DxtHeader("DXT1", 0x40000000u, 4, 8), Dxt1Blocks(4)), damaged);
    // Tests the arithmetic as well as the limit: adding 3 to 0xFFFFFFFF in 32 bits wraps to 2,
    // which makes zero rows of blocks and a claim that any file could meet.
    add("huge height", DdsFile(DxtHeader("DXT5", 4, 0xFFFFFFFFu, 16), Dxt5Blocks(4)), damaged);
    // 16385 pixels round up to 4097 blocks and all of them are present, so this is refused for its
    // width alone.
    add("huge but byte-backed claim", DdsFile(DxtHeader("DXT1", 16385, 4, 8), Dxt1Blocks(4097)), damaged);
    add("zero width", DdsFile(DxtHeader("DXT1", 0, 4, 8), Dxt1Blocks(1)), damaged);
    add("unknown FourCC", DdsFile(DxtHeader("ATI2", 4, 4, 16), Dxt5Blocks(1)), damaged);
    add("DXT2 is not ours", DdsFile(DxtHeader("DXT2", 4, 4, 16), Dxt5Blocks(1)), damaged);
    // Four blocks need 64 bytes and 63 remain, so being short by a single byte already counts.
    add("truncated DXT5 data", Truncated(DdsFile(DxtHeader("DXT5", 8, 8, 16), Dxt5Blocks(4)), 1), damaged);
    add("truncated A8R8G8B8 data", Truncated(ArgbDds(4, 4, std::vector<std::uint32_t>(16, 0)), 4), damaged);
    {
        // All 256 blocks are there, 2048 bytes, but the header states a linear size of 8. A stated
        // size below the real one is refused even though the data is complete.
        DdsHeader h = DxtHeader("DXT1", 64, 64, 8);
        h.pitchOrLinearSize = 8;
        add("linear size smaller than the image", DdsFile(h, Dxt1Blocks(256)), damaged);
        h.flags = (h.flags & ~kDdsLinearSize) | kDdsPitch;
        add("compressed rows sized by a pitch", DdsFile(h, Dxt1Blocks(256)), damaged);
    }
    {
        // The image needs 2 * 2 * 4 = 16 bytes. The stated linear size may be larger than that,
        // but not smaller, and the file must hold all of it: 24 fails with 16 bytes present and
        // passes with 24.
        DdsHeader h = ArgbHeader(2, 2);
        h.flags = (h.flags & ~kDdsPitch) | kDdsLinearSize;
        h.pitchOrLinearSize = 15;
        add("uncompressed linear size one byte short", DdsFile(h, Bytes(16, 0)), damaged);
        h.pitchOrLinearSize = 24;
        add("linear size the file does not hold", DdsFile(h, Bytes(16, 0)), damaged);
        h.pitchOrLinearSize = 24;
        add("linear size larger than the image, all held", DdsFile(h, Bytes(24, 0)), sound);
    }
    {
        // Every file here has enough bytes for its bit count, so the verdict rests on the pixel
        // format.
        DdsHeader h = ArgbHeader(2, 2);
        h.bitCount = 16;
        h.red = 0x0F00, h.green = 0x00F0, h.blue = 0x000F, h.alpha = 0xF000;
        add("16-bit RGBA", DdsFile(h, Bytes(8, 0)), damaged);
        h.bitCount = 8;
        h.formatFlags = kPfRgb;
        add("8-bit RGB", DdsFile(h, Bytes(4, 0)), damaged);
        h.formatFlags = kPfLuminance;
        add("luminance", DdsFile(h, Bytes(4, 0)), damaged);
        h.formatFlags = 0;
        add("no format at all", DdsFile(h, Bytes(4, 0)), damaged);
    }
    {
        DdsHeader h = DxtHeader("DXT1", 4, 4, 8);
        h.size = 100;
        add("wrong header size", DdsFile(h, Dxt1Blocks(1)), damaged);
        // Restores the correct size so that the magic is the only difference in the next two
        // cases. Lower case is accepted as a DDS file, and the rest is then judged as usual.
        h.size = 124;
        h.magic = "dds ";
        add("lower-case magic is still checked", DdsFile(h, {}), damaged);
        add("lower-case magic, sound", DdsFile(h, Dxt1Blocks(1)), sound);
    }

    // Data without the full four-byte magic is NotDds, not Damaged. This keeps other file types
    // apart from broken DDS files.
    add("empty", Bytes{}, notDds);
    add("three bytes of magic", Bytes{'D', 'D', 'S'}, notDds);
    add("JPEG", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, notDds);
    return cases;
}

TEST(CheckDds, AcceptsOnlyHeadersTheBytesBackUp) {
    for (const DdsCase& c : DdsCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckDds(c.file.data(), c.file.size()), c.verdict);
    }
    // A null pointer must be caught even when the length passed with it is not zero.
    EXPECT_EQ(CheckDds(nullptr, 128), DdsVerdict::NotDds);
}

TEST(CheckDds, ClaimsEveryLevelEverySliceAndEveryFace) {
    // 2 blocks, then 1, 1, 1 as the levels shrink to 1 x 1.
    const Bytes chain = WithMips(DxtHeader("DXT5", 8, 4, 16), 4, {});
    EXPECT_EQ(DdsClaimedDataSize(chain.data(), chain.size()), 16u * (2 + 1 + 1 + 1));

    // In a volume the depth halves at each level along with width and height, unlike the faces of
    // a cube, whose number stays the same.
    DdsHeader volume = ArgbHeader(4, 4);
    volume.depth = 4;
    volume.caps2 = kCaps2Volume;
    const Bytes slices = WithMips(volume, 3, {});
    // 4 x 4 x 4, then 2 x 2 x 2, then 1 x 1 x 1 pixels of 4 bytes.
    EXPECT_EQ(DdsClaimedDataSize(slices.data(), slices.size()), 4u * (64 + 8 + 1));

    DdsHeader cube = DxtHeader("DXT1", 8, 8, 8);
    cube.caps |= kCapsComplex;
    cube.caps2 = kCaps2Cubemap | kCaps2AllFaces;
    const Bytes faces = DdsFile(cube, {});
    // Six faces, each 8 x 8 pixels or 4 blocks, at 8 bytes a block: 192 bytes.
    EXPECT_EQ(DdsClaimedDataSize(faces.data(), faces.size()), 6u * 4u * 8u);
}

// Which bytes reach the decoder at all.

Bytes Jpeg(std::initializer_list<Bytes> segments) {
    // Only the start marker is added. A case that needs an end marker supplies it as its last
    // segment, so most of these files simply stop.
    Bytes out{0xFF, 0xD8};
    for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
    return out;
}
Bytes Segment(std::uint8_t marker, const Bytes& body) {
    // The length field counts its own two bytes but not the marker, and is stored high byte first.
    // A 9-byte frame body gives 00 0B.
    const std::size_t length = body.size() + 2;
    Bytes out(4 + body.size());
    out[0] = 0xFF;
    out[1] = marker;
    out[2] = std::uint8_t(length >> 8);
    out[3] = std::uint8_t(length);
    for (std::size_t i = 0; i < body.size(); ++i) out[4 + i] = body[i];
    return out;
}
// In a frame the height comes before the width, both high byte first, after the sample precision
// of 8 bits. The remaining bytes describe a single colour component. Swapping the two sizes would
// pass with square frames, so several cases use unequal sides.
Bytes Frame(std::uint8_t marker, std::uint16_t width, std::uint16_t height) {
    return Segment(marker, {8, std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                            std::uint8_t(width), 1, 1, 0x11, 0});
}

TEST(MayDecodeImage, LetsThroughOnlyJpegsOfASaneFrameAndSoundDds) {
    const Bytes app0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    // Marker 0xC4 lies among the frame markers 0xC0 to 0xCF, so a reader that took the whole range
    // as frames would read a size out of this table.
    const Bytes table = Segment(0xC4, Bytes(20, 0));  // a Huffman table, not a frame
    const Bytes scan = Segment(0xDA, {1, 1, 0, 0, 0x3F, 0});
    const Bytes entropy{0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56};  // a stuffed 0xFF and a restart marker
    struct Case {
        const char* name;
        Bytes file;
        bool decode;
        std::uint32_t width, height;  // the frame found, 0 when none
    } cases[] = {
        {"baseline JPEG", Jpeg({app0, table, Frame(0xC0, 640, 480), scan}), true, 640, 480},
        {"progressive JPEG", Jpeg({app0, Frame(0xC2, 32, 16), scan}), true, 32, 16},
        {"fill bytes before a marker", Jpeg({{0xFF, 0xFF}, Frame(0xC0, 8, 8)}), true, 8, 8},
        {"the largest frame, 4096 x 4096", Jpeg({Frame(0xC1, 4096, 4096)}), true, 4096, 4096},
        // 46 KB of JPEG claiming this once had the decoder fill 3 GB for 11 s.
        {"a frame of 16384 x 16384", Jpeg({app0, Frame(0xC0, 16384, 16384), scan}), false, 16384, 16384},
        {"a side of 4097", Jpeg({Frame(0xC0, 4097, 16)}), false, 4097, 16},
        {"a height of 4097", Jpeg({Frame(0xC2, 16, 4097)}), false, 16, 4097},
        {"vast frame", Jpeg({app0, Frame(0xC0, 0xFFFF, 0xFFFF), scan}), false, 0xFFFF, 0xFFFF},
        {"one side too wide", Jpeg({Frame(0xC0, 16385, 4)}), false, 16385, 4},
        {"frame of no height", Jpeg({Frame(0xC0, 8, 0)}), false, 8, 0},
        {"scan before any frame", Jpeg({app0, scan, Frame(0xC0, 8, 8)}), false, 0, 0},
        {"ends inside a segment", Jpeg({{0xFF, 0xE0, 0x40, 0x00, 1, 2}}), false, 0, 0},
        {"ends inside the frame", Truncated(Jpeg({Frame(0xC0, 8, 8)}), 6), false, 0, 0},
        {"garbage between segments", Jpeg({app0, {0x12, 0x34}, Frame(0xC0, 8, 8)}), false, 0, 0},
        // The decoder skips such a segment by its length and, with nothing
        // after the length, never comes back.
        {"a segment after the frame cut after its length", Jpeg({app0, Frame(0xC0, 8, 8), {0xFF, 0xE1, 0x10, 0x00}}),
         false, 8, 8},
        {"a segment after the frame cut inside", Jpeg({Frame(0xC0, 8, 8), {0xFF, 0xFE, 0x00, 0x08, 'c', 'u'}}), false,
         8, 8},
        {"a segment after the scan data cut", Jpeg({Frame(0xC0, 8, 8), scan, entropy, {0xFF, 0xE1, 0x10, 0x00}}), false,
         8, 8},
        {"scan data with stuffed bytes and restarts, to the end of the image",
         Jpeg({Frame(0xC0, 8, 8), scan, entropy, {0xFF, 0xD9}}), true, 8, 8},
        {"a second scan after the first's data", Jpeg({Frame(0xC2, 8, 8), scan, entropy, table, scan, entropy}), true,
         8, 8},
        {"bytes that end inside the scan data", Jpeg({Frame(0xC0, 8, 8), scan, {0x12, 0x34, 0xFF}}), true, 8, 8},
        {"sound DDS", ArgbDds(1, 1, {0}), true, 0, 0},
        {"damaged DDS", Truncated(ArgbDds(2, 1, {0, 0}), 1), false, 0, 0},
        // An icon set whose first chunk has length 0: the decoder's reader never returns.
        {"icon set", Bytes{'i', 'c', 'n', 's', 0, 0, 0, 32, 'i', 'c', '0', '8', 0, 0, 0, 0}, false, 0, 0},
        {"PNG", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}, false, 0, 0},
        {"bitmap", Bytes{'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MayDecodeImage(c.file.data(), c.file.size()), c.decode);
        std::uint32_t width = 0, height = 0;
        // Finding a frame and allowing it to be decoded are separate answers. A frame of 16384 x
        // 16384 is found and reported but refused, and one of 8 x 0 still counts as found, hence
        // the test for either side being non-zero.
        EXPECT_EQ(JpegFrameSize(c.file.data(), c.file.size(), &width, &height), c.width != 0 || c.height != 0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    EXPECT_FALSE(MayDecodeImage(nullptr, 16));
}

// Sound DDS files, refused only for what they would decode to: no side past
// 4096, no more than 4096 x 4096 pixels over all slices and faces.
TEST(MayDecodeImage, KeepsSoundDdsFilesWithinThePixelBudget) {
    DdsHeader cube = DxtHeader("DXT1", 1024, 1024, 8);
    cube.caps |= kCapsComplex;
    cube.caps2 = kCaps2Cubemap | kCaps2AllFaces;
    // Each slice is 1024 x 16 blocks or 262144 pixels, so 64 slices make exactly 4096 * 4096 =
    // 16777216 pixels and one more goes over. Neither side passes 4096, which leaves the total as
    // the only reason to refuse.
    auto volume = [](std::uint32_t slices) {
        DdsHeader h = DxtHeader("DXT1", 4096, 64, 8);
        h.depth = slices;
        h.caps |= kCapsComplex;
        h.caps2 = kCaps2Volume;
        return DdsFile(h, Dxt1Blocks(1024 * 16 * static_cast<int>(slices)));
    };
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t pixels;
        bool decode;
    } cases[] = {
        {"4096 wide", DdsFile(DxtHeader("DXT1", 4096, 4, 8), Dxt1Blocks(1024)), 4096 * 4, true},
        {"4100 wide", DdsFile(DxtHeader("DXT1", 4100, 4, 8), Dxt1Blocks(1025)), 4100 * 4, false},
        {"4100 high", DdsFile(DxtHeader("DXT1", 4, 4100, 8), Dxt1Blocks(1025)), 4 * 4100, false},
        {"six faces of 1024 x 1024", DdsFile(cube, Dxt1Blocks(6 * 256 * 256)), 6u * 1024 * 1024, true},
        {"64 slices of 4096 x 64: the whole budget", volume(64), 4096u * 4096, true},
        {"65 slices of 4096 x 64", volume(65), 4096u * 64 * 65, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asserted first so that a refusal below can come only from the pixel limits and not from
        // a mistake in the test file.
        ASSERT_EQ(CheckDds(c.file.data(), c.file.size()), DdsVerdict::Sound);
        std::uint32_t width = 0, height = 0;
        std::uint64_t pixels = 0;
        ASSERT_TRUE(DdsClaimedSize(c.file.data(), c.file.size(), &width, &height, &pixels));
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_EQ(MayDecodeImage(c.file.data(), c.file.size()), c.decode);
    }
    std::uint32_t width = 0, height = 0;
    std::uint64_t pixels = 0;
    // One byte short of a complete header: no size can be claimed, and the call has to report
    // failure.
    const Bytes headerOnly = Truncated(DdsFile(DxtHeader("DXT1", 4, 4, 8), {}), 1);
    EXPECT_FALSE(DdsClaimedSize(headerOnly.data(), headerOnly.size(), &width, &height, &pixels));
}

}  // namespace
