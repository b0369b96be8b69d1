// What the device-object set-up loads for each scene, on the fake platform
// with the generated asset set, and the camera it leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "assets/ResourceArchive.h"
#include "platform/fake/FakePlatform.h"
#include "scenes/Manifest.h"
#include "scenes/SaverApp.h"
#include "scenes/crypt/CryptScene.h"
#include "scenes/graveyard/GraveyardScene.h"
#include "scenes/witch/WitchHouseScene.h"
#include "support/LogCapture.h"
#include "support/SaverRun.h"

namespace {

int LoadedSounds(CSaverApp& app) {
    std::vector<CSoundBuffer*> slots = {&app.sounds.rain, &app.sounds.wind, &app.sounds.bats, &app.sounds.walker};
    for (auto& s : app.sounds.thunder) slots.push_back(&s);
    for (auto& s : app.sounds.exit) slots.push_back(&s);
    for (auto& s : app.sounds.animal) slots.push_back(&s);
    if (auto* graveyard = dynamic_cast<GraveyardScene*>(app.ChosenScene())) slots.push_back(&graveyard->apparitionSound);
    if (auto* crypt = dynamic_cast<CryptScene*>(app.ChosenScene())) {
        for (auto& s : crypt->phantomSounds) slots.push_back(&s);
        for (auto& s : crypt->bloodWindowSounds) slots.push_back(&s);
    }
    if (auto* house = dynamic_cast<WitchHouseScene*>(app.ChosenScene())) {
        slots.push_back(&house->boilerSound);
        slots.push_back(&house->witchSound);
    }
    int loaded = 0;
    for (CSoundBuffer* s : slots) loaded += s->VoiceCount() > 0 ? 1 : 0;
    return loaded;
}

// The archive file as if cut the moment the run named what it loads: what
// it gave back cannot be read again. A run that looks up anything it did
// not name loses that asset.
class CutOnceHeld : public MappedFile {
public:
    explicit CutOnceHeld(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
    const std::uint8_t* Data() const override { return bytes.data(); }
    std::size_t Size() const override { return bytes.size(); }
    void Release(std::size_t offset, std::size_t length) override {
        released.emplace_back(offset, offset + length);
        releasedBytes += length;
    }
    bool Restore(std::size_t offset, std::size_t length) override {
        for (const auto& range : released)
            if (offset < range.second && range.first < offset + length) return false;
        return true;
    }
    static std::size_t releasedBytes;

private:
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::size_t, std::size_t>> released;
};
std::size_t CutOnceHeld::releasedBytes = 0;

std::vector<std::uint8_t> ArchiveBytes() {
    std::ifstream file(HM_RESOURCE_DAT, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct ManifestCase {
    const char* name;
    int fileScene;        // the settings file's numbering
    int sound;
    Scene sceneIndex;
    std::size_t textures;  // registered, the splash included
    const char* sceneFirst;
    int sounds;
    bool boiler;
};

TEST(Manifest, EachSceneLoadsItsOwnAssetsThenTheCommonOnes) {
    const ManifestCase cases[] = {
        // Of the five creatures' pictures only the chosen one's: 7 - 4 shared.
        {"graveyard: 11 + 3 + splash, sounds 1-18", 2, 1, Scene::Graveyard, 15, "01_bg", 18, false},
        {"crypt: 15 + 3 + splash, sounds 1-16, 18-22", 1, 1, Scene::Crypt, 19, "02_bg", 21, false},
        {"witch's house: 13 + 3 + splash, sounds 1-16, 23-24, the cauldron", 3, 1, Scene::WitchHouse, 17, "03_bg", 18, true},
        {"sound off loads no sound", 2, 0, Scene::Graveyard, 15, "01_bg", 0, false},
    };
    for (const ManifestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run lets the archive go once its assets are loaded.
        CutOnceHeld::releasedBytes = 0;
        ASSERT_TRUE(CResourceArchive::Instance().OpenView(std::make_unique<CutOnceHeld>(ArchiveBytes())));
        SaverRun run("hm-manifest-test", c.fileScene, c.sound);
        CSaverApp& app = *run.app;
        FakePlatform& fake = run.fake;
        LogCapture logs;
        app.Run(1);

        EXPECT_FALSE(app.fatalError);
        EXPECT_EQ(app.sceneIndex, c.sceneIndex);
        // It named all it loaded; the other scenes' data (megabytes) went.
        for (const std::string& line : logs.lines) EXPECT_NE(line.rfind("ERROR: Can't load", 0), 0u) << line;
        EXPECT_GT(CutOnceHeld::releasedBytes, 4u << 20);
        // Textures are released with the device; the log kept their order.
        std::vector<std::string> loaded;
        for (const std::string& line : logs.lines)
            if (line.rfind("CTexManager6 : texture loaded : ", 0) == 0) loaded.push_back(line.substr(32));
        ASSERT_EQ(loaded.size(), c.textures);
        EXPECT_EQ(loaded.front(), "splash");
        EXPECT_EQ(loaded[1], c.sceneFirst);
        // The shared ones in their order, the chosen creature's picture in its place.
        std::vector<std::string> shared;
        for (const TextureEntry& entry : CommonTextures())
            if (!ExitVisitor::IsPicture(entry.key) || entry.key == std::string(ExitVisitor::Picture(app.exitSound)))
                shared.emplace_back(entry.key);
        EXPECT_EQ(std::vector<std::string>(loaded.end() - 3, loaded.end()), shared);
        EXPECT_EQ(LoadedSounds(app), c.sounds);
        const auto* house = dynamic_cast<WitchHouseScene*>(app.ChosenScene());
        EXPECT_EQ(house != nullptr && house->boilerMesh != nullptr, c.boiler);
        EXPECT_EQ(fake.sound.state.devicesOpen > 0 || !fake.log.Matching("CreateVoice").empty(), c.sound != 0);
        // The splash went to the middle of the screen, and stayed there three seconds.
        EXPECT_EQ(fake.log.Count("Blt primary"), 1);
        EXPECT_EQ(fake.log.Count("Sleep 3000"), 1);
        EXPECT_FALSE(CResourceArchive::Instance().IsOpen()) << "the archive's copy of the file outlived the loading";
        EXPECT_LT(logs.IndexOf("-- Loading Sounds"), logs.IndexOf("-- Loading Textures----------------"));
        EXPECT_EQ(logs.lines[logs.IndexOf("Surface type selected:") + 1], "X8R8G8B8");
    }
}

TEST(Camera, FieldOfViewFollowsTheAspect) {
    struct Case {
        int width, height;
        double fov;
    };
    const Case cases[] = {{800, 600, 3.141592 / 4}, {1024, 768, 3.141592 / 4}, {1280, 1024, 3.141592 / 3.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FakePlatform fake;
        CSaverApp app(fake.platform, 1);
        app.width = c.width;
        app.height = c.height;
        app.camera.eye = {0, 4, -10};
        app.camera.lookAt = {0, 3, 0};
        app.SetupCamera();
        // A left-handed perspective keeps 1 / tan(fov / 2) on the diagonal.
        EXPECT_NEAR(app.camera.projection.m[1][1], 1.0 / std::tan(c.fov / 2), 1e-4);
        EXPECT_NEAR(app.camera.projection.m[0][0], app.camera.projection.m[1][1] * c.height / c.width, 1e-4);
        EXPECT_NEAR(app.camera.projection.m[2][3], 1.0, 1e-6);
        // The camera stands upright: its x axis is +x, its y axis (0, 0.995, 0.0995).
        EXPECT_NEAR(app.camera.view.m[0][0], 1.0, 1e-6);
        EXPECT_NEAR(app.camera.view.m[1][1], 0.995, 1e-3);
        EXPECT_NEAR(app.camera.view.m[2][1], 0.0995, 1e-3);
    }
}

}  // namespace
