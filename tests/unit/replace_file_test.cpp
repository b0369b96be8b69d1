// Replacing a file whole on the real file system: the old file's mode and
// owner, symlinks written through, folders made, failures that leave the old
// file as it was, and two processes replacing the same file at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/sdl/PosixSystem.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file. Where a test
// expects empty contents, only the check of the folder's names shows that the file exists.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line already sees the whole text on disk.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct ReplaceFile : ::testing::Test {
    ReplaceFile() : system(1, argv) {
        // mkdtemp writes the folder's final name over the X characters, so it needs a writable
        // array and not a literal. It makes the folder with mode 0700.
        char pattern[] = "/tmp/hm-replace-XXXXXX";
        root = mkdtemp(pattern);
    }
    ~ReplaceFile() override {
        // The overload with an error code does not report file system errors by throwing, which a
        // destructor must not do.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The names in a folder, to see that no temporary file was left behind.
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        std::error_code ignored;
        // A folder that cannot be read gives an empty list here and so fails the comparison in the
        // test.
        for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
        // The iteration order of a folder is unspecified; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    struct stat Stat(const std::string& path) const {
        // Zeroed first, so a failed stat returns zeros beside the reported failure and not stray
        // memory.
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info;
    }

    char program[10] = "hm_tests";
    // Members are initialised in the order they are declared, so program and argv must stay above
    // system: its constructor is handed argv.
    char* argv[2] = {program, nullptr};
    PosixSystem system;
    std::string root;
};

TEST_F(ReplaceFile, NewFileAndReplacedFileHoldExactlyTheContents) {
    const std::string path = root + "/settings.xml";
    // A marker that must survive all three calls: success leaves the error text alone.
    std::string error = "untouched";
    // Large enough to take more than one write on some systems, with zero bytes inside.
    std::string big(3 * 1024 * 1024, 'x');
    // Contents handled as a C string would end here, at 1000 bytes.
    big[1000] = '\0';
    // The order matters: the first round creates the file, the second grows it, and the third
    // shrinks it from 3 MiB to nothing, so any tail of the old file would show.
    for (const std::string& contents : {std::string("first"), big, std::string()}) {
        ASSERT_TRUE(system.ReplaceFile(path, contents, &error)) << error;
        EXPECT_EQ(ReadText(path), contents);
        EXPECT_EQ(Names(root), std::vector<std::string>{"settings.xml"});
    }
    EXPECT_EQ(error, "untouched");
}

TEST_F(ReplaceFile, KeepsTheOldFilesModeAndOwner) {
    const std::string path = root + "/settings.xml";
    std::string error;
    ASSERT_TRUE(system.ReplaceFile(path, "new", &error)) << error;
    // A file of our own making is private to the user.
    EXPECT_EQ(Stat(path).st_mode & 07777, 0600u);
    // With 0400 the user may not write to the old file, and the replacement must still succeed and
    // hand that mode on.
    for (mode_t mode : {0644u, 0640u, 0400u, 0755u}) {
        // The mode prints in decimal, here and in the contents: 0644 shows as 420.
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(system.ReplaceFile(path, "mode " + std::to_string(mode), &error)) << error;
        EXPECT_EQ(Stat(path).st_mode & 07777, mode);
        EXPECT_EQ(ReadText(path), "mode " + std::to_string(mode));
    }
    // Giving a file to another user takes root, so other users skip this part. The ids differ from
    // root's own, so a new file left with its maker's owner would fail.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(system.ReplaceFile(path, "owned", &error)) << error;
        EXPECT_EQ(Stat(path).st_uid, 65534u);
        EXPECT_EQ(Stat(path).st_gid, 65534u);
    }
}

TEST_F(ReplaceFile, WritesThroughAChainOfSymlinksAndKeepsThem) {
    fs::create_directories(root + "/dotfiles/hm");
    fs::create_directories(root + "/config/hollowmere");
    const std::string target = root + "/dotfiles/hm/settings.xml";
    WriteText(target, "old");
    // Differs from the 0600 of a newly made file, so the mode check below can tell a kept mode
    // from a default one.
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    // settings.xml -> middle (absolute) -> ../../dotfiles/hm/settings.xml (relative to its own folder)
    const std::string middle = root + "/config/middle";
    // A relative link counts from the folder that holds it, here config, so one step up reaches
    // root. Counted from config/hollowmere, where the first link lies, it would lead to
    // config/dotfiles and the target would stay "old".
    fs::create_symlink("../dotfiles/hm/settings.xml", middle);
    const std::string link = root + "/config/hollowmere/settings.xml";
    fs::create_symlink(middle, link);
    std::string error;
    ASSERT_TRUE(system.ReplaceFile(link, "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), middle);
    EXPECT_TRUE(fs::is_symlink(middle));
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(Stat(target).st_mode & 07777, 0644u);
    EXPECT_EQ(Names(root + "/dotfiles/hm"), std::vector<std::string>{"settings.xml"});
    EXPECT_EQ(Names(root + "/config/hollowmere"), std::vector<std::string>{"settings.xml"});

    // A link to a file not made yet makes the file, and its folders.
    const std::string dangling = root + "/config/dangling";
    fs::create_symlink(root + "/later/deep/settings.xml", dangling);
    ASSERT_TRUE(system.ReplaceFile(dangling, "made", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadText(root + "/later/deep/settings.xml"), "made");
}

TEST_F(ReplaceFile, MakesMissingFoldersPrivate) {
    fs::create_directories(root + "/home");
    // Set explicitly because the mode given by create_directories depends on the umask.
    ASSERT_EQ(chmod((root + "/home").c_str(), 0755), 0);
    const std::string path = root + "/home/.config/hollowmere/settings.xml";
    std::string error;
    ASSERT_TRUE(system.ReplaceFile(path, "made", &error)) << error;
    EXPECT_EQ(ReadText(path), "made");
    EXPECT_EQ(Stat(root + "/home/.config").st_mode & 0777, 0700u);
    EXPECT_EQ(Stat(root + "/home/.config/hollowmere").st_mode & 0777, 0700u);
    // Folders that were there keep their mode.
    EXPECT_EQ(Stat(root + "/home").st_mode & 0777, 0755u);
}

struct FailureCase {
    const char* name;
    std::string path;     // what is replaced
    std::string blamed;   // the reason is "<blamed>: <strerror>"
    std::string message;
};

TEST_F(ReplaceFile, FailuresLeaveWhatWasThereAndSayWhy) {
    // Each fails for root as much as for anyone else.
    WriteText(root + "/plain", "a plain file");
    // The folder in the target's place has a child, so the test can see that it was neither
    // removed nor emptied.
    fs::create_directories(root + "/folder/settings.xml/inside");
    // A link may be made before its target exists, so the two can point at each other.
    fs::create_symlink(root + "/loop-b", root + "/loop-a");
    fs::create_symlink(root + "/loop-a", root + "/loop-b");
    const std::vector<std::string> before = Names(root);
    const FailureCase cases[] = {
        {"the parent is a plain file", root + "/plain/settings.xml", root + "/plain", "Not a directory"},
        {"a plain file further up", root + "/plain/deeper/settings.xml", root + "/plain", "Not a directory"},
        {"the target is a folder", root + "/folder/settings.xml", root + "/folder/settings.xml", "Is a directory"},
        {"a loop of symlinks", root + "/loop-a", root + "/loop-a", "Too many levels of symbolic links"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(system.ReplaceFile(c.path, "new contents", &error));
        // The path blamed is the one in the way, not the one asked for: for
        // plain/deeper/settings.xml it is plain.
        EXPECT_EQ(error, c.blamed + ": " + c.message);
        EXPECT_EQ(ReadText(root + "/plain"), "a plain file");
        EXPECT_EQ(Names(root), before);
        EXPECT_EQ(Names(root + "/folder/settings.xml"), std::vector<std::string>{"inside"});
    }
}

TEST_F(ReplaceFile, AReadOnlyFolderLeavesTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string path = root + "/settings.xml";
    WriteText(path, "old");
    // Without write permission on the folder no entry in it can be made or renamed, while the old
    // file itself stays readable.
    ASSERT_EQ(chmod(root.c_str(), 0500), 0);
    std::string error;
    EXPECT_FALSE(system.ReplaceFile(path, "new", &error));
    // Restored before the checks so that the fixture can delete the folder. The call above is an
    // EXPECT, which does not return early, so this line is reached even when it fails.
    chmod(root.c_str(), 0700);
    EXPECT_EQ(error, root + ": Permission denied");
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(Names(root), std::vector<std::string>{"settings.xml"});
}

TEST_F(ReplaceFile, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    const std::string path = root + "/settings.xml";
    const std::string old(5000, 'o');
    WriteText(path, old);
    // The file-size limit stops the writing part way, for root too.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal would kill the child by default. Ignored, it lets the write past 1000 bytes
        // fail with an error that ReplaceFile can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool replaced = system.ReplaceFile(path, std::string(4000, 'n'), &error);
        // _exit runs no destructors, so the child does not delete the folder the parent is about
        // to check. The verdict travels in the exit code.
        _exit(!replaced && error.find(": File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the replacement failed with the reason";
    EXPECT_EQ(ReadText(path), old);
    EXPECT_EQ(Names(root), std::vector<std::string>{"settings.xml"});
}

TEST_F(ReplaceFile, TwoProcessesAtOnceLeaveOneWholeVersion) {
    // The folders do not exist yet, so both writers may also meet while making them.
    const std::string path = root + "/config/hollowmere/settings.xml";
    // Versions of different lengths, each recognisable whole.
    auto version = [](char letter, int round) {
        return std::string(letter == 'a' ? 70000 : 30000, letter) + "\nround " + std::to_string(round) + "\n";
    };
    // Accepts only the letter's full count followed by the round line. An 'a' version cut after
    // 50000 letters has no newline, so end is npos and not 70000.
    auto whole = [&](const std::string& text) {
        if (text.empty()) return false;
        const char letter = text[0];
        const std::size_t end = text.find('\n');
        if (letter != 'a' && letter != 'b') return false;
        if (end != (letter == 'a' ? 70000u : 30000u)) return false;
        if (text.find_first_not_of(letter) != end) return false;
        return text.compare(end, 7, "\nround ") == 0 && text.back() == '\n';
    };
    std::vector<pid_t> writers;
    for (char letter : {'a', 'b'}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char name[] = "writer";
            char* args[] = {name, nullptr};
            PosixSystem own(1, args);
            for (int round = 0; round < 300; ++round) {
                std::string error;
                if (!own.ReplaceFile(path, version(letter, round), &error)) _exit(1);
            }
            _exit(0);
        }
        writers.push_back(pid);
    }
    // Read while they write: every read finds one whole version (or none yet).
    int reads = 0, torn = 0;
    std::vector<int> statuses;
    while (statuses.size() < writers.size()) {
        // Only our writers: other tests may have children of their own.
        for (pid_t& pid : writers) {
            int status = 0;
            // WNOHANG keeps the reading going while the writers run. A reaped pid becomes 0 and is
            // skipped, since waitpid with 0 would take any child of the process group.
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                statuses.push_back(status);
                pid = 0;
            }
        }
        std::ifstream in(path, std::ios::binary);
        // Until the first replacement there is no file; the loop condition still notices writers
        // that have ended.
        if (!in) continue;
        std::stringstream s;
        s << in.rdbuf();
        ++reads;
        // Counted and not asserted, so the loop runs on until both writers are reaped.
        if (!whole(s.str())) ++torn;
    }
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(whole(ReadText(path)));
    EXPECT_EQ(Names(root + "/config/hollowmere"), std::vector<std::string>{"settings.xml"});
}

}  // namespace
