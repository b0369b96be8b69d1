// The generated resource.dat holds everything the manifest loads, and each
// entry decodes with the loader that will read it.
#include <gtest/gtest.h>

#include <IL/il.h>

#include "assets/ResourceArchive.h"
#include "graphics/DdsCheck.h"
#include "graphics/ImageCheck.h"
#include "graphics/MeshObject.h"
#include "platform/fake/FakePlatform.h"
#include "platform/sdl/PosixFile.h"
#include "scenes/Manifest.h"
#include "scenes/SceneTable.h"
#include "scenes/witch/WitchHouseScene.h"
#include "sound/SoundBuffer.h"

namespace {

// Opens the generated archive once for the whole suite and puts what the manifest names through
// the loaders: DevIL for pictures, CSoundBuffer for sounds and CMeshObject for meshes. Each test
// asks Find for an entry's bytes and size and passes both straight to the loader. The archive
// pointer is the state all tests share, set before the first test and deleted after the last.
// DevIL is started in the same setup, since the picture test calls it directly.
struct Resources : ::testing::Test {
    static void SetUpTestSuite() {
        archive = new CResourceArchive();
        // A failed ASSERT returns from this function at once, so DevIL is not started when the
        // archive does not open.
        ASSERT_TRUE(archive->OpenView(MapFileReadOnly(HM_RESOURCE_DAT))) << HM_RESOURCE_DAT;
        ilInit();
    }
    static void TearDownTestSuite() {
        delete archive;
        archive = nullptr;
    }
    static bool Find(const char* path, const std::uint8_t** bytes, std::uint32_t* size) {
        return archive->FindEntry(path, bytes, size);
    }
    static CResourceArchive* archive;
};
// Null outside the suite's run: SetUpTestSuite fills it and TearDownTestSuite clears it again.
CResourceArchive* Resources::archive = nullptr;

TEST_F(Resources, EveryPictureOfTheManifestDecodes) {
    std::vector<TextureEntry> all = CommonTextures();
    for (const SceneRow& row : SceneRows())
        for (const TextureEntry& entry : row.make()->Textures()) all.push_back(entry);
    all.push_back({"splash", "splash.jpg", true, 2});
    all.push_back({"splash_small", "splash_small.jpg", true, 2});
    for (const TextureEntry& entry : all) {
        SCOPED_TRACE(entry.path);
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        ASSERT_TRUE(Find(entry.path, &bytes, &size));
        if (std::string(entry.path).find(".dds") != std::string::npos) {
            EXPECT_EQ(CheckDds(bytes, size), DdsVerdict::Sound);
        }
        // Within the pixel budget too, which the loader holds every picture to.
        EXPECT_TRUE(MayDecodeImage(bytes, size));
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        EXPECT_TRUE(ilLoadL(IL_TYPE_UNKNOWN, bytes, size));
        EXPECT_GT(ilGetInteger(IL_IMAGE_WIDTH), 0);
        EXPECT_GT(ilGetInteger(IL_IMAGE_HEIGHT), 0);
        ilDeleteImages(1, &image);
    }
    // Backgrounds fill the 1024 x 768 canvas.
    for (const char* path : {"Scene01/bg.jpg", "Scene02/bg.jpg", "Scene03/bg.jpg"}) {
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        ASSERT_TRUE(Find(path, &bytes, &size));
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        ASSERT_TRUE(ilLoadL(IL_TYPE_UNKNOWN, bytes, size));
        EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 1024) << path;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), 768) << path;
        ilDeleteImages(1, &image);
    }
}

TEST_F(Resources, EverySoundDecodes) {
    FakePlatform fake;
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(fake.sound.CreateDevice(&device), S_OK);
    SceneSounds shared;
    std::vector<SoundEntry> all = CommonSounds(shared);
    std::vector<std::unique_ptr<SceneModule>> scenes;
    for (const SceneRow& row : SceneRows()) {
        scenes.push_back(row.make());
        for (const SoundEntry& entry : scenes.back()->Sounds(shared)) all.push_back(entry);
    }
    for (const SoundEntry& entry : all) {
        SCOPED_TRACE(entry.path);
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        ASSERT_TRUE(Find(entry.path, &bytes, &size));
        CSoundBuffer sound;
        EXPECT_EQ(sound.Load(*device, bytes, size, 1), S_OK);
        EXPECT_GT(sound.SampleBytes(), 22050u);  // at least half a second
        const int rate = static_cast<int>(sound.Format().samplesPerSec);
        EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    }
}

TEST_F(Resources, EveryMeshLoadsAndTheBatFramesMatch) {
    std::uint32_t batVertices[3] = {0, 0, 0};
    std::uint32_t batIndices[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kBatFramePaths[i]);
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        ASSERT_TRUE(Find(kBatFramePaths[i], &bytes, &size));
        CMeshObject mesh;
        ASSERT_EQ(mesh.Load(bytes, size), S_OK);
        D3DVERTEX* vertices = nullptr;
        std::uint16_t* indices = nullptr;
        ASSERT_EQ(mesh.GetMeshGeometry(nullptr, &vertices, &batVertices[i], &indices, &batIndices[i]), S_OK);
        EXPECT_GT(batVertices[i], 0u);
    }
    EXPECT_EQ(batVertices[0], batVertices[1]);
    EXPECT_EQ(batVertices[0], batVertices[2]);
    EXPECT_EQ(batIndices[0], batIndices[2]);

    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(Find(WitchHouseScene::kBoilerMeshPath, &bytes, &size));
    CMeshObject boiler;
    ASSERT_EQ(boiler.Load(bytes, size), S_OK);
    D3DVERTEX* vertices = nullptr;
    std::uint16_t* indices = nullptr;
    std::uint32_t vertexCount = 0, indexCount = 0;
    ASSERT_EQ(boiler.GetMeshGeometry(nullptr, &vertices, &vertexCount, &indices, &indexCount), S_OK);
    EXPECT_GT(indexCount, 0u);
}

}  // namespace
