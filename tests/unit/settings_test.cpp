// settings.xml: the video mode, the scene rotation and its write-back, the
// options; the user's own file beside the system-wide one, and the
// command-line overrides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fake/FakePlatform.h"
#include "platform/sdl/PosixSystem.h"
#include "scenes/Settings.h"

namespace fs = std::filesystem;

namespace {

// Writes small settings files to disk, runs LoadSettings on them and compares three results: the
// settings struct, the bytes left in the file and the warnings logged. Most tests are tables of
// cases. The simpler ones use one TempFile and ReadSettingsFile, which treats it as the user's own
// file. The TwoFiles fixture adds a system-wide file beside the user's, and its settings and log
// are members, so its case loops must reset both before each load. File operations are real ones
// throughout; only the test of the settings path takes its environment from the fake platform.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Picks a path but creates nothing: until Write is called there is no file, which the missing-file
// check relies on. The destructor removes whatever lies at the path, and removing a file that does
// not exist is no error.
struct TempFile {
    TempFile() {
        // The counter is shared by all instances in the process and the process id tells parallel
        // test processes apart, so no two live paths collide.
        static int counter = 0;
        path = (fs::temp_directory_path() /
                ("hm-settings-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".xml"))
                   .string();
    }
    ~TempFile() { fs::remove(path); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next load reads it.
    void Write(const std::string& text) const { std::ofstream(path) << text; }
    std::string Read() const { return ReadText(path); }
    std::string path;
};

// The real file operations, so the write-back goes through the real
// replacement; the tests hand the paths in themselves.
struct RealSystem {
    // Members are initialised in the order they are declared, so program and argv are ready when
    // system receives them; moving system above them would hand it uninitialised pointers. argv
    // points into this very object, so a copy would still refer to the original's name.
    RealSystem() : system(1, argv) {}
    char program[10] = "hm_tests";
    char* argv[2] = {program, nullptr};
    PosixSystem system;
};

// The file as the only settings file there is, read as the user's own.
void ReadSettingsFile(const std::string& path, SaverSettings& settings, std::vector<std::string>* log = nullptr) {
    // A new system object for each call, as in a fresh run of the program. The empty second path
    // stands for no system-wide file, and the default overrides change nothing.
    RealSystem real;
    LoadSettings(real.system, path, std::string(), SettingsOverrides(), settings, log);
}

// Builds a whole file around the pieces under test. The options go inside the scene element
// together with the index, while the video part stands before it, directly under the root.
std::string File(const std::string& scene, const std::string& video = "") {
    return "<?xml version=\"1.0\" ?>\n<duskmoore>" + video + "<scene>" + scene + "</scene></duskmoore>\n";
}

// One settings file and what one run must make of it: the scene chosen and the rotation state left
// on disk.
struct SceneCase {
    const char* name;
    std::string scene;
    Scene sceneIndex;
    const char* lastAfter;        // the "last" attribute written back, null: not present
};

TEST(Settings, SceneChoiceAndRotation) {
    // File numbers are 1 for the crypt, 2 for the graveyard and 3 for the witch's house; an index
    // of 0 asks for rotation. Rotation shows last plus one and stores that number: last 1 gives 2,
    // the graveyard. After 3 it wraps to 1, and a last that is missing, not a number or out of
    // range also starts at 1. The index 4294967297 is 2^32 + 1, so cutting it to 32 bits would
    // pick the crypt instead of keeping the default.
    const SceneCase cases[] = {
        {"rotation from last 3 wraps to the crypt", "<index value=\"0\" last=\"3\"/>", Scene::Crypt, "1"},
        {"rotation from last 0", "<index value=\"0\" last=\"0\"/>", Scene::Crypt, "1"},
        {"rotation without last", "<index value=\"0\"/>", Scene::Crypt, "1"},
        {"rotation from last 1 shows the graveyard", "<index value=\"0\" last=\"1\"/>", Scene::Graveyard, "2"},
        {"rotation from last 2 shows the witch's house", "<index value=\"0\" last=\"2\"/>", Scene::WitchHouse, "3"},
        {"rotation from last 7 is out of range", "<index value=\"0\" last=\"7\"/>", Scene::Crypt, "1"},
        {"rotation from a non-numeric last", "<index value=\"0\" last=\"x\"/>", Scene::Crypt, "1"},
        {"rotation from a huge last", "<index value=\"0\" last=\"2147483647\"/>", Scene::Crypt, "1"},
        {"fixed graveyard leaves last alone", "<index value=\"2\" last=\"3\"/>", Scene::Graveyard, "3"},
        {"fixed crypt", "<index value=\"1\"/>", Scene::Crypt, nullptr},
        // A scene number with no scene behind it once drew nothing at all and
        // left the splash up for the whole run: it keeps the default now.
        {"index 5 keeps the default", "<index value=\"5\"/>", Scene::WitchHouse, nullptr},
        {"index 4 keeps the default", "<index value=\"4\" last=\"2\"/>", Scene::WitchHouse, "2"},
        {"index -1 keeps the default", "<index value=\"-1\"/>", Scene::WitchHouse, nullptr},
        {"a huge index keeps the default", "<index value=\"99999999999\"/>", Scene::WitchHouse, nullptr},
        {"an index past 32 bits that would wrap to 1 keeps the default", "<index value=\"4294967297\"/>", Scene::WitchHouse, nullptr},
        {"rotation from a negative last", "<index value=\"0\" last=\"-7\"/>", Scene::Crypt, "1"},
        {"non-numeric index keeps the default", "<index value=\"abc\"/>", Scene::WitchHouse, nullptr},
        {"no index at all", "", Scene::WitchHouse, nullptr},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file;
        file.Write(File(c.scene));
        SaverSettings settings;
        ReadSettingsFile(file.path, settings);
        EXPECT_EQ(settings.sceneIndex, c.sceneIndex);
        const std::string written = file.Read();
        // Covers files that were rewritten and files left alone: a fixed graveyard with last 3
        // must still say 3 afterwards.
        if (c.lastAfter != nullptr) {
            EXPECT_NE(written.find(std::string("last=\"") + c.lastAfter + "\""), std::string::npos) << written;
        } else {
            // A scene that does not rotate must not gain a last attribute it did not have.
            EXPECT_EQ(written.find("last="), std::string::npos) << written;
        }
        // Whether rewritten or left alone, the file is whole, with the root still in place.
        EXPECT_NE(written.find("<duskmoore>"), std::string::npos);
    }
}

TEST(Settings, RotationAdvancesFromRunToRun) {
    TempFile file;
    file.Write(File("<index value=\"0\" last=\"0\"/><extra keep=\"yes\"/>"));
    std::vector<Scene> shown;
    for (int run = 0; run < 4; ++run) {
        // The settings start afresh in each run, so the file alone carries the rotation from one
        // run to the next.
        SaverSettings settings;
        ReadSettingsFile(file.path, settings);
        shown.push_back(settings.sceneIndex);
    }
    // File numbers 1, 2, 3, 1: crypt, graveyard, witch's house, crypt.
    EXPECT_EQ(shown, (std::vector<Scene>{Scene::Crypt, Scene::Graveyard, Scene::WitchHouse, Scene::Crypt}));
    // Elements the program does not know must survive the rewrite. The search text stops before
    // the end of the element, so the writer's spacing there does not matter.
    EXPECT_NE(file.Read().find("<extra keep=\"yes\""), std::string::npos);
}

// The expected struct is filled by position: width, height, colour depth, scene, clouds, sound,
// rain, bats and then the frame-rate cap. Rows that leave out the last value expect its default,
// so a new field put in the middle would shift every row.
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
         {1024, 768, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        {"index past the last mode keeps the defaults", "<videomode value=\"3\">" + modes + "</videomode>", "",
         {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        {"negative index keeps the defaults", "<videomode value=\"-1\">" + modes + "</videomode>", "",
         {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        {"no value keeps the defaults", "<videomode>" + modes + "</videomode>", "", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        {"a mode missing an attribute keeps that one", "<videomode value=\"0\"><mode width=\"1024\"/></videomode>", "",
         {1024, 600, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        {"options, with trailing letters and blanks", "",
         "<clouds value=\"1\"/><sound value=\" 1\"/><rain value=\"-2\"/><bats value=\"12abc\"/>",
         {800, 600, 32, Scene::WitchHouse, 1, 1, -2, 12}},
        {"non-numeric options keep 0", "", "<clouds value=\"yes\"/><bats value=\"\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        // The flock is capped where it is read, so the program and the
        // snapshot tool fly the same number of bats.
        {"100 bats", "", "<bats value=\"100\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 100}},
        {"101 bats fly 100", "", "<bats value=\"101\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 100}},
        {"2147483647 bats fly 100", "", "<bats value=\"2147483647\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 100}},
        {"99999999999 bats (once read as 1215752191) fly 100", "", "<bats value=\"99999999999\"/>",
         {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 100}},
        {"a negative count flies none", "", "<bats value=\"-5\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        {"a count below 32 bits flies none", "", "<bats value=\"-99999999999\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0}},
        // The frame-rate cap: 60 unless the file says otherwise, 0 lifts it.
        {"a cap of 30 frames a second", "", "<fps value=\"30\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 30}},
        {"no cap", "", "<fps value=\"0\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 0}},
        {"a cap over 1000 is 1000", "", "<fps value=\"99999999999\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 1000}},
        {"a negative cap keeps 60", "", "<fps value=\"-30\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 60}},
        {"a cap that is no number keeps 60", "", "<fps value=\"fast\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 60}},
        {"a cap with trailing letters", "", "<fps value=\"24 fps\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 24}},
        // Filling the screen's shape is the default; 0 keeps the mode's.
        {"the mode's own shape", "", "<fill value=\"0\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 60, 0}},
        {"filling, said so", "", "<fill value=\"1\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 60, 1}},
        {"a fill that is no number fills", "", "<fill value=\"bars\"/>", {800, 600, 32, Scene::WitchHouse, 0, 0, 0, 0, 60, 1}},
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
        EXPECT_EQ(s.optFps, e.optFps);
        EXPECT_EQ(s.optFill, e.optFill);
    }
}

TEST(Settings, BrokenOrMissingFilesKeepDefaultsAndAreNeverWritten) {
    // The second text lacks only the root's end tag and asks for a rotation from last 1. Were the
    // part already parsed used, the graveyard would show; the default scene proves that a broken
    // file is dropped as a whole.
    for (const char* text : {"", "<duskmoore><scene><index value=\"0\" last=\"1\"/></scene>", "not xml at all <"}) {
        SCOPED_TRACE(text);
        TempFile file;
        file.Write(text);
        SaverSettings settings;
        std::vector<std::string> log;
        ReadSettingsFile(file.path, settings, &log);
        EXPECT_EQ(settings.sceneIndex, Scene::WitchHouse);
        EXPECT_EQ(settings.width, 800);
        EXPECT_EQ(file.Read(), text);
        // No replacement file may be left beside the original either.
        EXPECT_FALSE(fs::exists(file.path + ".new"));
        ASSERT_EQ(log.size(), 1u);
        // rfind with a start position of 0 can match only at the very beginning, so this tests
        // that the line starts with the given text. The rest, the parser's reason, is left open.
        EXPECT_EQ(log[0].rfind("WARNING: can't read settings " + file.path + ": ", 0), 0u) << log[0];
    }
    // Never written to, so the path names no file. The load must keep the defaults and must not
    // create one.
    TempFile missing;
    SaverSettings settings;
    ReadSettingsFile(missing.path, settings);
    EXPECT_EQ(settings.sceneIndex, Scene::WitchHouse);
    EXPECT_FALSE(fs::exists(missing.path));
}

// Nested elements: the root, the scene and its index, then "e" to the given depth.
std::string NestedFile(int depth) {
    std::string text = "<duskmoore><scene><index value=\"2\"/></scene>";
    // The loops start at 1 because the root is itself the first level: a depth of 64 means the
    // root and 63 nested elements. The fixed index of 2 lets a test see whether the file was read.
    for (int i = 1; i < depth; ++i) text += "<e>";
    for (int i = 1; i < depth; ++i) text += "</e>";
    return text + "</duskmoore>";
}

// A fixed scene padded with a comment to exactly the given size.
std::string FileOfSize(std::size_t size) {
    // The size must be at least that of head and tail together, since the unsigned subtraction
    // below would otherwise wrap round to a huge count.
    const std::string head = "<duskmoore><scene><index value=\"2\"/></scene><!--", tail = "--></duskmoore>";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// Each attribute gets its own name, a0, a1 and so on, because a repeated name would make the XML
// malformed and the file would fail for another reason than the count.
std::string FileWithAttributes(int count) {
    std::string text = "<duskmoore><scene><index value=\"2\"/></scene><extra";
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"\"";
    return text + "/></duskmoore>";
}

// A whole file text and the reason expected in its warning, if it is refused.
struct BoundsCase {
    const char* name;
    std::string text;
    const char* refusal;  // what the warning says; null: the file is read
};

// Before the XML parser sees a file: one too large, nested too deep (the
// parser descends once per level: 100,000 levels overflowed its stack) or
// with too many attributes on one element (each is compared with all those
// before it: minutes for a megabyte) is unparsable: defaults, a warning,
// never written.
TEST(Settings, FilesOverTheLimitsAreRefusedBeforeTheParser) {
    // Each limit is tried on both sides: 64 and 65 levels, 1048576 bytes and one more, 256 and 257
    // attributes. A refused file breaks one limit only, so the reason is unambiguous: 100,000
    // levels take about 700,000 bytes, seven for each pair of tags, and stay below the size limit.
    const BoundsCase cases[] = {
        {"100,000 levels deep", NestedFile(100000), "elements nested more than 64 deep"},
        {"65 levels deep", NestedFile(65), "elements nested more than 64 deep"},
        {"64 levels deep", NestedFile(64), nullptr},
        {"a byte over a mebibyte", FileOfSize(kMaxSettingsBytes + 1), "larger than 1048576 bytes"},
        {"a mebibyte", FileOfSize(kMaxSettingsBytes), nullptr},
        {"257 attributes on one element", FileWithAttributes(257), "more than 256 attributes on one element"},
        {"256 attributes", FileWithAttributes(256), nullptr},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file;
        file.Write(c.text);
        SaverSettings settings;
        std::vector<std::string> log;
        ReadSettingsFile(file.path, settings, &log);
        if (c.refusal == nullptr) {
            // The built-in default is the witch's house, so seeing the graveyard proves the file
            // was really read.
            EXPECT_EQ(settings.sceneIndex, Scene::Graveyard);  // the file's graveyard
            EXPECT_TRUE(log.empty()) << log.front();
        } else {
            EXPECT_EQ(settings.sceneIndex, Scene::WitchHouse);
            ASSERT_EQ(log.size(), 1u);
            // The full line is compared here, including the promise to leave the file alone.
            EXPECT_EQ(log[0], "WARNING: can't read settings " + file.path + ": " + c.refusal +
                                  "; using the built-in settings and leaving the file as it is");
        }
        // Holds for accepted files too: their scene is fixed, so there is no rotation to write
        // back.
        EXPECT_EQ(file.Read(), c.text);
    }
}

// The two environment variables and the path that must follow from them.
struct PathCase {
    const char* name;
    const char* xdgConfigHome;  // null: unset
    const char* home;           // null: unset
    const char* path;
};

TEST(UserSettings, PathFromTheDesktopsConfigFolder) {
    // An absolute XDG_CONFIG_HOME wins; otherwise an absolute HOME is used with .config below it;
    // otherwise the path is empty, which means no user file. A HOME of a single slash must not
    // give a path that starts with two.
    const PathCase cases[] = {
        {"XDG_CONFIG_HOME first", "/x/config", "/home/u", "/x/config/hollowmere/settings.xml"},
        {"its trailing slash dropped", "/x/config/", "/home/u", "/x/config/hollowmere/settings.xml"},
        {"a relative XDG_CONFIG_HOME is ignored", "x/config", "/home/u", "/home/u/.config/hollowmere/settings.xml"},
        {"an empty XDG_CONFIG_HOME is ignored", "", "/home/u", "/home/u/.config/hollowmere/settings.xml"},
        {"HOME alone", nullptr, "/home/u", "/home/u/.config/hollowmere/settings.xml"},
        {"HOME at the root", nullptr, "/", "/.config/hollowmere/settings.xml"},
        {"neither", nullptr, nullptr, ""},
        {"an empty HOME", nullptr, "", ""},
        {"a relative HOME", "relative", "home/u", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case, so a variable set by one row cannot be seen by the next; a
        // null leaves the variable unset, which differs from setting it empty.
        FakePlatform fake;
        if (c.xdgConfigHome != nullptr) fake.system.environment["XDG_CONFIG_HOME"] = c.xdgConfigHome;
        if (c.home != nullptr) fake.system.environment["HOME"] = c.home;
        EXPECT_EQ(UserSettingsPath(fake.system), c.path);
    }
}

// A user's config folder and an installation folder in a fresh temporary folder.
struct TwoFiles : ::testing::Test {
    TwoFiles() {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/hm-user-settings-XXXXXX";
        root = mkdtemp(pattern);
        // Only the installation folder is made here. The user's config folder stays absent, so
        // tests can check that loading creates it when needed and not otherwise.
        fs::create_directories(root + "/install");
        userPath = root + "/config/hollowmere/settings.xml";
        systemPath = root + "/install/settings.xml";
    }
    ~TwoFiles() override {
        std::error_code ignored;
        // The read-only folder test takes away write permission, without which the files inside
        // could not be deleted. Errors are ignored because the folder often does not exist, and an
        // exception leaving a destructor would end the process.
        fs::permissions(root + "/config/hollowmere", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    void WriteUser(const std::string& text) const {
        // Creates the config folder on demand, so a test that never calls this starts without one.
        fs::create_directories(fs::path(userPath).parent_path());
        std::ofstream(userPath) << text;
    }
    void WriteSystem(const std::string& text) const { std::ofstream(systemPath) << text; }
    // A replacement makes a new file; the same inode means the file was never written.
    ino_t Inode(const std::string& path) const {
        struct stat info {};
        // A missing file gives 0, so the comparison before and after a load also works when there
        // was no file.
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    // Loads into the fixture's own settings and log. Neither is reset here: a test that loads
    // repeatedly and checks single runs has to do so first.
    void Load(const SettingsOverrides& overrides = SettingsOverrides()) {
        LoadSettings(real.system, userPath, systemPath, overrides, settings, &log);
    }
    // Nothing but the expected names lies in the user's folder: no temporaries left.
    std::vector<std::string> UserFolder() const {
        std::vector<std::string> names;
        std::error_code ignored;
        // A folder that does not exist gives an empty list instead of an exception. The order of
        // names is not defined, so comparisons with this list suit a single expected name.
        for (const auto& entry : fs::directory_iterator(fs::path(userPath).parent_path(), ignored))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string root, userPath, systemPath;
    RealSystem real;
    SaverSettings settings;
    std::vector<std::string> log;
};

// The three texts differ in their values so a result shows which file it came from: 20 bats means
// the system file and 5 the user's. The rotating one goes from last 2 to 3, the witch's house,
// which is also the default scene, so its bats and its 1024 width are what prove it was read.
const std::string kSystemRotating =
    File("<index value=\"0\" last=\"2\"/><bats value=\"20\"/><extra keep=\"yes\"/>",
         "<videomode value=\"0\"><mode width=\"1024\" height=\"768\" colordepth=\"16\"/></videomode>");
const std::string kSystemFixed = File("<index value=\"2\" last=\"1\"/><bats value=\"20\"/>");
const std::string kUserFixed = File("<index value=\"1\"/><bats value=\"5\"/><clouds value=\"1\"/>");

// Both files as they stand before a load, the overrides for it, and the settings, user file and
// log expected afterwards.
struct UserCase {
    const char* name;
    const char* user;    // the user's file beforehand; null: none
    const char* system;  // the system-wide file; null: none
    SettingsOverrides overrides;
    Scene sceneIndex;
    std::int32_t bats, clouds, width, colorDepth;
    const char* userAfter;  // what the user's file must hold afterwards; null: absent; "=": as it was
    const char* warning;    // the start of the one log line; null: no log
};

TEST_F(TwoFiles, WhichFileIsReadAndWhereTheRotationGoes) {
    SettingsOverrides manyOverrides;
    // 50 and 640 occur in none of the files, so finding either in the user's file later would mean
    // an override had leaked into it. Clouds is set to 0 explicitly, which must beat the 1 in the
    // user's file; the colour depth is not overridden.
    manyOverrides.bats = 50;
    manyOverrides.clouds = 0;
    manyOverrides.width = 640;
    manyOverrides.height = 480;
    SettingsOverrides rotate;
    // The override uses the file's numbering: 0 asks for rotation, and 3 is the witch's house.
    rotate.sceneFileNumber = 0;
    SettingsOverrides witchHouse;
    witchHouse.sceneFileNumber = 3;
    const std::string userRotating = File("<index value=\"0\" last=\"1\"/><bats value=\"5\"/>");
    // The scene and root end tags for the outer elements are left off, so this cannot be parsed,
    // although its index looks like a valid rotation.
    const std::string broken = "<duskmoore><scene><index value=\"0\" last=\"1\"/>";
    // In the row that forces rotation onto a fixed file, there is no last yet, so the crypt,
    // number 1, is shown and last 1 is written. The index value of 1 stays in the file: the
    // request to rotate counts for this run only.
    const UserCase cases[] = {
        {"no file at all: the built-in defaults", nullptr, nullptr, {}, Scene::WitchHouse, 0, 0, 800, 32, nullptr, nullptr},
        {"the system file alone, a fixed scene: nothing written", nullptr, kSystemFixed.c_str(), {}, Scene::Graveyard, 20, 0, 800,
         32, nullptr, nullptr},
        {"the system file alone, rotating: the user's file starts from it", nullptr, kSystemRotating.c_str(), {}, Scene::WitchHouse,
         20, 0, 1024, 16, "last=\"3\"", nullptr},
        {"the user's file wins", kUserFixed.c_str(), kSystemRotating.c_str(), {}, Scene::Crypt, 5, 1, 800, 32, "=", nullptr},
        {"the user's file rotates in place", userRotating.c_str(), kSystemRotating.c_str(), {}, Scene::Graveyard, 5, 0, 800, 32,
         "last=\"2\"", nullptr},
        {"overrides replace values and are not written", kUserFixed.c_str(), nullptr, manyOverrides, Scene::Crypt, 50, 0, 640,
         32, "=", nullptr},
        {"overrides ride along with a rotation but stay out of the file", userRotating.c_str(), nullptr,
         manyOverrides, Scene::Graveyard, 50, 0, 640, 32, "<bats value=\"5\"", nullptr},
        {"--scene rotate on a fixed file moves last on", kUserFixed.c_str(), nullptr, rotate, Scene::Crypt, 5, 1, 800, 32,
         "<index value=\"1\" last=\"1\"", nullptr},
        {"--scene on a rotating file: no rotation, nothing written", userRotating.c_str(), nullptr, witchHouse, Scene::WitchHouse, 5,
         0, 800, 32, "=", nullptr},
        {"an unparsable user file: defaults, never overwritten", broken.c_str(), kSystemRotating.c_str(), {}, Scene::WitchHouse, 0, 0,
         800, 32, "=", "WARNING: can't read settings "},
        {"an unparsable user file still takes the overrides", broken.c_str(), nullptr, manyOverrides, Scene::WitchHouse, 50, 0, 640,
         32, "=", "WARNING: can't read settings "},
    };
    for (const UserCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each case starts from an empty slate, because a user file left by the row before would
        // win over the system file.
        fs::remove_all(root + "/config", ignored);
        fs::remove(systemPath, ignored);
        if (c.user != nullptr) WriteUser(c.user);
        if (c.system != nullptr) WriteSystem(c.system);
        // Taken after the files are written and before the load, so a later difference can come
        // only from the load.
        const ino_t userInode = Inode(userPath);
        settings = SaverSettings();
        log.clear();

        Load(c.overrides);

        EXPECT_EQ(settings.sceneIndex, c.sceneIndex);
        EXPECT_EQ(settings.optBats, c.bats);
        EXPECT_EQ(settings.optClouds, c.clouds);
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.colorDepth, c.colorDepth);
        if (c.userAfter == nullptr) {
            EXPECT_FALSE(fs::exists(userPath));
        } else if (std::string(c.userAfter) == "=") {
            EXPECT_EQ(ReadText(userPath), c.user);
            // Equal text alone would not reveal a rewrite with identical content; the unchanged
            // inode does.
            EXPECT_EQ(Inode(userPath), userInode);
        } else {
            const std::string after = ReadText(userPath);
            EXPECT_NE(after.find(c.userAfter), std::string::npos) << after;
            // Only "last" moves: the overrides never reach the file.
            EXPECT_EQ(after.find("50"), std::string::npos) << after;
            EXPECT_EQ(after.find("640"), std::string::npos) << after;
            EXPECT_EQ(UserFolder(), std::vector<std::string>{"settings.xml"});
        }
        // The system-wide file is only ever a source: a rotation that starts from it is stored in
        // the user's file.
        if (c.system != nullptr) EXPECT_EQ(ReadText(systemPath), c.system);
        if (c.warning == nullptr) {
            EXPECT_TRUE(log.empty()) << log.front();
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].rfind(c.warning + userPath + ": ", 0), 0u) << log[0];
        }
    }
}

// The file before the load, how it is stored, and whether the rotation may be written back to it.
struct WriteCase {
    const char* name;
    std::string user;     // the user's file beforehand, rotating from file number 1
    mode_t mode;          // its permissions
    bool linked;          // the user's path is a symlink to the file kept elsewhere
    const char* written;  // what the rewritten file holds; null: left exactly as it was
    const char* warning;  // the one log line; null: none
};

// The rotation's write-back keeps what the file was (a link, its mode, its
// encoding mark) and never leaves a file the next run could not read.
TEST_F(TwoFiles, TheRotationIsWrittenBackAsTheFileWasAndOnlyWhenItReadsBack) {
    const std::string rotating = File("<index value=\"0\" last=\"1\"/>");
    // The writer indents every element on its own line: four bytes each
    // become fourteen, past the size the next run would read.
    std::string growing = "<duskmoore><scene><index value=\"0\" last=\"1\"/><extra>";
    // 90,000 elements of four bytes are about 360,000 bytes, well within the limit, so the file is
    // read. At fourteen bytes each the rewrite would be about 1,260,000, over the limit of
    // 1,048,576.
    for (int i = 0; i < 90000; ++i) growing += "<x/>";
    growing += "</extra></scene></duskmoore>\n";
    // An unquoted value comes back quoted; as UTF-8 its last byte then
    // swallows the closing quote, and the rest of the file with it.
    const std::string unquoted =
        "<?xml version=\"1.0\"?><duskmoore><?xml version=\xC3/><scene><index value=\"0\" last=\"1\"/></scene>"
        "</duskmoore>";
    // The part of the warning common to both refused rewrites; the row supplies the reason that
    // must follow somewhere after it.
    const std::string notWritten = "WARNING: can't write settings " + userPath + ": the rewritten file would not read back: ";
    const WriteCase cases[] = {
        {"a plain file", rotating, 0644, false, "last=\"2\"", nullptr},
        {"a symlink is written through and stays a link", rotating, 0644, true, "last=\"2\"", nullptr},
        {"a private file stays private", rotating, 0600, false, "last=\"2\"", nullptr},
        {"a read-only file stays read-only", rotating, 0444, false, "last=\"2\"", nullptr},
        {"a byte-order mark stays", "\xEF\xBB\xBF" + rotating, 0644, false, "\xEF\xBB\xBF<?xml", nullptr},
        {"a rewrite too large to read back is not written", growing, 0644, false, nullptr, "larger than 1048576 bytes"},
        {"a rewrite that reads back otherwise is not written", unquoted, 0644, false, nullptr, "Error reading end tag."},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(root + "/config", ignored);
        fs::remove_all(root + "/dotfiles", ignored);
        // The real file, whichever way it is reached. Contents, inode and mode are checked on it,
        // while the load is always given the user's path.
        const std::string target = c.linked ? root + "/dotfiles/settings.xml" : userPath;
        fs::create_directories(fs::path(target).parent_path());
        // With a link the two folders differ, and both the file and the link need theirs. Without
        // one this second call finds the folder already there.
        fs::create_directories(fs::path(userPath).parent_path());
        std::ofstream(target) << c.user;
        // A relative link is resolved from the folder that holds it: two steps up from
        // config/hollowmere is the temporary root, and dotfiles lies below that.
        if (c.linked) fs::create_symlink("../../dotfiles/settings.xml", userPath);
        // Set after writing, because mode 0444 would keep an ordinary user from opening the file
        // for output. An explicit chmod also makes the mode independent of the umask.
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        const ino_t before = Inode(target);
        settings = SaverSettings();
        log.clear();

        Load();

        EXPECT_EQ(settings.sceneIndex, Scene::Graveyard);  // file number 2, the graveyard, either way
        // Replacing the file at the link's own path would have turned the link into a plain file.
        EXPECT_EQ(fs::is_symlink(userPath), c.linked);
        const std::string after = ReadText(target);
        if (c.written != nullptr) {
            EXPECT_NE(after.find(c.written), std::string::npos) << after;
            // In the byte-order mark row the text checked above is only the start of the file, so
            // the rotation itself is checked separately.
            EXPECT_NE(after.find("last=\"2\""), std::string::npos) << after;
            EXPECT_TRUE(log.empty()) << log.front();
        } else {
            EXPECT_EQ(after, c.user);
            EXPECT_EQ(Inode(target), before);
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].rfind(notWritten, 0), 0u) << log[0];
            EXPECT_NE(log[0].find(c.warning), std::string::npos) << log[0];
        }
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        // The mask drops the file-type bits that stat reports along with the permissions. A
        // replacement is a new file, so its mode has to be carried over from the old one.
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }
}

TEST_F(TwoFiles, TheUsersFileStartsFromTheSystemFileAndCarriesTheRotationOn) {
    // There is no user file yet. The first run reads last 0 here and creates the user's file with
    // last 1; the later runs read that file and never come back to this one.
    WriteSystem(File("<index value=\"0\" last=\"0\"/><extra keep=\"yes\"/>"));
    std::vector<Scene> shown;
    for (int run = 0; run < 4; ++run) {
        settings = SaverSettings();
        Load();
        shown.push_back(settings.sceneIndex);
    }
    // File numbers 1, 2, 3, 1: crypt, graveyard, witch's house, crypt.
    EXPECT_EQ(shown, (std::vector<Scene>{Scene::Crypt, Scene::Graveyard, Scene::WitchHouse, Scene::Crypt}));
    // The log is not cleared between runs, so this covers all four.
    EXPECT_TRUE(log.empty());
    EXPECT_NE(ReadText(userPath).find("<extra keep=\"yes\""), std::string::npos);
    // The system file still holds its starting value after four rotations.
    EXPECT_NE(ReadText(systemPath).find("last=\"0\""), std::string::npos);
    // The folder made for the user's file is the user's alone.
    struct stat info {};
    ASSERT_EQ(stat(fs::path(userPath).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TwoFiles, WithoutAUserPathNothingIsWritten) {
    WriteSystem(kSystemRotating);
    // Calls LoadSettings directly because Load would pass the fixture's user path. The rotation
    // from last 2 still decides what is shown, number 3, but has nowhere to be stored.
    LoadSettings(real.system, std::string(), systemPath, SettingsOverrides(), settings, &log);
    EXPECT_EQ(settings.sceneIndex, Scene::WitchHouse);
    EXPECT_EQ(ReadText(systemPath), kSystemRotating);
    EXPECT_FALSE(fs::exists(root + "/config"));
    EXPECT_TRUE(log.empty());
}

TEST_F(TwoFiles, AFolderThatCannotBeMadeWarnsAndTheRunGoesOn) {
    // Root may write anywhere, but not below a plain file.
    fs::create_directories(root + "/config");
    // A plain file takes the name the config folder needs, so creating the folder fails for every
    // user.
    std::ofstream(root + "/config/hollowmere") << "in the way";
    WriteSystem(kSystemRotating);
    Load();
    EXPECT_EQ(settings.sceneIndex, Scene::WitchHouse);
    EXPECT_EQ(ReadText(root + "/config/hollowmere"), "in the way");
    EXPECT_EQ(ReadText(systemPath), kSystemRotating);
    ASSERT_EQ(log.size(), 1u);
    // The line names the settings file first, then the path that caused the failure and the
    // system's reason.
    EXPECT_EQ(log[0],
              "WARNING: can't write settings " + userPath + ": " + root + "/config/hollowmere: Not a directory");
}

TEST_F(TwoFiles, AReadOnlyFolderLeavesTheUsersFileIntact) {
    // Permission bits do not stop root, so the expected error would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string before = File("<index value=\"0\" last=\"1\"/>");
    WriteUser(before);
    // Read and execute keep the file inside reachable and readable, while no new file can be
    // created beside it. The fixture's destructor gives the permissions back.
    fs::permissions(fs::path(userPath).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    Load();
    // The rotation applies to this run even though it could not be stored, so the next run will
    // show the same scene again.
    EXPECT_EQ(settings.sceneIndex, Scene::Graveyard);
    EXPECT_EQ(ReadText(userPath), before);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("WARNING: can't write settings " + userPath + ": ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("Permission denied"), std::string::npos) << log[0];
}

TEST_F(TwoFiles, AWriteThatFailsHalfWayLeavesTheUsersFileIntact) {
    // A file-size limit stops the new file's writing part way, for root too.
    const std::string before =
        File("<index value=\"0\" last=\"1\"/><padding text=\"" + std::string(4000, 'p') + "\"/>");
    WriteUser(before);
    // The size limit is set in a child process: it applies to the whole process, and an ordinary
    // user cannot raise a lowered hard limit again, so later tests would suffer from it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process. Ignored, it lets the write fail with an error
        // that the program can report.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes is far below the 4000 of padding, so the new file's writing is certain to hit
        // the limit.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        Load();
        // The settings and log filled by this load exist only in the child's memory, so the child
        // judges them itself and passes the verdict on as its exit status.
        const bool warned = log.size() == 1 && log[0].find("File too large") != std::string::npos &&
                            log[0].rfind("WARNING: can't write settings " + userPath + ": ", 0) == 0;
        // Leaves at once, without returning into the test runner and without running the fixture's
        // destructor, which would delete the folder the parent is about to examine.
        _exit(settings.sceneIndex == Scene::Graveyard && warned ? 0 : 1);
    }
    int status = 0;
    // The parent waits before looking at the files, so the child's write attempt is over by then.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run went on with a warning";
    EXPECT_EQ(ReadText(userPath), before);
    // The partly written new file must have been removed as well.
    EXPECT_EQ(UserFolder(), std::vector<std::string>{"settings.xml"});
}

// A disk that is really full, where that can be had (a small tmpfs needs
// the right to mount): the write-back fails, says so, and leaves the file.
TEST(SettingsOnAFullDisk, TheRotationIsNotWrittenAndTheFileStays) {
    char pattern[] = "/tmp/hm-full-disk-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Copied after mkdtemp has put the real name into the pattern.
    const std::string root = pattern;
    if (mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0) {
        // Saved first, because rmdir may change errno before the message is built.
        const int error = errno;
        rmdir(root.c_str());
        GTEST_SKIP() << "no tmpfs to fill: " << std::strerror(error);
    }
    const std::string path = root + "/settings.xml";
    const std::string before = File("<index value=\"0\" last=\"1\"/><padding text=\"" + std::string(2000, 'p') + "\"/>");
    // Written before the disk is filled, while there is still room for it.
    std::ofstream(path) << before;
    const int filler = open((root + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    // Writes until one fails. A short write still counts as progress, and the next call then finds
    // no space, so the loop ends with errno set by the failing write.
    while (write(filler, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    // The filler file is closed but not deleted, so the disk is still full during the load.
    close(filler);

    SaverSettings settings;
    std::vector<std::string> log;
    ReadSettingsFile(path, settings, &log);

    EXPECT_EQ(settings.sceneIndex, Scene::Graveyard);  // the run shows the rotation all the same
    EXPECT_EQ(ReadText(path), before);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("WARNING: can't write settings " + path + ": ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("No space left on device"), std::string::npos) << log[0];
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root)) names.push_back(entry.path().filename().string());
    // Directory order is not defined, so the names are sorted before the comparison. Exactly these
    // two may be left: a third would be a leftover of the failed write.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "settings.xml"}));
    // The unmount must come first, since a folder that is still a mount point cannot be removed.
    // MNT_DETACH takes it out of the tree even if something still holds it busy.
    umount2(root.c_str(), MNT_DETACH);
    rmdir(root.c_str());
}

}  // namespace
