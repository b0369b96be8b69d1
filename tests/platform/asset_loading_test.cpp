// Archive paths to loaded textures, meshes and sounds, and what a missing one does.
#include <gtest/gtest.h>

#include "platform/fake/MemoryFile.h"

#include "assets/ArchiveWriter.h"
#include "assets/ResourceArchive.h"
#include "platform/fake/FakePlatform.h"
#include "scenes/SaverApp.h"
#include "support/LogCapture.h"
#include "support/OggSine.h"

namespace {

// Loads textures, meshes and sounds by archive path through CSaverApp and checks what a found, a
// missing and an undecodable file do. The fixture builds an archive in memory and opens it in the
// shared CResourceArchive instance before it creates the app, so the loaders read from there. A
// missing file makes the load fail and raises fatalError; a file that is present but is no picture
// does neither.
const char* const kQuadMesh =
    "xof 0302txt 0032\n"
    "Mesh quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;0,1,2,3;; }\n";

struct AssetFixture : ::testing::Test {
    AssetFixture() {
        ArchiveWriter writer;
        const std::string mesh = kQuadMesh;
        const std::string junk = "not a picture";
        const std::vector<std::uint8_t> ogg = oggsine::Encode(1, 22050, 2205);
        EXPECT_TRUE(writer.AddFile("scene02/boiler.x", std::vector<std::uint8_t>(mesh.begin(), mesh.end())));
        EXPECT_TRUE(writer.AddFile("broken.jpg", std::vector<std::uint8_t>(junk.begin(), junk.end())));
        EXPECT_TRUE(writer.AddFile("wind.ogg", ogg));
        EXPECT_TRUE(CResourceArchive::Instance().OpenView(std::make_unique<MemoryFile>(writer.Build())));
        fake.system.commandLine = "hollowmere /s";
        app = std::make_unique<CSaverApp>(fake.platform, 1);
    }
    // Declared before app, which is built on fake.platform: members are destroyed in reverse
    // order, so the app goes first.
    FakePlatform fake;
    std::unique_ptr<CSaverApp> app;
    LogCapture logs;
};

TEST_F(AssetFixture, MissingAssetsLogTwoLinesAndRaiseTheFatalFlag) {
    struct Case {
        const char* name;
        std::function<bool(CSaverApp&)> load;
        const char* message;
        const char* path;
    };
    // The mesh case captures this slot by reference, and the last check needs it still null: a
    // failed load must leave its target alone.
    std::unique_ptr<CMeshObject> untouched;
    const Case cases[] = {
        {"texture", [](CSaverApp& a) { return a.LoadTexture("01_bg", "Scene01/bg.jpg", 2, 2); },
         "ERROR: Can't load texture:", "Scene01/bg.jpg"},
        {"mesh", [&](CSaverApp& a) { return a.LoadMesh("Scene02/missing.x", untouched); }, "ERROR: Can't load mesh:",
         "Scene02/missing.x"},
        {"sound", [](CSaverApp& a) { return a.LoadSound("owl.ogg", a.sounds.animal[1], 1); },
         "ERROR: Can't load sound:", "owl.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag and the captured lines outlast a case. Without the reset an earlier failure
        // would satisfy the checks of a later one.
        app->fatalError = false;
        logs.lines.clear();
        EXPECT_FALSE(c.load(*app));
        EXPECT_EQ(logs.lines, (std::vector<std::string>{c.message, c.path}));
        EXPECT_TRUE(app->fatalError);
    }
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(AssetFixture, PresentButUndecodableCountsAsLoaded) {
    // Upper case still finds broken.jpg, so the lookup ignores case. Width 0 shows that no picture
    // came out of it.
    EXPECT_TRUE(app->LoadTexture("junk", "BROKEN.JPG", 200, 0));
    EXPECT_FALSE(app->fatalError);
    EXPECT_EQ(app->textures.GetWidth("junk"), 0);
}

TEST_F(AssetFixture, OneMeshPathIntoTwoSlotsGivesTwoObjects) {
    std::unique_ptr<CMeshObject> first, second;
    ASSERT_TRUE(app->LoadMesh("Scene02/boiler.x", first));
    // Differs from the stored scene02/boiler.x in slash and case, yet must reach the same entry.
    ASSERT_TRUE(app->LoadMesh("scene02\\BOILER.x", second));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    D3DVERTEX* a = nullptr;
    D3DVERTEX* b = nullptr;
    std::uint16_t* indices = nullptr;
    std::uint32_t vertexCount = 0, indexCount = 0;
    ASSERT_EQ(first->GetMeshGeometry(nullptr, &a, &vertexCount, &indices, &indexCount), S_OK);
    // The single four-cornered face becomes two triangles, hence 2 x 3 = 6 indices. Checked now
    // because the next call overwrites both counts.
    EXPECT_EQ(vertexCount, 4u);
    EXPECT_EQ(indexCount, 6u);
    ASSERT_EQ(second->GetMeshGeometry(nullptr, &b, &vertexCount, &indices, &indexCount), S_OK);
    EXPECT_NE(a, b);
}

TEST_F(AssetFixture, SoundsLoadThroughTheSoundDevice) {
    EXPECT_TRUE(app->LoadSound("wind.ogg", app->sounds.wind, 1));
    EXPECT_EQ(app->sounds.wind.VoiceCount(), 0);  // no device yet: nothing to put it in
    ASSERT_EQ(fake.sound.CreateDevice(&app->directSound), S_OK);
    EXPECT_TRUE(app->LoadSound("wind.ogg", app->sounds.wind, 1));
    EXPECT_EQ(app->sounds.wind.VoiceCount(), 1);
    EXPECT_FALSE(app->fatalError);
}

}  // namespace
