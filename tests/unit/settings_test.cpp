// settings.xml: the video mode, the scene rotation and its write-back, the options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenes/Settings.h"

namespace {

struct TempFile {
    TempFile() {
        static int counter = 0;
        path = (std::filesystem::temp_directory_path() /
                ("hm-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(++counter) + ".xml"))
                   .string();
    }
    ~TempFile() { std::filesystem::remove(path); }
    void Write(const std::string& text) const { std::ofstream(path) << text; }
    std::string Read() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

std::string File(const std::string& scene, const std::string& video = "") {
    return "<?xml version=\"1.0\" ?>\n<duskmoore>" + video + "<scene>" + scene + "</scene></duskmoore>\n";
}

struct SceneCase {
    const char* name;
    std::string scene;
    std::int32_t sceneIndex;      // in the program's numbering
    const char* lastAfter;        // the "last" attribute written back, null: not present
};

TEST(Settings, SceneChoiceAndRotation) {
    const SceneCase cases[] = {
        {"rotation from last 3 wraps to the crypt", "<index value=\"0\" last=\"3\"/>", 2, "1"},
        {"rotation from last 0", "<index value=\"0\" last=\"0\"/>", 2, "1"},
        {"rotation without last", "<index value=\"0\"/>", 2, "1"},
        {"rotation from last 1 shows the graveyard", "<index value=\"0\" last=\"1\"/>", 1, "2"},
        {"rotation from last 2 shows the witch's house", "<index value=\"0\" last=\"2\"/>", 3, "3"},
        {"rotation from last 7 is out of range", "<index value=\"0\" last=\"7\"/>", 2, "1"},
        {"rotation from a non-numeric last", "<index value=\"0\" last=\"x\"/>", 2, "1"},
        {"rotation from a huge last", "<index value=\"0\" last=\"2147483647\"/>", 2, "1"},
        {"fixed graveyard leaves last alone", "<index value=\"2\" last=\"3\"/>", 1, "3"},
        {"fixed crypt", "<index value=\"1\"/>", 2, nullptr},
        {"index 5 is kept as it is", "<index value=\"5\"/>", 5, nullptr},
        {"non-numeric index keeps the default", "<index value=\"abc\"/>", 3, nullptr},
        {"no index at all", "", 3, nullptr},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file;
        file.Write(File(c.scene));
        SaverSettings settings;
        ReadSettingsFile(file.path, settings);
        EXPECT_EQ(settings.sceneIndex, c.sceneIndex);
        const std::string written = file.Read();
        if (c.lastAfter != nullptr) {
            EXPECT_NE(written.find(std::string("last=\"") + c.lastAfter + "\""), std::string::npos) << written;
        } else {
            EXPECT_EQ(written.find("last="), std::string::npos) << written;
        }
        // The file is rewritten whole, with the root still in place.
        EXPECT_NE(written.find("<duskmoore>"), std::string::npos);
    }
}

TEST(Settings, RotationAdvancesFromRunToRun) {
    TempFile file;
    file.Write(File("<index value=\"0\" last=\"0\"/><extra keep=\"yes\"/>"));
    std::vector<std::int32_t> shown;
    for (int run = 0; run < 4; ++run) {
        SaverSettings settings;
        ReadSettingsFile(file.path, settings);
        shown.push_back(settings.sceneIndex);
    }
    // File numbers 1, 2, 3, 1: crypt, graveyard, witch's house, crypt.
    EXPECT_EQ(shown, (std::vector<std::int32_t>{2, 1, 3, 2}));
    EXPECT_NE(file.Read().find("<extra keep=\"yes\""), std::string::npos);
}

struct ValueCase {
    const char* name;
    std::string video;
    std::string options;
    SaverSettings expected;
};

TEST(Settings, VideoModeAndOptions) {
    const std::string modes =
        "<mode width=\"640\" height=\"480\" colordepth=\"16\"/><mode width=\"1024\" height=\"768\" colordepth=\"32\"/>"
        "<mode width=\"1280\" height=\"1024\" colordepth=\"32\"/>";
    const ValueCase cases[] = {
        {"second of three modes", "<videomode value=\"1\">" + modes + "</videomode>", "",
         {1024, 768, 32, 3, 0, 0, 0, 0}},
        {"index past the last mode keeps the defaults", "<videomode value=\"3\">" + modes + "</videomode>", "",
         {800, 600, 32, 3, 0, 0, 0, 0}},
        {"negative index keeps the defaults", "<videomode value=\"-1\">" + modes + "</videomode>", "",
         {800, 600, 32, 3, 0, 0, 0, 0}},
        {"no value keeps the defaults", "<videomode>" + modes + "</videomode>", "", {800, 600, 32, 3, 0, 0, 0, 0}},
        {"a mode missing an attribute keeps that one", "<videomode value=\"0\"><mode width=\"1024\"/></videomode>", "",
         {1024, 600, 32, 3, 0, 0, 0, 0}},
        {"options, with trailing letters and blanks", "",
         "<clouds value=\"1\"/><sound value=\" 1\"/><rain value=\"-2\"/><bats value=\"12abc\"/>",
         {800, 600, 32, 3, 1, 1, -2, 12}},
        {"non-numeric options keep 0", "", "<clouds value=\"yes\"/><bats value=\"\"/>", {800, 600, 32, 3, 0, 0, 0, 0}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file;
        file.Write(File(c.options, c.video));
        SaverSettings s;
        ReadSettingsFile(file.path, s);
        const SaverSettings& e = c.expected;
        EXPECT_EQ(s.width, e.width);
        EXPECT_EQ(s.height, e.height);
        EXPECT_EQ(s.colorDepth, e.colorDepth);
        EXPECT_EQ(s.sceneIndex, e.sceneIndex);
        EXPECT_EQ(s.optClouds, e.optClouds);
        EXPECT_EQ(s.optSound, e.optSound);
        EXPECT_EQ(s.optRain, e.optRain);
        EXPECT_EQ(s.optBats, e.optBats);
    }
}

TEST(Settings, BrokenOrMissingFilesKeepDefaultsAndAreNeverWritten) {
    for (const char* text : {"", "<duskmoore><scene><index value=\"0\" last=\"1\"/></scene>", "not xml at all <"}) {
        SCOPED_TRACE(text);
        TempFile file;
        file.Write(text);
        SaverSettings settings;
        ReadSettingsFile(file.path, settings);
        EXPECT_EQ(settings.sceneIndex, 3);
        EXPECT_EQ(settings.width, 800);
        EXPECT_EQ(file.Read(), text);
        EXPECT_FALSE(std::filesystem::exists(file.path + ".new"));
    }
    TempFile missing;
    SaverSettings settings;
    ReadSettingsFile(missing.path, settings);
    EXPECT_EQ(settings.sceneIndex, 3);
    EXPECT_FALSE(std::filesystem::exists(missing.path));
}

}  // namespace
