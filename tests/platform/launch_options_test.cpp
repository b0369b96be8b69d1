// The long options as the program meets them: the old switches keep their
// meaning beside them, a bad option ends the program with the usage, --help
// and --version answer and end, and the overrides reach the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/fake/FakePlatform.h"
#include "scenes/SaverApp.h"
#include "shell/Entry.h"
#include "shell/Options.h"
#include "shell/SaverShell.h"

namespace fs = std::filesystem;

namespace {

TEST(LaunchShell, OldSwitchesReadAsBeforeWhenNoLongOptionIsGiven) {
    // The command lines the switch parser's own table covers, through Init.
    const char* lines[] = {
        "saver.scr", "saver.scr /s", "saver.scr -s", "saver.scr /x", "saver.scr /p 1234", "saver.scr /P:1234",
        "saver.scr -p1234", "saver.scr /p", "saver.scr /p 99999999999", "saver.scr /c", "saver.scr /c:1234",
        "saver.scr /a 1234", "saver.scr /t 55", "saver.scr /M", "saver.scr word-s /c", "saver.scr some-p7 /s",
        "\"C:\\Program Files\\my-saver -c\\saver.scr\" /s", "C:\\Program Files\\my-cool\\saver.scr /s",
        "saver.scr -root", "",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        CSaverShell reference;
        const SaverMode mode = reference.ParseCommandLine(line);
        FakePlatform fake;
        fake.system.commandLine = line;
        CSaverShell shell;
        shell.Init(fake.system, 1);
        EXPECT_FALSE(shell.options.anyLong);
        EXPECT_EQ(shell.mode, mode);
        EXPECT_EQ(shell.windowNumber, reference.windowNumber);
    }
}

struct MixedCase {
    std::vector<std::string> arguments;  // program path first
    SaverMode mode;
    std::int32_t windowNumber;
};

TEST(LaunchShell, LongOptionsNeverReachTheSwitchParser) {
    const MixedCase cases[] = {
        // On the raw line the '-' of "--scene" would be the switch, and read as a run.
        {{"/opt/hm/hollowmere", "--scene", "crypt", "/p", "5"}, SaverMode::Preview, 5},
        {{"/opt/hm/hollowmere", "--mode", "640x480", "-c"}, SaverMode::Configure, 0},
        {{"/opt/hm/hollowmere", "--root", "/a", "77"}, SaverMode::ChangePassword, 77},
        {{"/opt/hm/hollowmere", "--window-id", "0x7c"}, SaverMode::Run, 0},
        {{"/opt/hm/hollowmere", "--clouds", "-t"}, SaverMode::LetterT, 0},
        // The program path is skipped whole, whatever it holds.
        {{"/opt/my saver -p/hollowmere", "--root"}, SaverMode::Run, 0},
        {{"/opt/my-saver -c/hollowmere", "--bats", "5", "/p", "9"}, SaverMode::Preview, 9},
        {{"/opt/a\"b -c/hollowmere", "--rain"}, SaverMode::Run, 0},
    };
    for (const MixedCase& c : cases) {
        std::string name;
        for (const std::string& a : c.arguments) name += "<" + a + ">";
        SCOPED_TRACE(name);
        FakePlatform fake;
        fake.system.arguments = c.arguments;
        // What the switch parser would have made of the raw line.
        fake.system.commandLine = "raw line must not be read -c";
        CSaverShell shell;
        shell.Init(fake.system, 1);
        EXPECT_TRUE(shell.options.anyLong);
        EXPECT_EQ(shell.mode, c.mode);
        EXPECT_EQ(shell.windowNumber, c.windowNumber);
        EXPECT_TRUE(fake.system.idlePriority);
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct EntryCase {
    std::vector<std::string> arguments;
    int exitCode;
    const char* errorLine;  // the first line on stderr, then the usage; null: nothing on stderr
    const char* output;     // stdout
};

TEST(LaunchEntry, BadOptionsHelpAndVersionEndBeforeAnythingElse) {
    const std::string usage = UsageText();
    const std::string version = VersionText();
    const EntryCase cases[] = {
        {{"--foo"}, 1, "hollowmere: unknown option '--foo'", ""},
        {{"--bats", "200", "/s"}, 1, "hollowmere: --bats wants a whole number from 0 to 100, not '200'", ""},
        {{"--root=yes"}, 1, "hollowmere: --root takes no value, not 'yes'", ""},
        {{"--scene"}, 1, "hollowmere: --scene wants a value", ""},
        // A mistake wins over a request for help: the run was not what was meant.
        {{"--help", "--mode", "1x"}, 1,
         "hollowmere: --mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, depth 16 or 32), not '1x'",
         ""},
        {{"--help"}, 0, nullptr, usage.c_str()},
        {{"/s", "--help", "--root"}, 0, nullptr, usage.c_str()},
        {{"--version"}, 0, nullptr, version.c_str()},
        {{"--version", "--help"}, 0, nullptr, usage.c_str()},
    };
    for (const EntryCase& c : cases) {
        std::string name;
        for (const std::string& a : c.arguments) name += "<" + a + ">";
        SCOPED_TRACE(name);
        FakePlatform fake;
        fake.system.arguments = {"/opt/hm/hollowmere"};
        fake.system.arguments.insert(fake.system.arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(SaverMain(fake.platform, 1), c.exitCode);
        EXPECT_EQ(fake.system.output, c.output);
        if (c.errorLine == nullptr) {
            EXPECT_TRUE(fake.system.errorLines.empty());
        } else {
            std::vector<std::string> expected{c.errorLine};
            for (const std::string& line : Lines(usage)) expected.push_back(line);
            EXPECT_EQ(fake.system.errorLines, expected);
        }
        // Nothing of any mode was started: no guard, no archive, no window, no process.
        EXPECT_EQ(fake.log.calls, std::vector<std::string>{"SetIdlePriority"});
    }
}

// The overrides reach the run's settings; the rotation they ask for is
// written to the user's file and only there.
TEST(LaunchSettings, OverridesReachTheSceneSetUp) {
    const fs::path folder = fs::temp_directory_path() / ("hm-launch-settings-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string systemFile =
        "<duskmoore><videomode value=\"0\"><mode width=\"1024\" height=\"768\" colordepth=\"32\"/></videomode>"
        "<scene><index value=\"2\" last=\"1\"/><clouds value=\"1\"/><rain value=\"0\"/><sound value=\"0\"/>"
        "<bats value=\"20\"/></scene></duskmoore>";
    std::ofstream(folder / "settings.xml") << systemFile;

    struct Case {
        std::vector<std::string> options;
        Scene sceneIndex;
        std::int32_t width, height, colorDepth, clouds, rain, sound, bats;
        const char* written;  // what the user's file holds afterwards; null: never written
    };
    const Case cases[] = {
        {{}, Scene::Graveyard, 1024, 768, 32, 1, 0, 0, 20, nullptr},
        {{"--scene", "witch-house", "--no-clouds", "--rain", "--sound", "--bats", "3", "--mode", "640x480x16"},
         Scene::WitchHouse, 640, 480, 16, 0, 1, 1, 3, nullptr},
        {{"--mode", "640x480"}, Scene::Graveyard, 640, 480, 32, 1, 0, 0, 20, nullptr},
        // Rotating from the system file's "last" 1 shows file number 2, the graveyard.
        {{"--scene", "rotate", "--bats", "0"}, Scene::Graveyard, 1024, 768, 32, 1, 0, 0, 0, "last=\"2\""},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.options) name += "<" + a + ">";
        SCOPED_TRACE(name);
        FakePlatform fake;
        fake.system.arguments = {"/opt/hm/hollowmere", "/s"};
        fake.system.arguments.insert(fake.system.arguments.end(), c.options.begin(), c.options.end());
        fake.system.environment["HOME"] = "/home/someone";
        auto app = std::make_unique<CSaverApp>(fake.platform, 1);
        app->installFolder = folder.string() + "/";
        app->OneTimeSceneInit();
        EXPECT_EQ(app->sceneIndex, c.sceneIndex);
        EXPECT_EQ(app->width, c.width);
        EXPECT_EQ(app->height, c.height);
        EXPECT_EQ(app->colorDepth, c.colorDepth);
        EXPECT_EQ(app->optClouds, c.clouds);
        EXPECT_EQ(app->optRain, c.rain);
        EXPECT_EQ(app->optSound, c.sound);
        EXPECT_EQ(app->optBats, c.bats);
        const std::string userFile = "/home/someone/.config/hollowmere/settings.xml";
        if (c.written == nullptr) {
            EXPECT_EQ(fake.log.Count("ReplaceFile"), 0);
        } else {
            EXPECT_EQ(fake.log.Matching("ReplaceFile"), std::vector<std::string>{"ReplaceFile " + userFile});
            const auto& bytes = fake.system.files[userFile];
            const std::string text(bytes.begin(), bytes.end());
            EXPECT_NE(text.find(c.written), std::string::npos) << text;
            // The file keeps its own scene choice and bats: the options were for one run.
            EXPECT_NE(text.find("<index value=\"2\""), std::string::npos) << text;
            EXPECT_NE(text.find("<bats value=\"20\""), std::string::npos) << text;
        }
        std::ifstream in(folder / "settings.xml");
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), systemFile);
    }
    fs::remove_all(folder);
}

}  // namespace
