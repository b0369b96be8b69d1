// The command line, the installation folder and what each run mode does.
#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "shell/Entry.h"
#include "shell/SaverShell.h"
#include "support/GeneratedArchive.h"

namespace {

// Tests the shell at three depths: the parser on a bare CSaverShell, the folder lookup on a fake
// system, and whole runs through SaverMain on a fake platform. A whole run starts from a command
// line set on the fake and is judged by its exit code and by the fake's call log. The tests thus
// fix which platform calls a mode makes, in what order, and which it must not make.
struct ParseCase {
    const char* commandLine;
    SaverMode mode;
    std::int32_t windowNumber;
};

// A number is read up to its first non-digit and held at the int32 maximum: "12ab34" gives 12 and
// 99999999999 gives 2147483647. A quoted program path is skipped whole, so dashes inside it do not
// count. An unquoted one ends at its first space, so in C:\Program Files\my-cool\saver.scr the
// first switch found is the -c of my-cool. An unknown letter, a bare slash or no switch means Run.
TEST(ParseCommandLine, ModesAndWindowNumbers) {
    const ParseCase cases[] = {
        {"saver.scr", SaverMode::Run, 0},
        {"saver.scr ", SaverMode::Run, 0},
        {"saver.scr no switch here", SaverMode::Run, 0},
        {"saver.scr /s", SaverMode::Run, 0},
        {"saver.scr /S", SaverMode::Run, 0},
        {"saver.scr -s", SaverMode::Run, 0},
        {"saver.scr /x", SaverMode::Run, 0},
        {"saver.scr /", SaverMode::Run, 0},
        {"saver.scr /p 1234", SaverMode::Preview, 1234},
        {"saver.scr /P:1234", SaverMode::Preview, 1234},
        {"saver.scr -p1234", SaverMode::Preview, 1234},
        {"saver.scr /p=1234", SaverMode::Preview, 1234},
        {"saver.scr /p", SaverMode::Preview, 0},
        {"saver.scr /p abc", SaverMode::Preview, 0},
        {"saver.scr /p 12ab34", SaverMode::Preview, 12},
        {"saver.scr /p 99999999999", SaverMode::Preview, 2147483647},
        {"saver.scr /c", SaverMode::Configure, 0},
        {"saver.scr /c:1234", SaverMode::Configure, 1234},
        {"saver.scr /a 1234", SaverMode::ChangePassword, 1234},
        {"saver.scr /t 55", SaverMode::LetterT, 0},
        {"saver.scr /M", SaverMode::LetterM, 0},
        // Only the first switch counts, even inside a word.
        {"saver.scr word-s /c", SaverMode::Run, 0},
        {"saver.scr some-p7 /s", SaverMode::Preview, 7},
        {"\"C:\\Program Files\\my-saver -c\\saver.scr\" /s", SaverMode::Run, 0},
        {"\"C:\\dir -p\\saver.scr\"", SaverMode::Run, 0},
        {"\"C:\\unterminated -c /p 5", SaverMode::Run, 0},
        {"C:\\Program Files\\my-cool\\saver.scr /s", SaverMode::Configure, 0},  // unquoted: "-c" after the space
        {"", SaverMode::Run, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        CSaverShell shell;
        // No row expects -5, so a row that expects 0 passes only if the parser sets the number
        // itself when the command line gives none.
        shell.windowNumber = -5;
        EXPECT_EQ(shell.ParseCommandLine(c.commandLine), c.mode);
        EXPECT_EQ(shell.windowNumber, c.windowNumber);
    }
}

// The pointers refer to text owned elsewhere, so the strings built in the test must outlive its
// table; the expected folder is a copy.
struct FolderCase {
    const char* name;
    const char* registryValue;  // null: no value
    const char* modulePath;
    std::string folder;
};

// A folder of the given length (separators included), nested in parts of 50.
std::string FolderOfLength(std::size_t length) {
    std::string folder = "/";
    while (folder.size() < length) {
        // Each part is up to 49 letters and a slash, and the last takes what is left, so the
        // length comes out exact: for 255 the leading slash and five full parts make 251, and the
        // last part is "ddd/".
        const std::size_t part = std::min<std::size_t>(50, length - folder.size());
        folder += std::string(part - 1, 'd') + "/";
    }
    return folder;
}

TEST(GetInstallFolder, RegistryFirstThenTheProgramsFolder) {
    const std::string deepFolder = FolderOfLength(1200);
    const std::string deepProgram = FolderOfLength(290) + "hollowmere";
    // Cutting after the last slash gives back the 290-byte folder; the 10 letters of the program
    // name make the full path 300 bytes.
    const std::string deepFolderOfProgram = deepProgram.substr(0, deepProgram.rfind('/') + 1);
    const std::string deeperFolder = FolderOfLength(5000);
    const std::string deeperProgram = deeperFolder + "hollowmere";
    const std::string edgeFolder = FolderOfLength(255);
    const std::string edgeProgram = edgeFolder + "hollowmere";
    const FolderCase cases[] = {
        {"registry value as stored", "/usr/share/hollowmere/", "/usr/bin/hollowmere", "/usr/share/hollowmere/"},
        {"empty registry value falls back", "", "/opt/hm/hollowmere", "/opt/hm/"},
        {"no registry value", nullptr, "/opt/hm/hollowmere", "/opt/hm/"},
        {"drive and directory", nullptr, "C:\\WINDOWS\\saver.scr", "C:\\WINDOWS\\"},
        {"mixed separators", nullptr, "C:\\a/b\\saver.scr", "C:\\a/b\\"},
        {"bare program name", nullptr, "saver.scr", ""},
        // Once cut at 255 bytes: the program then found its parent folder's
        // archive and settings, or none at all.
        {"a program 300 bytes deep", nullptr, deepProgram.c_str(), deepFolderOfProgram},
        {"a program 5000 bytes deep", nullptr, deeperProgram.c_str(), deeperFolder},
        {"a program whose folder ends at byte 255", nullptr, edgeProgram.c_str(), edgeFolder},
        {"a registry value past 999 bytes", deepFolder.c_str(), "/usr/bin/hollowmere", deepFolder},
        {"a registry value past 4096 bytes", deeperFolder.c_str(), "/usr/bin/hollowmere", deeperFolder},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        // A null leaves the value out of the registry, while an empty text is stored as an empty
        // value; both must fall back to the program's folder.
        if (c.registryValue != nullptr)
            fake.system.registryStrings["HKLM\\SOFTWARE\\VaskDesign\\Hollowmere\\InstallPath"] = c.registryValue;
        fake.system.moduleFileName = c.modulePath;
        EXPECT_EQ(GetInstallFolder(fake.system), c.folder);
    }
}

struct EntryFixture : ::testing::Test {
    EntryFixture() {
        fake.system.moduleFileName = "/opt/hm/hollowmere";
        // A run that gets as far as its frame loop is closed at the first wait.
        fake.windows.onIdle = [this] { fake.windows.Post(WM_CLOSE); };
    }
    int Start(const std::string& arguments) {
        fake.system.commandLine = "/opt/hm/hollowmere " + arguments;
        return SaverMain(fake.platform, 1);
    }
    FakePlatform fake;
};

TEST_F(EntryFixture, ModesWithoutAnActionEndAtOnce) {
    for (const char* arguments : {"/t", "/a 1234", "/m"}) {
        SCOPED_TRACE(arguments);
        // The three runs share one platform, so without this the second run would still show the
        // first one's call.
        fake.log.Clear();
        EXPECT_EQ(Start(arguments), 0);
        // Idle priority comes first, in every mode; then nothing at all.
        EXPECT_EQ(fake.log.calls, std::vector<std::string>{"SetIdlePriority"});
    }
}

TEST_F(EntryFixture, ConfigureStartsTheEditorFromTheInstallFolder) {
    EXPECT_EQ(Start("/c:77"), 0);
    EXPECT_EQ(fake.system.startedProcesses, std::vector<std::string>{"/opt/hm//settings.dat"});
    // This mode starts its process and ends without taking the guard or opening the archive.
    EXPECT_EQ(fake.log.Count("CreateInstanceGuard"), 0);
    EXPECT_EQ(fake.log.Count("MapFile"), 0);
}

TEST_F(EntryFixture, RunTakesTheGuardOpensTheArchiveAndRuns) {
    fake.system.files["/opt/hm/resource.dat"] = GeneratedArchive();
    EXPECT_EQ(Start("/s"), 0);
    EXPECT_EQ(fake.log.Matching("CreateInstanceGuard"), std::vector<std::string>{"CreateInstanceGuard Mutex_Vasksaver"});
    EXPECT_EQ(fake.log.Matching("MapFile"), std::vector<std::string>{"MapFile /opt/hm/resource.dat"});
    EXPECT_EQ(fake.log.Count("RegisterClass DX6APP"), 1);
    // The close arrives at the first wait, before a frame is shown, so the window class is
    // registered but nothing is flipped.
    EXPECT_EQ(fake.log.Count("Flip"), 0);
    EXPECT_EQ(fake.log.calls.back(), "ReleaseInstanceGuard");
    EXPECT_FALSE(fake.system.guardHeld);
}

TEST_F(EntryFixture, SecondRunEndsBeforeTouchingAnything) {
    // With the guard held elsewhere the run still ends with 0, and no release is logged because
    // this run did not get the guard.
    fake.system.guardHeldElsewhere = true;
    EXPECT_EQ(Start("/s"), 0);
    EXPECT_EQ(fake.log.calls, (std::vector<std::string>{"SetIdlePriority", "CreateInstanceGuard Mutex_Vasksaver"}));
}

TEST_F(EntryFixture, PreviewOpensTheArchiveFromTheInstallFolder) {
    // No archive is put in the fake here: the attempt to map it is logged all the same, and the
    // preview still ends with 0.
    EXPECT_EQ(Start("/p 1234"), 0);
    EXPECT_EQ(fake.log.Matching("MapFile"), std::vector<std::string>{"MapFile /opt/hm/resource.dat"});
    EXPECT_EQ(fake.log.Count("CreateInstanceGuard"), 0);
    EXPECT_EQ(fake.log.Count("RegisterClass DX6APP"), 0);
}

}  // namespace
