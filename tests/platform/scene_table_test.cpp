// The scenes' table is the one place that knows the scenes: a scene of the
// test's own, one row and one small module, runs through the options, the
// settings and their rotation, the driver's loading and its frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "assets/ArchiveWriter.h"
#include "assets/ResourceArchive.h"
#include "platform/fake/MemoryFile.h"
#include "platform/sdl/PosixFile.h"
#include "scenes/Manifest.h"
#include "scenes/SaverApp.h"
#include "scenes/SceneTable.h"
#include "scenes/Settings.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"
#include "shell/Options.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/SaverRun.h"

namespace {

constexpr Scene kMoor = static_cast<Scene>(4);

// A moor under a moon: a background and one layer, a set piece at a layout
// place of its own.
class MoorScene : public SceneModule {
public:
    const std::vector<TextureEntry>& Textures() const override {
        static const std::vector<TextureEntry> textures = {
            {"04_bg", "Scene04/bg.jpg", true, 2},
            {"04_moon", "Scene04/moon.dds", false, 0},
        };
        return textures;
    }
    std::vector<SoundEntry> Sounds(SceneSounds&) override { return {}; }
    const char* BackgroundKey() const override { return "04_bg"; }
    void Frame(SceneContext& c, BatBlock&) override {
        if (++frames == 3 && afterThreeFrames) afterThreeFrames();
        c.device.SetTexture(0, c.Picture("04_moon"));
        const CanvasMap& m = c.canvas;
        DrawScreenQuad(c.device, layers::kTex1, ScreenQuad::FromRect(m.X(448), m.Y(100), m.X(576), m.Y(228)));
    }
    static int frames;
    static std::function<void()> afterThreeFrames;
};
int MoorScene::frames = 0;
std::function<void()> MoorScene::afterThreeFrames;

const SceneRow kMoorRow{kMoor, 4, "moor", "moor", "_Moor", "Scene04", "04_",
                        [] { return std::unique_ptr<SceneModule>(new MoorScene); }};

std::vector<std::uint8_t> Entry(const char* path) {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    EXPECT_TRUE(CResourceArchive::Instance().FindEntry(path, &bytes, &size)) << path;
    return bytes != nullptr ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

// The generated archive's shared assets and the moor's two pictures.
std::vector<std::uint8_t> MoorArchive() {
    EXPECT_TRUE(CResourceArchive::Instance().OpenView(MapFileReadOnly(HM_RESOURCE_DAT)));
    ArchiveWriter writer;
    writer.AddFile("splash.jpg", Entry("splash.jpg"));
    for (const char* path : kBatFramePaths) writer.AddFile(path, Entry(path));
    for (const TextureEntry& entry : CommonTextures()) writer.AddFile(entry.path, Entry(entry.path));
    CResourceArchive::Instance().Close();
    writer.AddFile("Scene04/bg.jpg", fixtures::JpegOf(64, 48, std::vector<std::uint8_t>(64 * 48 * 3, 0x30)));
    writer.AddFile("Scene04/moon.dds", fixtures::ArgbDds(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
    return writer.Build();
}

TEST(SceneTable, TheRowsNumberTheFileWithoutGapsAndNameEverySceneOnce) {
    std::set<std::string> options, folders, prefixes;
    std::int32_t number = 0;
    for (const SceneRow& row : SceneRows()) {
        SCOPED_TRACE(row.option);
        EXPECT_EQ(row.fileNumber, ++number);
        EXPECT_EQ(FindScene(row.id), &row);
        EXPECT_TRUE(options.insert(row.option).second);
        EXPECT_TRUE(folders.insert(row.folder).second);
        EXPECT_TRUE(prefixes.insert(row.keyPrefix).second);
        // The scene's own pictures carry its prefix, and its background is
        // in its own folder.
        const std::unique_ptr<SceneModule> scene = row.make();
        for (const TextureEntry& entry : scene->Textures())
            EXPECT_EQ(std::string(entry.key).rfind(row.keyPrefix, 0), 0u) << entry.key;
        EXPECT_EQ(scene->Textures().front().key, std::string(row.keyPrefix) + "bg");
        EXPECT_EQ(scene->Textures().front().path, std::string(row.folder) + "/bg.jpg");
        EXPECT_EQ(scene->BackgroundKey(), std::string(row.keyPrefix) + "bg");
    }
    EXPECT_EQ(LastFileNumber(), number);
    EXPECT_EQ(FindScene(Scene::Unchosen), nullptr);
    EXPECT_EQ(SceneFromFileNumber(0), Scene::Unchosen);
    EXPECT_EQ(SceneFromFileNumber(number + 1), Scene::Unchosen);
}

TEST(SceneTable, OneRowBringsASceneToTheOptionsAndTheSettings) {
    const ScopedSceneRow moor(kMoorRow);
    EXPECT_EQ(SceneOptionList(), "crypt, graveyard, witch-house or moor");
    EXPECT_NE(UsageText().find("rotate, crypt, graveyard, witch-house or moor"), std::string::npos);
    EXPECT_NE(SceneListText().find("moor\tScene04\tmoor\n"), std::string::npos);

    const LaunchOptions options = ParseLaunchOptions({"--scene", "moor"});
    EXPECT_EQ(options.error, "");
    EXPECT_EQ(options.overrides.sceneFileNumber, 4);

    struct Case {
        const char* name;
        const char* index;
        Scene shown;
        const char* lastWritten;
    };
    const Case cases[] = {
        {"its number", "value=\"4\"", kMoor, nullptr},
        {"in turn after the witch's house", "value=\"0\" last=\"3\"", kMoor, "last=\"4\""},
        {"in turn after it: the first again", "value=\"0\" last=\"4\"", Scene::Crypt, "last=\"1\""},
        {"a number past it keeps the default", "value=\"5\"", kDefaultScene, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaverSettings settings;
        const SettingsText read = ReadSettingsText(
            std::string("<duskmoore><scene><index ") + c.index + "/></scene></duskmoore>", SettingsOverrides(),
            settings);
        EXPECT_TRUE(read.read);
        EXPECT_EQ(settings.sceneIndex, c.shown);
        if (c.lastWritten != nullptr) EXPECT_NE(read.rewrite.find(c.lastWritten), std::string::npos) << read.rewrite;
    }
    EXPECT_EQ(NextInTurn(3), 4);
    EXPECT_EQ(NextInTurn(4), 1);
}

TEST(SceneTable, TheDriverLoadsAndDrawsASceneOfOneRow) {
    const ScopedSceneRow moor(kMoorRow);
    const std::vector<std::uint8_t> archive = MoorArchive();
    ASSERT_TRUE(CResourceArchive::Instance().OpenView(std::make_unique<MemoryFile>(archive)));
    MoorScene::frames = 0;
    SaverRun run("hm-scene-table-test", 4);
    FakePlatform& fake = run.fake;
    // The window is the active one until the moor has drawn three frames.
    fake.windows.onIdle = [&fake, &run] {
        fake.windows.activeWindow = run.app->window;
        fake.windows.Post(WM_ACTIVATEAPP, 1);
    };
    bool splashGone = false;
    MoorScene::afterThreeFrames = [&fake, &run, &splashGone] {
        // Shown once, the splash is not kept beside the scene's pictures.
        splashGone = run.app->textures.GetSurface("splash") == nullptr && run.app->textures.GetSurface("04_bg") != nullptr;
        fake.windows.Post(WM_CLOSE);
    };
    LogCapture logs;
    run.Run();
    MoorScene::afterThreeFrames = nullptr;
    EXPECT_TRUE(splashGone);

    CSaverApp& app = *run.app;
    EXPECT_FALSE(app.fatalError);
    EXPECT_EQ(app.sceneIndex, kMoor);
    ASSERT_NE(dynamic_cast<MoorScene*>(app.ChosenScene()), nullptr);
    // Its pictures after the splash and before the shared ones.
    std::vector<std::string> loaded;
    for (const std::string& line : logs.lines)
        if (line.rfind("CTexManager6 : texture loaded : ", 0) == 0) loaded.push_back(line.substr(32));
    ASSERT_GE(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], "splash");
    EXPECT_EQ(loaded[1], "04_bg");
    EXPECT_EQ(loaded[2], "04_moon");
    EXPECT_EQ(loaded.size(), 3 + CommonTextures().size() - 4);  // one creature's picture of five
    // Its frames ran, its background was blitted under them and its layer
    // stands where the layout puts it at the default 800 x 600.
    EXPECT_EQ(MoorScene::frames, 3);
    EXPECT_EQ(fake.log.Count("Blt back"), MoorScene::frames);
    const auto moon = std::find_if(fake.display.state.draws.begin(), fake.display.state.draws.end(),
                                   [](const FakeDraw& d) { return d.fvf == layers::kTex1; });
    ASSERT_NE(moon, fake.display.state.draws.end());
    EXPECT_FLOAT_EQ(moon->positions[0][0], 350.0f);
    EXPECT_FLOAT_EQ(moon->positions[0][1], 178.125f);
    EXPECT_FLOAT_EQ(moon->positions[3][0], 450.0f);
    EXPECT_FLOAT_EQ(moon->positions[3][1], 78.125f);
}

}  // namespace
