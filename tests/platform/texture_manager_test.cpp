// The texture manager on the fake display with the real image decoder:
// format lists, selection, decoding JPEG and DDS into surfaces of each type,
// damaged files, failing surface calls, lookups, release and restore.
#include <gtest/gtest.h>

#include <IL/il.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Logger.h"
#include "graphics/ImageCheck.h"
#include "graphics/TexManager6.h"
#include "platform/DisplayFormats.h"
#include "platform/fake/FakePlatform.h"
#include "support/ImageFixtures.h"

namespace {

using namespace fixtures;
using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

// Runs CTexManager6 on a fake display whose surfaces keep their bytes, so that decoded pixels can
// be compared one by one. TexRig builds the chain from display to device, initialises a manager on
// it and offers short ways to load a file and read a surface back. Two records are checked: the
// logger's text in rig.logs and the surface calls in fake.log. Both are emptied once the rig is
// ready, so a test sees only what it causes itself. The files come from fixture builders, and
// damaged ones are made by spoiling a single property of a good file.
const char* const kNotDecoded = "DevIL ERROR (CTexManager6::LoadTextureFromResource) : can't load texture file";
// Comes last, after the more exact lines that CTexture6 logs for the step that failed.
const char* const kNotCreated = "ERROR (CTexManager6::LoadTextureFromResource) : while texture surface creating";
// Expected alone when no listed format has the requested type; no surface is asked for in that
// case.
const char* const kNotSupported = "ERROR (CTexManager6::LoadTextureFromResource) : texture type not supported";

// The static local runs ilInit once per process, however many rigs are built. Helpers that encode
// a JPEG call this too, because they may run before a rig exists.
void EnsureDecoder() {
    static const bool ready = [] {
        ilInit();
        return true;
    }();
    (void)ready;
}

// An alpha mask left at 0 describes a format without alpha.
PixelFormat Rgb(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 0) {
    return RgbPixelFormat(bits, r, g, b, a);
}
const PixelFormat kA4R4G4B4 = Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
const PixelFormat kR5G6B5 = Rgb(16, 0xF800, 0x07E0, 0x001F);
const PixelFormat kB5G6R5 = Rgb(16, 0x001F, 0x07E0, 0xF800);
const PixelFormat kX1R5G5B5 = Rgb(16, 0x7C00, 0x03E0, 0x001F);
// Differs from the format above only in its alpha mask. Both are listed as type 4 under the name
// R5G5B5.
const PixelFormat kA1R5G5B5 = Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
// The masks apply to a little-endian value, so blue comes first in memory: the colour 0x123456 is
// stored as 56 34 12. The B8G8R8 format below stores it as 12 34 56.
const PixelFormat kR8G8B8 = Rgb(24, 0xFF0000, 0xFF00, 0xFF);
const PixelFormat kB8G8R8 = Rgb(24, 0xFF, 0xFF00, 0xFF0000);
const PixelFormat kX8R8G8B8 = Rgb(32, 0xFF0000, 0xFF00, 0xFF);
const PixelFormat kX8B8G8R8 = Rgb(32, 0xFF, 0xFF00, 0xFF0000);
const PixelFormat kA8R8G8B8 = Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
const PixelFormat kA8B8G8R8 = Rgb(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u);
// A format the manager lists but does not recognise: it has no colour masks, gets type 0 and adds
// no name to the log.
PixelFormat Palettised() {
    PixelFormat f;
    f.size = 32;
    f.flags = 0x20;
    f.bitCount = 8;
    return f;
}
// Also listed with type 0. DXT files can still be loaded, because they are decoded into one of the
// uncompressed formats.
PixelFormat Compressed() {
    PixelFormat f;
    f.size = 32;
    f.flags = DDPF_FOURCC;
    f.fourCC = FourCC("DXT1");
    return f;
}

// Ten formats for types 1 to 4 and 6 to 11; no format here answers type 5. The 5-5-5 format with
// alpha is left out because it shares type 4 with kX1R5G5B5.
std::vector<PixelFormat> EveryType() {
    return {kA4R4G4B4, kR5G6B5, kB5G6R5, kX1R5G5B5, kR8G8B8, kB8G8R8, kX8R8G8B8, kX8B8G8R8, kA8R8G8B8, kA8B8G8R8};
}

// A manager initialised on a fake device that offers the given formats.
struct TexRig {
    explicit TexRig(std::vector<PixelFormat> formats = EveryType()) {
        EnsureDecoder();
        // The formats must be set before manager.Init, which asks the device for its list.
        fake.display.state.textureFormats = std::move(formats);
        fake.display.CreateDisplay(&display);
        display->QueryDisplay4(&display4);
        display4->QueryDirect3D(&direct3D);
        direct3D->CreateDevice(nullptr, &device);
        // The sink writes into this rig's logs, so the destructor has to take it away. It is set
        // before Init, whose lines are then cleared.
        CLogger::SetSink([this](const char* text) { logs.emplace_back(text); });
        manager.Init(display4.get(), device.get());
        logs.clear();
        fake.log.Clear();
    }
    // The body runs before the members are destroyed, so messages logged while the manager and the
    // surfaces go away no longer reach logs.
    ~TexRig() { CLogger::SetSink(nullptr); }

    CTexture6* Load(const char* key, const Bytes& file, std::int32_t request, std::int32_t flags = kTexFlagTexture) {
        return manager.LoadTextureFromResource(key, file.data(), static_cast<std::uint32_t>(file.size()), request,
                                               flags);
    }
    // Reads the bytes of the surface found under the key. Without stored pixels the result is
    // empty, so a comparison fails in the test instead of following a null pointer.
    Bytes Pixels(const char* key) const {
        const auto* pixels = FakeDisplaySystem::PixelsOf(manager.GetSurface(key));
        return pixels != nullptr ? *pixels : Bytes{};
    }

    // Members are destroyed in reverse order, so the platform, declared first, outlives the
    // display objects made from it.
    FakePlatform fake;
    std::unique_ptr<Display> display;
    std::unique_ptr<Display4> display4;
    std::unique_ptr<Direct3D> direct3D;
    std::unique_ptr<Device3D> device;
    Texts logs;
    CTexManager6 manager;  // last, so its surfaces go before the display objects
};

// Compares the whole structure byte by byte, so a listed or used format must be an unchanged copy
// of the one the device offered, unused fields included.
bool SameFormat(const PixelFormat& a, const PixelFormat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Init and the format list.

TEST(TexManagerInit, ListsTheNameOfEveryRecognisedFormatInOrder) {
    TexRig rig({kR5G6B5, Palettised(), kA1R5G5B5, Compressed(), kA8R8G8B8});
    // The rig's own manager is already initialised and its log lines are gone, so a second manager
    // is used to watch Init from the start.
    CTexManager6 manager;
    ASSERT_EQ(manager.Init(rig.display4.get(), rig.device.get()), S_OK);
    EXPECT_EQ(rig.logs, (Texts{"CTexManager6 : supported types :", "R5G6B5", "R5G5B5", "A8R8G8B8"}));
    ASSERT_EQ(manager.Formats().size(), 5u);
    // Unrecognised formats keep their place with type 0. Indices therefore match the device's
    // order, and an index from SelectFormat can be used directly in Formats().
    const std::int32_t types[] = {2, 0, 4, 0, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manager.Formats()[i].type, types[i]);
        EXPECT_TRUE(SameFormat(manager.Formats()[i].pixelFormat, rig.fake.display.state.textureFormats[i]));
    }
    EXPECT_TRUE(manager.Initialised());
    EXPECT_EQ(manager.Device(), rig.device.get());
    EXPECT_EQ(manager.DirectDraw(), rig.display4.get());
}

TEST(TexManagerInit, WithoutADeviceNothingChanges) {
    TexRig rig;
    CTexManager6 manager;
    // A missing device is not reported as an error: Init returns S_OK, but asks for no formats,
    // logs nothing and leaves the manager uninitialised.
    EXPECT_EQ(manager.Init(rig.display4.get(), nullptr), S_OK);
    EXPECT_FALSE(manager.Initialised());
    EXPECT_TRUE(manager.Formats().empty());
    EXPECT_EQ(rig.fake.log.Count("EnumTextureFormats"), 0);
    EXPECT_TRUE(rig.logs.empty());
    manager.ReleaseAll();  // never initialised: nothing to do
}

TEST(TexManagerInit, ASecondInitReleasesTheTexturesAndAppendsTheFormats) {
    TexRig rig({kR5G6B5, kA8R8G8B8});
    ASSERT_NE(rig.Load("a", ArgbDds(2, 2, std::vector<std::uint32_t>(4, 0)), 200), nullptr);
    rig.fake.log.Clear();
    // The second Init drops the loaded texture and then adds the device's two formats after the
    // two already listed, so indices 2 and 3 repeat 0 and 1.
    rig.manager.Init(rig.display4.get(), rig.device.get());
    EXPECT_EQ(rig.fake.log.Count("Release texture"), 1);
    EXPECT_TRUE(rig.manager.Textures().empty());
    ASSERT_EQ(rig.manager.Formats().size(), 4u);
    EXPECT_EQ(rig.manager.Formats()[2].type, kTexR5G6B5);
    EXPECT_EQ(rig.manager.Formats()[3].type, kTexA8R8G8B8);
}

// One key let go: its earliest record and surface only.
TEST(TexManagerInit, ReleasingAKeyLetsGoOfItsEarliestRecordOnly) {
    TexRig rig({kR5G6B5, kA8R8G8B8});
    const Bytes picture = ArgbDds(2, 2, std::vector<std::uint32_t>(4, 0));
    CTexture6* first = rig.Load("splash", picture, 200);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(rig.Load("bg", picture, 200), nullptr);
    CTexture6* second = rig.Load("splash", picture, 200);
    ASSERT_NE(second, nullptr);
    rig.fake.log.Clear();
    rig.manager.Release("splash");
    EXPECT_EQ(rig.fake.log.Count("Release texture"), 1);
    ASSERT_EQ(rig.manager.Textures().size(), 2u);
    EXPECT_EQ(rig.manager.Textures()[0]->key, "bg");
    EXPECT_EQ(rig.manager.Textures()[1].get(), second);
    EXPECT_EQ(rig.manager.GetSurface("splash"), second->surface.get());
    rig.manager.Release("none");
    rig.manager.Release(nullptr);
    EXPECT_EQ(rig.manager.Textures().size(), 2u);
}

// Format selection.

TEST(TexManagerSelect, PicksTheRequestedTypeOrTheLargestAlphaFormat) {
    const std::vector<PixelFormat> design = {kR5G6B5, kX1R5G5B5, kA1R5G5B5, kA4R4G4B4, kX8R8G8B8, kA8R8G8B8};
    struct Case {
        const char* name;
        std::vector<PixelFormat> formats;
        // Requests other than 200 look for an exact type and give the first match or -1: on the
        // usual card, type 4 gives index 1 although index 2 has that type too. Type 0 gives -1
        // even when unrecognised formats with type 0 are listed.
        std::vector<std::pair<std::int32_t, std::int32_t>> requests;  // request, index
    } cases[] = {
        {"alpha formats no larger than the first do not count",
         {kR5G6B5, kA1R5G5B5, kA4R4G4B4, kA8R8G8B8},
         {{200, 3}, {1, 2}, {4, 1}, {10, 3}}},
        {"a 32-bit first entry keeps its place", {kX8R8G8B8, kA8R8G8B8}, {{200, 0}, {10, 1}}},
        {"only 16-bit alpha after 16 bits without", {kR5G6B5, kA1R5G5B5, kA4R4G4B4}, {{200, 0}}},
        {"one-bit alpha 5-5-5 answers type 4", {kA1R5G5B5}, {{4, 0}, {5, -1}, {2, -1}, {200, 0}}},
        {"the usual card",
         design,
         {{1, 3}, {2, 0}, {3, -1}, {4, 1}, {5, -1}, {6, -1}, {7, -1}, {8, 4}, {9, -1}, {10, 5}, {11, -1}, {200, 5},
          {0, -1}, {12, -1}, {-1, -1}, {199, -1}}},
        {"nothing offered", {}, {{200, -1}, {2, -1}}},
        {"nothing recognised", {Palettised(), Compressed()}, {{200, -1}, {0, -1}}},
        {"an unrecognised first entry gives way to alpha", {Palettised(), kA4R4G4B4}, {{200, 1}}},
        {"every type",
         {kA4R4G4B4, kR5G6B5, kB5G6R5, kX1R5G5B5, kR8G8B8, kB8G8R8, kX8R8G8B8, kX8B8G8R8, kA8R8G8B8, kA8B8G8R8},
         {{3, 2}, {6, 4}, {7, 5}, {9, 7}, {11, 9}, {200, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexRig rig(c.formats);
        for (const auto& [request, index] : c.requests) {
            SCOPED_TRACE(request);
            EXPECT_EQ(rig.manager.SelectFormat(request), index);
        }
    }
}

TEST(TexManagerLoad, ATypeTheDeviceLacksIsNotLoaded) {
    TexRig rig({kR5G6B5, kA8R8G8B8});
    // The image itself is good and the device has two other formats, yet no substitute is chosen:
    // an exact type that is not offered makes the load fail before a surface is created.
    EXPECT_EQ(rig.Load("bg", ArgbDds(2, 2, std::vector<std::uint32_t>(4, 0)), kTexR8G8B8), nullptr);
    EXPECT_EQ(rig.logs, Texts{kNotSupported});
    EXPECT_TRUE(rig.manager.Textures().empty());
    EXPECT_EQ(rig.fake.log.Count("CreateSurface"), 0);
}

// Decoding into surfaces.

// A 3 x 2 picture: a sample pixel top left, white bottom right, transparent black elsewhere.
Bytes SamplePicture() { return ArgbDds(3, 2, {0x78123456u, 0, 0, 0, 0, 0xFFFFFFFFu}); }

TEST(TexManagerLoad, WritesTheDecodedPixelsIntoASurfaceOfEachType) {
    struct Case {
        const char* name;
        std::int32_t type;
        // Expected bytes in memory order, low byte first. The sample 0x78123456 has alpha 78, red
        // 12, green 34 and blue 56. In A4R4G4B4 the top halves make 0x7135, stored as 35 71. In
        // R5G6B5 the channels shrink to 2, 13 and 10, which make 0x11AA, stored as AA 11.
        Bytes sample, white;
    } cases[] = {
        {"A4R4G4B4", 1, {0x35, 0x71}, {0xFF, 0xFF}},
        {"R5G6B5", 2, {0xAA, 0x11}, {0xFF, 0xFF}},
        {"B5G6R5", 3, {0xA2, 0x51}, {0xFF, 0xFF}},
        {"R5G5B5", 4, {0xCA, 0x08}, {0xFF, 0x7F}},
        {"R8G8B8", 6, {0x56, 0x34, 0x12}, {0xFF, 0xFF, 0xFF}},
        {"B8G8R8", 7, {0x12, 0x34, 0x56}, {0xFF, 0xFF, 0xFF}},
        // Whole rows are copied: the unused top byte receives the image's alpha.
        {"X8R8G8B8", 8, {0x56, 0x34, 0x12, 0x78}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"X8B8G8R8", 9, {0x12, 0x34, 0x56, 0x78}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"A8R8G8B8", 10, {0x56, 0x34, 0x12, 0x78}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"A8B8G8R8", 11, {0x12, 0x34, 0x56, 0x78}, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // One rig serves all cases, so both logs are cleared for each one and the keys differ: a
    // repeated key would find the first texture again.
    TexRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.logs.clear();
        rig.fake.log.Clear();
        const std::string key = std::string("tex") + c.name;
        CTexture6* record = rig.Load(key.c_str(), SamplePicture(), c.type);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->type, c.type);
        EXPECT_EQ(record->width, 3);
        EXPECT_EQ(record->height, 2);
        EXPECT_EQ(rig.logs, Texts{"CTexManager6 : texture loaded : " + key});
        EXPECT_EQ(rig.fake.log.calls, (Texts{"CreateSurface texture", "Lock texture 0x21", "Unlock texture"}));

        // Six pixels, zero except for the first and the last. A row of three pixels has 9 bytes in
        // the 24-bit types, so the comparison also shows that the rows follow each other without
        // padding.
        Bytes expected(6 * c.sample.size(), 0);
        std::copy(c.sample.begin(), c.sample.end(), expected.begin());
        std::copy(c.white.begin(), c.white.end(), expected.end() - static_cast<std::ptrdiff_t>(c.white.size()));
        EXPECT_EQ(rig.Pixels(key.c_str()), expected);

        SurfaceDesc desc;
        rig.manager.GetSurface(key.c_str())->GetSurfaceDesc(&desc);
        // The surface may add the pitch flag to its description, so that flag is masked out; the
        // other flags must be exactly the four listed.
        EXPECT_EQ(desc.flags & ~DDSD_PITCH, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT);
        EXPECT_EQ(desc.width, 3u);
        EXPECT_EQ(desc.height, 2u);
        EXPECT_EQ(desc.caps, DDSCAPS_TEXTURE);
        EXPECT_EQ(desc.caps2, DDSCAPS2_TEXTUREMANAGE);
        // The surface must carry the listed format itself, so the entry that SelectFormat gives
        // for the type is compared in full.
        EXPECT_TRUE(SameFormat(desc.pixelFormat,
                               rig.manager.Formats()[static_cast<std::size_t>(rig.manager.SelectFormat(c.type))].pixelFormat));
        // For a texture both lookups lead to the same object; a plain surface has no texture view
        // and gives null there.
        EXPECT_EQ(rig.manager.GetTexture(key.c_str()), rig.manager.GetSurface(key.c_str()));
    }
}

TEST(TexManagerLoad, TheOneBitAlphaFormatGetsItsAlphaBitClear) {
    TexRig rig({kA1R5G5B5});
    // White with full alpha becomes 0x7FFF, stored as FF 7F. Bit 15 stays 0 although this format's
    // alpha mask is 0x8000, because the type is written as 5-5-5 without alpha.
    ASSERT_NE(rig.Load("sprite", ArgbDds(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu)), kTexR5G5B5), nullptr);
    EXPECT_EQ(rig.Pixels("sprite"), (Bytes{0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F}));
}

// Reads a pixel of a 32-bit BGRA or a 16-bit surface as 8-bit A, R, G, B.
struct Argb8 {
    int a, r, g, b;
};
// Finds the pixel at (y * width + x) times the pixel size, so the rows must be packed without
// gaps, and no bounds are checked. Only three layouts are told apart: 4 bytes as blue, green, red,
// alpha, then A4R4G4B4, and whatever is left as R5G6B5. Callers must not pass other types.
Argb8 ReadPixel(const Bytes& pixels, std::int32_t type, int width, int x, int y) {
    const std::uint32_t bytes = TexBytesPerPixel(type);
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * bytes;
    if (bytes == 4) return {p[3], p[2], p[1], p[0]};
    const std::uint32_t v = p[0] | p[1] << 8;
    // Multiplying by 17 spreads 4 bits over the full range: 15 becomes 255, and an alpha of 200,
    // stored as 12, reads back as 204.
    if (type == kTexA4R4G4B4)
        return {int((v >> 12) & 15) * 17, int((v >> 8) & 15) * 17, int((v >> 4) & 15) * 17, int(v & 15) * 17};
    // The shifts leave the low bits at zero, so white reads back as 248, 252, 248. Alpha is given
    // as 255 because the format has none.
    return {255, int((v >> 11) & 31) << 3, int((v >> 5) & 63) << 2, int(v & 31) << 3};  // R5G6B5
}

void ExpectNear(const Argb8& got, const Argb8& want, int tolerance) {
    EXPECT_NEAR(got.a, want.a, tolerance);
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

struct Probe {
    int x, y;
    Argb8 colour;
};

struct DecodeCase {
    const char* name;
    Bytes file;
    int width, height;
    // The file is loaded once for each of these types, each time into a fresh manager. The list
    // may hold only types that ReadPixel understands.
    std::vector<std::int32_t> types;
    std::vector<Probe> probes;
    // Largest difference allowed per channel in a 32-bit surface; 16-bit types get 17 more. Zero
    // demands exact values, which suits the uncompressed file.
    int tolerance;
};

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    {
        // Four blocks, one colour each; the last pixel of the last block takes the second end point (black).
        Bytes blocks;
        // Blocks run left to right, then top to bottom: red, green, blue and white quarters. With
        // all indices 0, every pixel takes the block's first colour.
        AppendColorBlock(blocks, 0xF800, 0x0000, 0);
        AppendColorBlock(blocks, 0x07E0, 0x0000, 0);
        AppendColorBlock(blocks, 0x001F, 0x0000, 0);
        // Each pixel has a 2-bit index, so bits 30 and 31 belong to pixel 15, the bottom right
        // one. Its value 1 picks the second colour, black, which the probe at (7, 7) expects.
        AppendColorBlock(blocks, 0xFFFF, 0x0000, 1u << 30);
        cases.push_back({"DXT1 8x8",
                         DdsFile(DxtHeader("DXT1", 8, 8, 8), blocks),
                         8,
                         8,
                         {kTexA8R8G8B8, kTexR5G6B5},
                         {{0, 0, {255, 255, 0, 0}},
                          {3, 3, {255, 255, 0, 0}},
                          {4, 0, {255, 0, 255, 0}},
                          {0, 4, {255, 0, 0, 255}},
                          {4, 4, {255, 255, 255, 255}},
                          {6, 7, {255, 255, 255, 255}},
                          {7, 7, {255, 0, 0, 0}}},
                         8});
    }
    {
        // Alpha 200 on the top two rows, 40 on the bottom two; green throughout.
        Bytes block;
        std::uint64_t alphaIndices = 0;
        // Alpha indices take 3 bits per pixel. Pixels 8 to 15 are the two lower rows, and index 1,
        // first set at bit 24, picks the second alpha value, 40. The upper rows keep index 0,
        // which is 200.
        for (int k = 8; k < 16; ++k) alphaIndices |= std::uint64_t{1} << (3 * k);
        AppendAlphaBlock(block, 200, 40, alphaIndices);
        AppendColorBlock(block, 0x07E0, 0x0000, 0);
        cases.push_back({"DXT5 4x4",
                         DdsFile(DxtHeader("DXT5", 4, 4, 16), block),
                         4,
                         4,
                         {kTexA8R8G8B8, kTexA4R4G4B4},
                         {{0, 0, {200, 0, 255, 0}}, {3, 1, {200, 0, 255, 0}}, {0, 2, {40, 0, 255, 0}}, {3, 3, {40, 0, 255, 0}}},
                         15});
    }
    {
        std::vector<std::uint32_t> pixels(16);
        // Red grows by 16 per pixel, with alpha 128 and blue 255 throughout. Pixel (1, 2) has i =
        // 9 and so red 144, which shows a swapped row or column at once.
        for (int i = 0; i < 16; ++i) pixels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 16) << 16 | 0xFF;
        cases.push_back({"A8R8G8B8 4x4",
                         ArgbDds(4, 4, pixels),
                         4,
                         4,
                         {kTexA8R8G8B8, kTexR5G6B5},
                         {{0, 0, {128, 0, 0, 255}}, {3, 0, {128, 48, 0, 255}}, {1, 2, {128, 144, 0, 255}}, {3, 3, {128, 240, 0, 255}}},
                         0});
    }
    {
        // JpegOf needs the library started, and no rig has been built yet when the cases are made.
        EnsureDecoder();
        Bytes rgb(32 * 32 * 3);
        // One colour per quarter of 16 x 16 pixels, picked by (y / 16) * 2 + x / 16: pixel (24, 8)
        // gives 1, green. The probes sit at the quarters' centres, away from the edges where JPEG
        // blurs colours into each other.
        const std::uint8_t colours[4][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {240, 240, 240}};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) std::memcpy(&rgb[(y * 32 + x) * 3], colours[(y / 16) * 2 + x / 16], 3);
        cases.push_back({"JPEG 32x32",
                         JpegOf(32, 32, rgb),
                         32,
                         32,
                         {kTexX8R8G8B8, kTexR5G6B5},
                         {{8, 8, {255, 200, 30, 30}}, {24, 8, {255, 30, 200, 30}}, {8, 24, {255, 30, 30, 200}}, {24, 24, {255, 240, 240, 240}}},
                         14});
    }
    return cases;
}

TEST(TexManagerLoad, DecodesJpegAndDdsIntoTheChosenType) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        // Stops at a fixture that produced no file, which would otherwise look like a decoder
        // failure.
        ASSERT_GT(c.file.size(), 4u);
        for (std::int32_t type : c.types) {
            SCOPED_TRACE(type);
            TexRig rig;
            CTexture6* record = rig.Load("img", c.file, type);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->width, c.width);
            EXPECT_EQ(record->height, c.height);
            const Bytes pixels = rig.Pixels("img");
            // Must hold before the probes are read, since ReadPixel indexes the bytes without
            // checking their number.
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.width * c.height) * TexBytesPerPixel(type));
            // 16-bit layouts keep only the top bits of each channel.
            const int tolerance = c.tolerance + (TexBytesPerPixel(type) == 2 ? 17 : 0);
            for (const Probe& p : c.probes) {
                SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
                Argb8 want = p.colour;
                // R5G6B5 stores no alpha and ReadPixel reports 255 for it, so a probe's own alpha,
                // such as 128 or 200, is replaced before comparing.
                if (type == kTexR5G6B5) want.a = 255;
                ExpectNear(ReadPixel(pixels, type, c.width, p.x, p.y), want, tolerance);
            }
        }
    }
}

TEST(TexManagerLoad, ExactSixteenBitValuesFromAnUncompressedImage) {
    TexRig rig;
    // Each channel keeps its top four bits: 0xC800FF00 becomes 0xC0F0, stored as F0 C0, and
    // 0x20FF0000 becomes 0x2F00, stored as 00 2F.
    ASSERT_NE(rig.Load("a", ArgbDds(2, 1, {0xC800FF00u, 0x20FF0000u}), kTexA4R4G4B4), nullptr);
    EXPECT_EQ(rig.Pixels("a"), (Bytes{0xF0, 0xC0, 0x00, 0x2F}));
}

// Files that must not be decoded.

// A good JPEG whose frame header then claims the given size.
Bytes JpegClaiming(std::uint16_t claimedWidth, std::uint16_t claimedHeight) {
    EnsureDecoder();
    Bytes file = JpegOf(16, 16, Bytes(16 * 16 * 3, 0x80));
    // The search starts after the two-byte start marker and looks for FF C0, the baseline frame
    // header. From there the height is at offsets 5 and 6 and the width at 7 and 8, high byte
    // first: 60000 is written as EA 60. The loop's limit keeps these writes inside the file.
    for (std::size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = std::uint8_t(claimedHeight >> 8);
            file[i + 6] = std::uint8_t(claimedHeight);
            file[i + 7] = std::uint8_t(claimedWidth >> 8);
            file[i + 8] = std::uint8_t(claimedWidth);
            break;
        }
    std::uint32_t width = 0, height = 0;
    // Reads the size back, so a header that was not found or not changed shows up here; otherwise
    // the file would be an ordinary small JPEG.
    EXPECT_TRUE(JpegFrameSize(file.data(), file.size(), &width, &height));
    EXPECT_EQ(width, claimedWidth);
    EXPECT_EQ(height, claimedHeight);
    return file;
}

// A good JPEG up to the end of its frame header, then a segment the decoder
// skips by its length, cut right after that length: the decoder's skip of it
// never returns.
Bytes JpegCutAfterItsFrame() {
    EnsureDecoder();
    Bytes file = JpegOf(16, 16, Bytes(16 * 16 * 3, 0x80));
    for (std::size_t i = 2; i + 4 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            // A segment's length counts its own two bytes but not the marker, so the header ends
            // at i + 2 + length. Everything after that is cut off.
            file.resize(i + 2 + (std::size_t{file[i + 2]} << 8 | file[i + 3]));
            break;
        }
    // The new segment announces 0x1000 = 4096 bytes including the length field, and none of its
    // contents follow.
    file.insert(file.end(), {0xFF, 0xE1, 0x10, 0x00});
    return file;
}

TEST(TexManagerLoad, ImagesThatCannotBeDecodedRegisterNothing) {
    Bytes fiveBlocks;
    // Five DXT1 blocks are 40 bytes. That is enough for an 8 x 8 image, which needs 32, but not
    // for its four mip levels, which need 32 + 8 + 8 + 8 = 56.
    for (int i = 0; i < 5; ++i) AppendColorBlock(fiveBlocks, 0xFFFF, 0, 0);
    DdsHeader mipped = DxtHeader("DXT1", 8, 8, 8);
    mipped.flags |= kDdsMipMapCount;
    mipped.mipCount = 4;
    // Four DXT5 blocks, exactly an 8 x 8 image. The row called truncated has 63 bytes for the same
    // size, one too few.
    Bytes dxt5(64, 0xAB);
    // A 64 x 64 DXT1 image has 256 blocks of 8 bytes, and its row supplies all 2048. Only the size
    // of 8 stated in the header is wrong.
    DdsHeader shortLinear = DxtHeader("DXT1", 64, 64, 8);
    shortLinear.pitchOrLinearSize = 8;
    // Where possible a row has one thing wrong. The DDS that is 4100 wide has all its data, 1025
    // blocks of 8 bytes, so its size alone must get it refused, just as the width of 4097 does for
    // a JPEG.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"too short", Bytes{'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0x10}},
        {"claims more mips than bytes", DdsFile(mipped, fiveBlocks)},
        {"huge width", DdsFile(DxtHeader("DXT1", 0x7FFFFFFF, 8, 8), fiveBlocks)},
        {"huge height", DdsFile(DxtHeader("DXT5", 8, 0x10000, 16), dxt5)},
        {"unknown FourCC", DdsFile(DxtHeader("BC7X", 4, 4, 16), dxt5)},
        {"truncated DXT5 data", DdsFile(DxtHeader("DXT5", 8, 8, 16), Bytes(63, 0xAB))},
        {"linear size smaller than the image", DdsFile(shortLinear, Bytes(2048, 0))},
        {"not an image at all", Bytes{'h', 'o', 'l', 'l', 'o', 'w', 'm', 'e', 'r', 'e'}},
        // The decoder would take this icon set, but the archive holds no such format.
        {"icon set", Bytes{'i', 'c', 'n', 's', 0, 0, 0, 32, 'i', 's', '3', '2', 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"JPEG claiming a vast frame", JpegClaiming(60000, 60000)},
        // Over the pixel budget: such a file once cost 3 GB and 11 s to decode.
        {"JPEG claiming 16384 x 16384", JpegClaiming(16384, 16384)},
        {"JPEG claiming 4097 x 16", JpegClaiming(4097, 16)},
        {"sound DDS 4100 wide", DdsFile(DxtHeader("DXT1", 4100, 4, 8), Bytes(1025 * 8, 0))},
        {"truncated JPEG header", Bytes{0xFF, 0xD8, 0xFF}},
        {"JPEG cut after the length of a segment past its frame", JpegCutAfterItsFrame()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexRig rig;
        EXPECT_EQ(rig.Load("broken", c.file, kTexA8R8G8B8), nullptr);
        // Each file is refused with the same single line and before a surface is requested, so
        // nothing is left to release.
        EXPECT_EQ(rig.logs, Texts{kNotDecoded});
        EXPECT_TRUE(rig.manager.Textures().empty());
        EXPECT_EQ(rig.manager.GetSurface("broken"), nullptr);
        EXPECT_EQ(rig.fake.log.Count("CreateSurface"), 0);
    }
    TexRig rig;
    // Called directly because the rig's helper takes a byte vector; null data of length 0 must be
    // refused like a damaged file.
    EXPECT_EQ(rig.manager.LoadTextureFromResource("null", nullptr, 0, kTexA8R8G8B8, 0), nullptr);
    EXPECT_EQ(rig.logs, Texts{kNotDecoded});
}

// Failing surface calls.

// Hands out surfaces that are not textures, so the texture view cannot be had.
class PlainOnlyDisplay4 : public Display4 {
public:
    explicit PlainOnlyDisplay4(Display4& inner) : inner(inner) {}
    HRESULT CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* surface) override {
        // The caller's description is const, so a copy is changed. With the texture capability
        // replaced, the fake logs the surface as "plain", and asking it for a texture view fails.
        SurfaceDesc plain = desc;
        plain.caps = DDSCAPS_OFFSCREENPLAIN;
        return inner.CreateSurface(plain, surface);
    }
    HRESULT QueryDirect3D(std::unique_ptr<Direct3D>* direct3D) override { return inner.QueryDirect3D(direct3D); }

private:
    Display4& inner;
};

TEST(TexManagerLoad, ASurfaceThatCannotBeMadeOrFilledIsNotRegistered) {
    struct Case {
        const char* name;
        const char* failing;  // fake operation made to fail, or null
        bool plainOnly;
        // Lines run from the innermost step outwards: for a failed lock first FillSurface, then
        // CreateSurface, then the manager.
        Texts logs;
        // Once a surface has been made, its release must appear even though the load failed; when
        // creation itself fails there is nothing to release.
        Texts calls;
    } cases[] = {
        {"create",
         "CreateSurface texture",
         false,
         {"ERROR: can't create surface (CTexture6::CreateSurface)", kNotCreated},
         {"CreateSurface texture"}},
        {"lock",
         "Lock texture",
         false,
         {"ERROR: can't lock surface (CTexture6::FillSurface)", "ERROR: while surface filling (CTexture6::CreateSurface)",
          kNotCreated},
         {"CreateSurface texture", "Lock texture 0x21", "Release texture"}},
        {"unlock",
         "Unlock texture",
         false,
         {"ERROR: can't unlock surface (CTexture6::FillSurface)",
          "ERROR: while surface filling (CTexture6::CreateSurface)", kNotCreated},
         {"CreateSurface texture", "Lock texture 0x21", "Unlock texture", "Release texture"}},
        {"texture view",
         nullptr,
         true,
         {"ERROR: can't query IDirect3DTexture2 interface (CTexture6::CreateSurface)", kNotCreated},
         {"CreateSurface plain", "Lock plain 0x21", "Unlock plain", "Release plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexRig rig;
        // Declared after the rig and so destroyed before it, while the rig's manager may still
        // point at it. That is why the textures are released by hand at the end of the loop.
        PlainOnlyDisplay4 plainOnly(*rig.display4);
        if (c.plainOnly) {
            // Re-point the manager at the wrapper; the formats stay the same.
            rig.manager.Init(&plainOnly, rig.device.get());
            // The second Init logs its list of types again, so both logs have to be emptied once
            // more before the load.
            rig.logs.clear();
            rig.fake.log.Clear();
        }
        // Set after the rig is ready, so the failure hits the load under test and not the
        // preparation.
        if (c.failing != nullptr) rig.fake.log.Fail(c.failing, DDERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(rig.Load("bad", SamplePicture(), kTexA8R8G8B8), nullptr);
        EXPECT_EQ(rig.logs, c.logs);
        EXPECT_EQ(rig.fake.log.calls, c.calls);
        EXPECT_TRUE(rig.manager.Textures().empty());
        EXPECT_EQ(rig.manager.GetSurface("bad"), nullptr);
        rig.manager.ReleaseAll();  // before the wrapper goes
    }
}

// Plain surfaces, lookups, release and restore.

TEST(TexManagerLookup, APlainSurfaceHasNoTextureView) {
    TexRig rig;
    ASSERT_NE(rig.Load("splash", SamplePicture(), kTexR5G6B5, kTexFlagPlainSurface), nullptr);
    Surface* surface = rig.manager.GetSurface("splash");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(rig.manager.GetTexture("splash"), nullptr);
    SurfaceDesc desc;
    surface->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.caps, DDSCAPS_OFFSCREENPLAIN);
    EXPECT_EQ(desc.caps2, 0u);
    // The same bytes as in the R5G6B5 texture case: the flag changes the kind of surface, not the
    // decoding.
    EXPECT_EQ(rig.Pixels("splash"), (Bytes{0xAA, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
}

TEST(TexManagerLookup, KeysMatchExactlyAndTheFirstOfTwoWins) {
    TexRig rig;
    // The two images differ in width, 4 and 3, which tells the records apart. A second load under
    // the same key adds a record but does not replace the first, and lookups stop at the first.
    ASSERT_NE(rig.Load("01_bg", ArgbDds(4, 2, std::vector<std::uint32_t>(8, 0)), kTexR5G6B5), nullptr);
    ASSERT_NE(rig.Load("01_bg", SamplePicture(), kTexR5G6B5), nullptr);
    rig.logs.clear();
    EXPECT_EQ(rig.manager.Textures().size(), 2u);
    EXPECT_EQ(rig.manager.GetWidth("01_bg"), 4);
    EXPECT_EQ(rig.manager.GetHeight("01_bg"), 2);
    EXPECT_EQ(rig.manager.GetSurface("01_bg"), rig.manager.Textures()[0]->surface.get());
    // Other case, a shorter key, a trailing space and an empty key must all miss; a miss gives 0
    // or null and logs nothing.
    for (const char* other : {"01_BG", "01_b", "01_bg ", "", "never"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(rig.manager.GetWidth(other), 0);
        EXPECT_EQ(rig.manager.GetHeight(other), 0);
        EXPECT_EQ(rig.manager.GetSurface(other), nullptr);
        EXPECT_EQ(rig.manager.GetTexture(other), nullptr);
    }
    EXPECT_EQ(rig.manager.GetWidth(nullptr), 0);
    EXPECT_TRUE(rig.logs.empty());
}

TEST(TexManagerRelease, ReleaseAllForgetsTheTexturesButKeepsTheFormats) {
    TexRig rig;
    ASSERT_NE(rig.Load("a", SamplePicture(), kTexA8R8G8B8), nullptr);
    ASSERT_NE(rig.Load("b", SamplePicture(), kTexR5G6B5, kTexFlagPlainSurface), nullptr);
    rig.fake.log.Clear();
    rig.manager.ReleaseAll();
    // Surfaces are released in the order they were loaded. Formats and device stay, so the manager
    // still counts as initialised.
    EXPECT_EQ(rig.fake.log.calls, (Texts{"Release texture", "Release plain"}));
    EXPECT_TRUE(rig.manager.Textures().empty());
    EXPECT_EQ(rig.manager.Formats().size(), EveryType().size());
    EXPECT_TRUE(rig.manager.Initialised());
    EXPECT_EQ(rig.manager.GetSurface("a"), nullptr);
    EXPECT_EQ(rig.manager.GetWidth("b"), 0);
}

TEST(TexManagerRelease, DestroyingTheManagerReleasesItsSurfaces) {
    TexRig rig;
    {
        CTexManager6 manager;
        manager.Init(rig.display4.get(), rig.device.get());
        const Bytes file = SamplePicture();
        ASSERT_NE(manager.LoadTextureFromResource("a", file.data(), static_cast<std::uint32_t>(file.size()), 10, 0),
                  nullptr);
        // The first 2 is the type, R5G6B5; the second is the flag that gives a plain surface, as
        // "Release plain" below shows. The flag 0 in the load above gives a texture.
        ASSERT_NE(manager.LoadTextureFromResource("b", file.data(), static_cast<std::uint32_t>(file.size()), 2, 2),
                  nullptr);
        // Cleared as the last step inside the block, so the log afterwards holds only what the
        // manager's destructor did.
        rig.fake.log.Clear();
    }
    EXPECT_EQ(rig.fake.log.calls, (Texts{"Release texture", "Release plain"}));
}

TEST(TexManagerRestore, RestoresOnlyLostSurfacesAndAlwaysSucceeds) {
    TexRig rig;
    ASSERT_NE(rig.Load("a", SamplePicture(), kTexA8R8G8B8), nullptr);
    ASSERT_NE(rig.Load("b", SamplePicture(), kTexR5G6B5, kTexFlagPlainSurface), nullptr);
    const Bytes before = rig.Pixels("b");
    rig.fake.log.Clear();
    // Each surface is asked whether it is lost, and one that is not gets no Restore call.
    EXPECT_EQ(rig.manager.RestoreSurfaces(), S_OK);
    EXPECT_EQ(rig.fake.log.calls, (Texts{"IsLost texture", "IsLost plain"}));

    rig.fake.display.state.lostSurfaces = {"plain"};
    // The restore is made to fail as well, yet RestoreSurfaces must still return S_OK, so a caller
    // cannot learn of the failure from its result.
    rig.fake.log.Fail("Restore plain", DDERR_SURFACELOST);
    rig.fake.log.Clear();
    EXPECT_EQ(rig.manager.RestoreSurfaces(), S_OK);
    EXPECT_EQ(rig.fake.log.calls, (Texts{"IsLost texture", "IsLost plain", "Restore plain"}));
    EXPECT_EQ(rig.Pixels("b"), before);  // not reloaded
}

}  // namespace
