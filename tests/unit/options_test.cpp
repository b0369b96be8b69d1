// The long options: what each one sets, its "=" form, what it refuses, and
// that everything else is left for the screensaver's own switches.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Options.h"

namespace {

// One line per parse: what was set, the arguments left over, the error.
std::string Describe(const LaunchOptions& o) {
    std::ostringstream s;
    if (o.anyLong) s << " long";
    if (o.root) s << " root";
    if (o.windowId) s << " window=" << *o.windowId;
    if (o.help) s << " help";
    if (o.version) s << " version";
    if (o.listScenes) s << " list-scenes";
    const SettingsOverrides& v = o.overrides;
    const std::pair<const char*, const std::optional<std::int32_t>*> values[] = {
        {"scene", &v.sceneFileNumber}, {"clouds", &v.clouds}, {"rain", &v.rain},        {"sound", &v.sound},
        {"bats", &v.bats},             {"width", &v.width},   {"height", &v.height}, {"depth", &v.colorDepth},
        {"fps", &v.fps},               {"fill", &v.fill},
    };
    for (const auto& [name, value] : values) {
        if (*value) s << " " << name << "=" << **value;
    }
    for (const std::string& r : o.rest) s << " [" << r << "]";
    if (!o.error.empty()) s << " error: " << o.error;
    const std::string text = s.str();
    return text.empty() ? text : text.substr(1);
}

// One command line, without a program name, and the exact text Describe must make of it.
struct ParseCase {
    std::vector<std::string> arguments;
    const char* expected;
};

TEST(LaunchOptions, EveryOptionItsFormsAndItsRefusals) {
    const ParseCase cases[] = {
        // The old switches pass through untouched, in order.
        {{}, ""},
        {{"/s"}, "[/s]"},
        {{"/p", "1234"}, "[/p] [1234]"},
        {{"-p1234", "-root", "x"}, "[-p1234] [-root] [x]"},
        {{"a", "--root", "b", "--bats", "3", "c"}, "long root bats=3 [a] [b] [c]"},
        // Hack mode.
        {{"--root"}, "long root"},
        {{"--window-id", "0x1a"}, "long window=26"},
        {{"--window-id=123"}, "long window=123"},
        {{"--window-id", "1", "--window-id", "0X2"}, "long window=2"},
        {{"--window-id", "0"}, "long error: --window-id wants an X window id (decimal or 0x hex), not '0'"},
        {{"--window-id", "abc"}, "long error: --window-id wants an X window id (decimal or 0x hex), not 'abc'"},
        {{"--window-id"}, "long error: --window-id wants a value"},
        // Scenes, in the file's numbering.
        {{"--scene", "rotate"}, "long scene=0"},
        {{"--scene", "crypt"}, "long scene=1"},
        {{"--scene=graveyard"}, "long scene=2"},
        {{"--scene", "witch-house"}, "long scene=3"},
        {{"--scene", "crypt", "--scene", "rotate"}, "long scene=0"},
        {{"--scene", "Crypt"}, "long error: --scene wants rotate, crypt, graveyard or witch-house, not 'Crypt'"},
        {{"--scene", "2"}, "long error: --scene wants rotate, crypt, graveyard or witch-house, not '2'"},
        // A value option takes the next argument whatever it looks like.
        {{"--scene", "--rain"}, "long error: --scene wants rotate, crypt, graveyard or witch-house, not '--rain'"},
        // Switches, the last one winning.
        {{"--clouds"}, "long clouds=1"},
        {{"--clouds", "--no-clouds"}, "long clouds=0"},
        {{"--no-rain", "--rain"}, "long rain=1"},
        {{"--no-rain"}, "long rain=0"},
        {{"--sound"}, "long sound=1"},
        {{"--sound", "--no-sound"}, "long sound=0"},
        {{"--no-fill"}, "long fill=0"},
        {{"--no-fill", "--fill"}, "long fill=1"},
        {{"--root=1"}, "long error: --root takes no value, not '1'"},
        {{"--no-sound="}, "long error: --no-sound takes no value, not ''"},
        {{"--help=yes"}, "long error: --help takes no value, not 'yes'"},
        {{"--list-scenes"}, "long list-scenes"},
        // Bats.
        {{"--bats", "0"}, "long bats=0"},
        {{"--bats=100"}, "long bats=100"},
        {{"--bats", "007"}, "long bats=7"},
        {{"--bats", "5", "/p", "7"}, "long bats=5 [/p] [7]"},
        {{"--bats", "200"}, "long error: --bats wants a whole number from 0 to 100, not '200'"},
        {{"--bats", "101"}, "long error: --bats wants a whole number from 0 to 100, not '101'"},
        {{"--bats", "-1"}, "long error: --bats wants a whole number from 0 to 100, not '-1'"},
        {{"--bats", "12abc"}, "long error: --bats wants a whole number from 0 to 100, not '12abc'"},
        {{"--bats", " 5"}, "long error: --bats wants a whole number from 0 to 100, not ' 5'"},
        {{"--bats", "99999999999999999999999"},
         "long error: --bats wants a whole number from 0 to 100, not '99999999999999999999999'"},
        {{"--bats="}, "long error: --bats wants a whole number from 0 to 100, not ''"},
        {{"--bats"}, "long error: --bats wants a value"},
        // The frame-rate cap: 0 lifts it.
        {{"--fps", "30"}, "long fps=30"},
        {{"--fps=0"}, "long fps=0"},
        {{"--fps", "1000", "/s"}, "long fps=1000 [/s]"},
        {{"--fps", "1001"}, "long error: --fps wants a whole number from 0 to 1000, not '1001'"},
        {{"--fps", "-1"}, "long error: --fps wants a whole number from 0 to 1000, not '-1'"},
        {{"--fps", "60Hz"}, "long error: --fps wants a whole number from 0 to 1000, not '60Hz'"},
        {{"--fps="}, "long error: --fps wants a whole number from 0 to 1000, not ''"},
        {{"--fps"}, "long error: --fps wants a value"},
        // Display modes: without a depth, only the size.
        {{"--mode", "1024x768"}, "long width=1024 height=768"},
        {{"--mode=640x480x16"}, "long width=640 height=480 depth=16"},
        {{"--mode", "1x1x32"}, "long width=1 height=1 depth=32"},
        {{"--mode", "16384x16384"}, "long width=16384 height=16384"},
        {{"--mode", "640x480x16", "--mode", "800x600"}, "long width=800 height=600"},
        {{"--mode", "16385x768"}, "long error: --mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, "
                                  "depth 16 or 32), not '16385x768'"},
        {{"--mode", "0x768"}, "long error: --mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, "
                              "depth 16 or 32), not '0x768'"},
        {{"--mode", "1024x768x24"}, "long error: --mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, "
                                    "depth 16 or 32), not '1024x768x24'"},
        {{"--mode", "1024x768x32x1"}, "long error: --mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to "
                                      "16384, depth 16 or 32), not '1024x768x32x1'"},
        {{"--mode", "1024x"}, "long error: --mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, "
                              "depth 16 or 32), not '1024x'"},
        {{"--mode", "1024*768"}, "long error: --mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, "
                                 "depth 16 or 32), not '1024*768'"},
        {{"--mode"}, "long error: --mode wants a value"},
        // Help and version.
        {{"--help"}, "long help"},
        {{"--version", "/s"}, "long version [/s]"},
        // Unknown options, and only the first problem is told.
        {{"--foo"}, "long error: unknown option '--foo'"},
        {{"--foo=bar"}, "long error: unknown option '--foo'"},
        {{"--ROOT"}, "long error: unknown option '--ROOT'"},
        {{"--"}, "long error: unknown option '--'"},
        {{"--foo", "--bats", "200"}, "long error: unknown option '--foo'"},
        {{"--bats", "200", "--foo", "/s"}, "long error: --bats wants a whole number from 0 to 100, not '200'"},
    };
    for (const ParseCase& c : cases) {
        std::string name;
        for (const std::string& a : c.arguments) name += "<" + a + ">";
        SCOPED_TRACE(name);
        EXPECT_EQ(Describe(ParseLaunchOptions(c.arguments)), c.expected);
    }
}

struct WindowIdCase {
    const char* text;
    bool accepted;
    // Compared for accepted rows; the 0 in the refused rows is just a filler.
    std::uint64_t id;
};

// Ids run from 1 to 0xFFFFFFFF: 4294967295 is taken, 4294967296 is refused. Leading zeros neither
// mean octal ("0012" is 12) nor count against the length ("0x0000000001" is 1).
TEST(LaunchOptions, WindowIdsInDecimalAndHex) {
    // The longest rows do not fit in 64 bits either, so a parser that let its sum wrap round could
    // land inside the range and accept them.
    const WindowIdCase cases[] = {
        {"1", true, 1},
        {"0012", true, 12},
        {"4294967295", true, 0xFFFFFFFFu},
        {"0x1", true, 1},
        {"0X1F", true, 31},
        {"0xabcDEF", true, 0xABCDEF},
        {"0x0000000001", true, 1},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        {"0", false, 0},
        {"0x0", false, 0},
        {"4294967296", false, 0},
        {"0x100000000", false, 0},
        {"99999999999999999999999", false, 0},
        {"0xFFFFFFFFFFFFFFFFFFFF", false, 0},
        {"", false, 0},
        {"0x", false, 0},
        {"x12", false, 0},
        {"12ab", false, 0},
        {"0x12g", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"+12", false, 0},
        {"-1", false, 0},
        {"0x-1", false, 0},
    };
    for (const WindowIdCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects 77, so accepting a text without storing its id fails the comparison
        // below.
        std::uint64_t id = 77;
        EXPECT_EQ(ParseWindowId(c.text, &id), c.accepted);
        // What a refusal leaves in id is not laid down by this test.
        if (c.accepted) EXPECT_EQ(id, c.id);
    }
}

// The first word of every usage line that names a switch or an option.
std::set<std::string> UsageNames() {
    // A set, so neither the order of the usage lines nor a name listed twice matters to the
    // comparison.
    std::set<std::string> names;
    std::istringstream lines(UsageText());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        // Extraction skips the indentation and stops at the next blank, so a name followed by a
        // value word is kept without it. A blank line leaves first empty.
        words >> first;
        // The length test comes first because the character tests need something to look at; it
        // also drops a lone "/". Words with a single dash are not collected.
        if (first.size() >= 2 && (first[0] == '/' || first.compare(0, 2, "--") == 0)) names.insert(first);
    }
    return names;
}

TEST(LaunchOptions, UsageListsEverySwitchAndOptionTheParserKnows) {
    const std::string usage = UsageText();
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(usage.back(), '\n');
    const std::set<std::string> expected = {"/s",        "/p",          "/c",      "/a",         "/t",
                                            "/m",        "--root",      "--window-id", "--scene", "--clouds",
                                            "--no-clouds", "--rain",    "--no-rain", "--sound",   "--no-sound",
                                            "--bats",    "--fps",       "--mode",  "--help",     "--version", "--list-scenes",
                                            "--fill",    "--no-fill"};
    EXPECT_EQ(UsageNames(), expected);
    // And every option the usage names is one the parser takes.
    for (const std::string& name : expected) {
        if (name[0] == '/') continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(ParseLaunchOptions({name}).error.find("unknown option"), std::string::npos);
    }
}

TEST(LaunchOptions, VersionIsTheProjectVersion) {
    // Both sides are made std::string, so the comparison is by content. The text must end in
    // exactly one newline after the version.
    EXPECT_EQ(std::string(VersionText()), std::string("hollowmere ") + HM_PROJECT_VERSION + "\n");
}

}  // namespace
