// The settings editor's model: what it reads from a settings file, what it
// writes back, and the files around it, on the real file system in a
// temporary folder (no display needed).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ModeList.h"
#include "SettingsModel.h"
#include "platform/sdl/PosixSystem.h"
#include "scenes/Settings.h"

namespace {

// The file's numbers of the scenes, as their table gives them.
const std::int32_t kSceneCrypt = FileNumberOf(Scene::Crypt);
const std::int32_t kSceneGraveyard = FileNumberOf(Scene::Graveyard);
const std::int32_t kSceneWitchHouse = FileNumberOf(Scene::WitchHouse);

// The sample installed file that the reading test, the clamping test and the sessions share, so a
// changed value here has to be changed in their expectations too. The mode value 0 picks
// 1024x768x32, which leaves 800x600x16 as a listed but unchosen entry for a save to find.
const char* const kDefaultsXml = R"(<?xml version="1.0" ?>
<duskmoore>
    <videomode value="0">
        <mode width="1024" height="768" colordepth="32" />
        <mode width="800" height="600" colordepth="16" />
    </videomode>
    <scene>
        <index value="0" last="2" />
        <clouds value="1" />
        <sound value="0" />
        <rain value="1" />
        <bats value="12" />
    </scene>
</duskmoore>
)";

EditorChoices Choices(std::int32_t scene, VideoMode mode, bool clouds, bool rain, bool sound, std::int32_t bats,
                      std::int32_t fps = 60, bool fill = true) {
    EditorChoices c;
    c.scene = scene;
    c.mode = mode;
    c.clouds = clouds;
    c.rain = rain;
    c.sound = sound;
    c.bats = bats;
    c.fps = fps;
    c.fill = fill;
    return c;
}

std::string Describe(const EditorChoices& c) {
    std::ostringstream out;
    out << "scene " << c.scene << " mode " << c.mode.width << "x" << c.mode.height << "x" << c.mode.colorDepth
        << " clouds " << c.clouds << " rain " << c.rain << " sound " << c.sound << " bats " << c.bats
        << " fps " << c.fps << " fill " << c.fill;
    return out.str();
}

// What the screensaver itself makes of a text, in the file's scene numbering
// for a fixed scene.
SaverSettings AsTheSaverReadsIt(const std::string& text) {
    // Empty overrides leave the text as the source of the choices. Whether the text could be
    // parsed isn't reported from here, so the round-trip test asserts that with ReadChoices before
    // it calls this.
    SaverSettings settings;
    ReadSettingsText(text, SettingsOverrides(), settings);
    return settings;
}

// Differs from the sample file in scene, mode, clouds, rain and bats, so a value that fell back
// can be told from one that was read.
const EditorChoices kFallback = Choices(kSceneWitchHouse, {800, 600, 32}, false, false, false, 0);

TEST(EditorRead, ValuesAsTheScreensaverReadsThem) {
    struct Case {
        const char* name;
        std::string text;
        bool read;
        EditorChoices expected;
        std::int32_t last;
    };
    const Case cases[] = {
        {"the installed defaults", kDefaultsXml, true, Choices(kSceneRotate, {1024, 768, 32}, true, true, false, 12), 2},
        {"a fixed scene, the second mode",
         "<duskmoore><videomode value='1'><mode width='640' height='480' colordepth='32'/>"
         "<mode width='1280' height='1024' colordepth='16'/></videomode>"
         "<scene><index value='2'/><sound value='1'/><bats value='40'/></scene></duskmoore>",
         true, Choices(kSceneGraveyard, {1280, 1024, 16}, false, false, true, 40), 0},
        {"a depth of 24 is drawn as 32",
         "<duskmoore><videomode value='0'><mode width='1600' height='1200' colordepth='24'/></videomode></duskmoore>",
         true, Choices(kSceneWitchHouse, {1600, 1200, 32}, false, false, false, 0), 0},
        {"a depth the screensaver refuses keeps the fallback's mode",
         "<duskmoore><videomode value='0'><mode width='1600' height='1200' colordepth='8'/></videomode></duskmoore>",
         true, kFallback, 0},
        {"a mode index past the list keeps the fallback's mode",
         "<duskmoore><videomode value='5'><mode width='640' height='480' colordepth='32'/></videomode></duskmoore>",
         true, kFallback, 0},
        {"a scene number past 3 keeps the fallback's, an odd last is none",
         "<duskmoore><scene><index value='9' last='7'/></scene></duskmoore>", true, kFallback, 0},
        {"bats past 100 are 100, a switch of 5 is on",
         "<duskmoore><scene><bats value='99999999999'/><clouds value='5'/></scene></duskmoore>", true,
         Choices(kSceneWitchHouse, {800, 600, 32}, true, false, false, 100), 0},
        {"a frame-rate cap", "<duskmoore><scene><fps value='24'/></scene></duskmoore>", true,
         Choices(kSceneWitchHouse, {800, 600, 32}, false, false, false, 0, 24), 0},
        {"past 1000 frames a second is 1000",
         "<duskmoore><scene><fps value='5000'/></scene></duskmoore>", true,
         Choices(kSceneWitchHouse, {800, 600, 32}, false, false, false, 0, 1000), 0},
        {"0 is no cap", "<duskmoore><scene><fps value='0'/></scene></duskmoore>", true,
         Choices(kSceneWitchHouse, {800, 600, 32}, false, false, false, 0, 0), 0},
        {"a negative cap keeps the fallback's", "<duskmoore><scene><fps value='-5'/></scene></duskmoore>", true,
         kFallback, 0},
        {"the mode's own shape", "<duskmoore><scene><fill value='0'/></scene></duskmoore>", true,
         Choices(kSceneWitchHouse, {800, 600, 32}, false, false, false, 0, 60, false), 0},
        {"another root holds nothing", "<settings><scene><bats value='3'/></scene></settings>", true, kFallback, 0},
        {"unclosed element", "<duskmoore><scene><bats value='3'/></duskmoore>", false, kFallback, 0},
        {"not XML", "this is not a settings file", false, kFallback, 0},
        {"empty", "", false, kFallback, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsRead read = ReadChoices(c.text, kFallback);
        EXPECT_EQ(read.read, c.read);
        EXPECT_EQ(read.problem.empty(), c.read);
        EXPECT_EQ(Describe(read.choices), Describe(c.expected));
        EXPECT_EQ(read.last, c.last);
    }
}

TEST(EditorWrite, RoundTripKeepsWhatTheEditorDoesNotKnow) {
    const std::string base = "\xEF\xBB\xBF<?xml version=\"1.0\" ?>\r\n"
                             "<!-- the user's note -->\r\n"
                             "<duskmoore theme=\"dark\">\r\n"
                             "  <videomode value=\"0\" refresh=\"60\">\r\n"
                             "    <mode width=\"1024\" height=\"768\" colordepth=\"24\" label=\"mine\"/>\r\n"
                             "    <!-- after the modes -->\r\n"
                             "  </videomode>\r\n"
                             "  <scene>\r\n"
                             "    <index value=\"0\" last=\"3\" />\r\n"
                             "    <clouds value=\"1\" speed=\"slow\"/>\r\n"
                             "    <fog value=\"1\"/>\r\n"
                             "  </scene>\r\n"
                             "  <extra><child a=\"b\">text &amp; more</child></extra>\r\n"
                             "</duskmoore>\r\n";
    struct Case {
        const char* name;
        EditorChoices choices;
        std::int32_t modeIndex;   // the value the video mode element ends with
        std::int32_t modeCount;   // mode elements afterwards
        const char* modeDepth;    // the first mode's colordepth as written
    };
    const Case cases[] = {
        {"the same mode keeps its element and its 24", Choices(kSceneCrypt, {1024, 768, 32}, false, true, true, 7), 0,
         1, "24"},
        {"a new mode is appended and chosen, no frame-rate cap",
         Choices(kSceneRotate, {1920, 1080, 16}, true, false, false, 100, 0), 1, 2, "24"},
        {"the mode's own shape", Choices(kSceneCrypt, {1024, 768, 32}, false, true, true, 7, 60, false), 0, 1, "24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        const std::string written = WriteChoices(base, c.choices, kFallback, &problem);
        ASSERT_FALSE(written.empty()) << problem;
        EXPECT_EQ(written.compare(0, 3, "\xEF\xBB\xBF"), 0) << "the byte-order mark stays";

        const SettingsRead back = ReadChoices(written, kFallback);
        ASSERT_TRUE(back.read) << back.problem;
        EXPECT_EQ(Describe(back.choices), Describe(c.choices));
        EXPECT_EQ(back.last, 3) << "the turn is the screensaver's, not the editor's";

        TiXmlDocument document;
        document.Parse(written.c_str() + 3);
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        TiXmlHandle root = TiXmlHandle(&document).FirstChildElement("duskmoore");
        ASSERT_NE(root.ToElement(), nullptr);
        EXPECT_STREQ(root.ToElement()->Attribute("theme"), "dark");
        TiXmlElement* videoMode = root.FirstChildElement("videomode").ToElement();
        EXPECT_STREQ(videoMode->Attribute("refresh"), "60");
        int value = -1, count = 0;
        videoMode->QueryIntAttribute("value", &value);
        EXPECT_EQ(value, c.modeIndex);
        for (TiXmlElement* m = videoMode->FirstChildElement("mode"); m; m = m->NextSiblingElement("mode")) ++count;
        EXPECT_EQ(count, c.modeCount);
        EXPECT_STREQ(videoMode->FirstChildElement("mode")->Attribute("colordepth"), c.modeDepth);
        EXPECT_STREQ(videoMode->FirstChildElement("mode")->Attribute("label"), "mine");
        EXPECT_STREQ(root.FirstChildElement("scene").FirstChildElement("clouds").ToElement()->Attribute("speed"),
                     "slow");
        EXPECT_NE(root.FirstChildElement("scene").FirstChildElement("fog").ToElement(), nullptr);
        EXPECT_STREQ(root.FirstChildElement("extra").FirstChildElement("child").ToElement()->GetText(), "text & more");
        EXPECT_NE(written.find("<!-- the user's note -->"), std::string::npos);
        EXPECT_NE(written.find("<!-- after the modes -->"), std::string::npos);
        // And the screensaver reads exactly what was chosen (its own numbering swaps 1 and 2).
        const SaverSettings saver = AsTheSaverReadsIt(written);
        EXPECT_EQ(saver.width, c.choices.mode.width);
        EXPECT_EQ(saver.optBats, c.choices.bats);
        EXPECT_EQ(saver.optFps, c.choices.fps);
        EXPECT_EQ(saver.optFill, c.choices.fill ? 1 : 0);
        EXPECT_EQ(saver.optRain, c.choices.rain ? 1 : 0);
    }
}

TEST(EditorWrite, OutOfRangeValuesAreClampedOnSave) {
    struct Case {
        const char* name;
        EditorChoices asked;
        EditorChoices written;
    };
    const Case cases[] = {
        {"bats above 100", Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 250),
         Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 100)},
        {"negative bats", Choices(kSceneCrypt, {800, 600, 32}, false, false, false, -4),
         Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 0)},
        {"a frame-rate cap above 1000", Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 5, 4000),
         Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 5, 1000)},
        {"a negative frame-rate cap", Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 5, -30),
         Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 5, 0)},
        {"a scene number past 3", Choices(12, {800, 600, 32}, true, false, false, 5),
         Choices(kFallback.scene, {800, 600, 32}, true, false, false, 5)},
        {"a negative scene number", Choices(-1, {800, 600, 32}, false, false, false, 5),
         Choices(kFallback.scene, {800, 600, 32}, false, false, false, 5)},
        {"a size past 16384 and below 1", Choices(kSceneCrypt, {40000, 0, 16}, false, false, false, 5),
         Choices(kSceneCrypt, {16384, 1, 16}, false, false, false, 5)},
        {"depth 24 is written as 32", Choices(kSceneCrypt, {1024, 768, 24}, false, false, false, 5),
         Choices(kSceneCrypt, {1024, 768, 32}, false, false, false, 5)},
        {"depth 8 takes the fallback's mode", Choices(kSceneCrypt, {1024, 768, 8}, false, false, false, 5),
         Choices(kSceneCrypt, kFallback.mode, false, false, false, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& base : {std::string(kDefaultsXml), std::string()}) {
            SCOPED_TRACE(base.empty() ? "new file" : "installed defaults");
            std::string problem;
            const std::string written = WriteChoices(base, c.asked, kFallback, &problem);
            ASSERT_FALSE(written.empty()) << problem;
            const SettingsRead back = ReadChoices(written, kFallback);
            ASSERT_TRUE(back.read) << back.problem;
            EXPECT_EQ(Describe(back.choices), Describe(c.written));
        }
    }
}

TEST(EditorModes, OfferedAtBothDepthsWithTheDesktopMarked) {
    // Each size passed in comes with one depth or, for 1366x768, with none, yet the loop below
    // expects all of them at both 32 and 16 bits. 640x480 isn't passed at all, so it has to come
    // from ModeChoices itself.
    const std::vector<ModeEntry> modes = ModeChoices({{1280, 1024, 16}, {333, 222, 32}}, {1111, 777, 16}, 1366, 768);
    // Returns a pointer into modes, or null when the mode isn't offered. The cast gives both
    // return statements the same type, which the lambda needs to deduce its result.
    const auto find = [&](VideoMode m) {
        for (const ModeEntry& e : modes)
            if (e.mode == m) return &e;
        return static_cast<const ModeEntry*>(nullptr);
    };
    // The depth of 0 is a filler; the inner loop supplies the depths that are looked up.
    for (VideoMode size : {VideoMode{640, 480, 0}, VideoMode{1366, 768, 0}, VideoMode{333, 222, 0},
                           VideoMode{1111, 777, 0}, VideoMode{1280, 1024, 0}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        for (std::int32_t depth : {32, 16}) {
            const ModeEntry* entry = find({size.width, size.height, depth});
            ASSERT_NE(entry, nullptr) << depth << " bits";
            EXPECT_EQ(entry->desktop, size.width == 1366 && size.height == 768);
        }
    }
    // Width and height rise and, at equal size, 32 bits comes before 16. The comparisons are
    // strict, so a repeated mode fails too, and comparing neighbours is enough to prove the order
    // of the whole list.
    for (std::size_t i = 1; i < modes.size(); ++i) {
        const VideoMode& a = modes[i - 1].mode;
        const VideoMode& b = modes[i].mode;
        EXPECT_TRUE(a.width < b.width || (a.width == b.width && a.height < b.height) ||
                    (a.width == b.width && a.height == b.height && a.colorDepth > b.colorDepth))
            << "in order and once each at " << i;
    }
    // Both lookups can be dereferenced because the loop above has already asserted that these
    // sizes exist at both depths.
    EXPECT_EQ(ModeLabel(*find({1366, 768, 16})), "1366 \u00d7 768, 16 bits \u2014 this desktop");
    EXPECT_EQ(ModeLabel(*find({640, 480, 32})), "640 \u00d7 480, 32 bits");
}

TEST(EditorModes, EachModeSaysWhatItDrawsOnThisDesktop) {
    struct Case {
        const char* name;
        VideoMode mode;
        int desktopWidth, desktopHeight;
        bool fill;
        const char* label;
        float aspect;
    };
    const Case cases[] = {
        {"4:3 on 16:9, filling", {1024, 768, 32}, 1920, 1080, true,
         "1024 \u00d7 768, 32 bits \u2014 drawn 1365 \u00d7 768 on this desktop", 1365.0f / 768},
        {"4:3 on 16:9 with bars", {1024, 768, 32}, 1920, 1080, false, "1024 \u00d7 768, 32 bits", 1024.0f / 768},
        {"the desktop's own shape", {1280, 720, 16}, 1920, 1080, true, "1280 \u00d7 720, 16 bits", 1280.0f / 720},
        {"32:9 stops at the widest painted", {800, 600, 32}, 3840, 1080, true,
         "800 \u00d7 600, 32 bits \u2014 drawn 1440 \u00d7 600 on this desktop", 1440.0f / 600},
        {"an unknown desktop", {800, 600, 32}, 0, 0, true, "800 \u00d7 600, 32 bits", 800.0f / 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeEntry entry;
        entry.mode = c.mode;
        EXPECT_EQ(ModeLabel(entry, c.desktopWidth, c.desktopHeight, c.fill), c.label);
        EXPECT_FLOAT_EQ(PictureAspect(c.mode, c.desktopWidth, c.desktopHeight, c.fill), c.aspect);
    }
}

TEST(EditorPreview, ArgumentsShowTheChoicesWithoutMovingTheTurn) {
    struct Case {
        const char* name;
        EditorChoices choices;
        std::int32_t last;
        std::uint64_t window;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a fixed scene in a pane", Choices(kSceneGraveyard, {1024, 768, 16}, true, false, true, 30), 1, 0x2a00003,
         {"--window-id", "0x2a00003", "--scene", "graveyard", "--clouds", "--no-rain", "--sound", "--fill", "--bats", "30",
          "--fps", "60", "--mode", "1024x768x16"}},
        {"in turn after the crypt, full screen", Choices(kSceneRotate, {800, 600, 32}, false, true, false, 0), 1, 0,
         {"--scene", "graveyard", "--no-clouds", "--rain", "--no-sound", "--fill", "--bats", "0", "--fps", "60", "--mode",
          "800x600x32"}},
        {"in turn after the witch's house comes the crypt", Choices(kSceneRotate, {800, 600, 32}, false, false, false, 3),
         3, 0,
         {"--scene", "crypt", "--no-clouds", "--no-rain", "--no-sound", "--fill", "--bats", "3", "--fps", "60", "--mode",
          "800x600x32"}},
        {"in turn with none shown yet", Choices(kSceneRotate, {800, 600, 32}, false, false, false, 3), 0, 0,
         {"--scene", "crypt", "--no-clouds", "--no-rain", "--no-sound", "--fill", "--bats", "3", "--fps", "60", "--mode",
          "800x600x32"}},
        {"a frame-rate cap of 15", Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 3, 15), 0, 0,
         {"--scene", "crypt", "--no-clouds", "--no-rain", "--no-sound", "--fill", "--bats", "3", "--fps", "15", "--mode",
          "800x600x32"}},
        {"the mode's own shape, with bars", Choices(kSceneCrypt, {800, 600, 32}, false, false, false, 3, 60, false), 0,
         0,
         {"--scene", "crypt", "--no-clouds", "--no-rain", "--no-sound", "--no-fill", "--bats", "3", "--fps", "60",
          "--mode", "800x600x32"}},
        {"out-of-range bats are clamped", Choices(kSceneWitchHouse, {800, 600, 32}, false, false, false, 400), 0, 0,
         {"--scene", "witch-house", "--no-clouds", "--no-rain", "--no-sound", "--fill", "--bats", "100", "--fps", "60",
          "--mode", "800x600x32"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PreviewArguments(c.choices, c.last, c.window), c.expected);
    }
}

// A session on real files in a temporary folder.
class EditorSession : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/hm-editor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Neither config nor hollowmere exists yet, so a first save has to create both folders on
        // the way to the file.
        user = folder + "/config/hollowmere/settings.xml";
        installed = folder + "/settings.xml";
        Write(installed, kDefaultsXml);
    }
    // The std:: is needed: inside this class, plain system names the PosixSystem member.
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // Creates the parent folders first, since an ofstream won't, and replaces a file already
    // there. Binary mode keeps the bytes exact for the later comparison with the .bak. The path
    // stands between single quotes in a shell command, so it must not contain one.
    static void Write(const std::string& path, const std::string& text) {
        std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, without a failure of its own.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    std::string folder, user, installed;
    PosixSystem system{0, nullptr, "/nonexistent"};
};

// Follows a first run: the session opens on the installed file, the save goes to the user's path,
// and a second OpenSession must then prefer the new file. The turn of 2 in that file can only come
// from the installed text, as EditorChoices has no field for it.
TEST_F(EditorSession, MissingUserFileOpensTheInstalledDefaultsAndSaveMakesIt) {
    const SettingsSession session = OpenSession(user, installed);
    EXPECT_EQ(session.source, SettingsSession::Source::System);
    EXPECT_TRUE(session.warning.empty()) << session.warning;
    EXPECT_FALSE(session.userUnreadable);
    EXPECT_EQ(Describe(session.opened.choices), Describe(session.defaults));
    EXPECT_EQ(Describe(session.defaults), Describe(Choices(kSceneRotate, {1024, 768, 32}, true, true, false, 12)));

    // 800x600x16 is the second entry of the installed list, so the save should select it there.
    const EditorChoices chosen = Choices(kSceneCrypt, {800, 600, 16}, false, true, false, 9);
    std::string error;
    ASSERT_TRUE(SaveSession(system, session, chosen, &error)) << error;
    EXPECT_EQ(Describe(ReadChoices(Read(user), kFallback).choices), Describe(chosen));
    EXPECT_EQ(Read(installed), kDefaultsXml) << "the installed defaults are never written";
    EXPECT_FALSE(Exists(user + ".bak"));
    EXPECT_NE(Read(user).find("<mode width=\"800\" height=\"600\" colordepth=\"16\""), std::string::npos)
        << "the installed list's own 800x600x16 is chosen, not a new one:\n" << Read(user);

    const SettingsSession again = OpenSession(user, installed);
    EXPECT_EQ(again.source, SettingsSession::Source::User);
    EXPECT_EQ(Describe(again.opened.choices), Describe(chosen));
    EXPECT_EQ(again.opened.last, 2) << "the turn came along from the installed file";
}

// With neither file present the session has an empty base, so this save builds a whole document,
// which must read back as the choices the dialog opened with.
TEST_F(EditorSession, NoFilesAtAllOpenTheBuiltInDefaults) {
    const SettingsSession session = OpenSession(user, folder + "/nothing.xml");
    EXPECT_EQ(session.source, SettingsSession::Source::BuiltIn);
    EXPECT_TRUE(session.warning.empty());
    EXPECT_EQ(Describe(session.opened.choices), Describe(Clamped(EditorChoices(), EditorChoices())));
    std::string error;
    ASSERT_TRUE(SaveSession(system, session, session.opened.choices, &error)) << error;
    const SettingsRead back = ReadChoices(Read(user), kFallback);
    ASSERT_TRUE(back.read) << Read(user);
    EXPECT_EQ(Describe(back.choices), Describe(session.opened.choices));
}

TEST_F(EditorSession, UnreadableUserFileWarnsAndIsKeptAsBak) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first two files are small enough to be read whole and fail in parsing. The third is
    // well-formed, but its tags add 23 bytes to a filling that already equals the limit, so it is
    // refused for its size and its bytes can't be kept whole in the session.
    const Case cases[] = {
        {"unclosed element", "<duskmoore><scene><bats value=\"3\"/>\n"},
        {"nested past the limit", [] {
             std::string deep;
             for (int i = 0; i < 100; ++i) deep += "<a>";
             return deep;
         }()},
        {"larger than any settings file", "<duskmoore>" + std::string(kMaxSettingsBytes, ' ') + "</duskmoore>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(user, c.bytes);
        // Removes the .bak of the previous row, so that the comparison below sees what this row's
        // save left behind.
        std::remove((user + ".bak").c_str());
        const SettingsSession session = OpenSession(user, installed);
        EXPECT_TRUE(session.userUnreadable);
        EXPECT_NE(session.warning.find(user), std::string::npos) << session.warning;
        EXPECT_EQ(Describe(session.opened.choices), Describe(session.defaults));

        const EditorChoices chosen = Choices(kSceneWitchHouse, {1024, 768, 32}, false, false, true, 50);
        std::string error;
        ASSERT_TRUE(SaveSession(system, session, chosen, &error)) << error;
        // Holds for the oversized file as well, whose backup has to come from moving the file
        // rather than from bytes in memory.
        EXPECT_EQ(Read(user + ".bak"), c.bytes) << "the old file, whole";
        EXPECT_EQ(Describe(ReadChoices(Read(user), kFallback).choices), Describe(chosen));
    }
}

TEST_F(EditorSession, SaveThatCannotWriteSaysWhyAndMakesNothing) {
    // The settings folder's place is taken by a file: nothing can be made there.
    Write(folder + "/config", "not a folder");
    // A plain file stands where a folder is needed, so opening fails with a different system error
    // than for an absent file; the session must treat both as "no user file yet" and not warn of
    // an unreadable one.
    const SettingsSession session = OpenSession(user, installed);
    EXPECT_FALSE(session.userUnreadable) << "a path that cannot exist is a missing file";
    std::string error;
    // These choices are within the limits, so the refusal must come from the writing; the reason
    // has to name the user's path.
    EXPECT_FALSE(SaveSession(system, session, Choices(kSceneCrypt, {800, 600, 32}, 0, 0, 0, 1), &error));
    EXPECT_NE(error.find(user), std::string::npos) << error;
    EXPECT_EQ(Read(folder + "/config"), "not a folder");
}

// An empty user path leaves no place to save to. Opening still works from the installed file, and
// it is SaveSession that must refuse and give a reason.
TEST_F(EditorSession, WithoutAUserFolderNothingIsWritten) {
    const SettingsSession session = OpenSession("", installed);
    std::string error;
    EXPECT_FALSE(SaveSession(system, session, session.opened.choices, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
