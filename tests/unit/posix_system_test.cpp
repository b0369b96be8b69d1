// The POSIX system services, against the real kernel: clocks, the instance
// guard across processes, the registry stand-in, starting programs.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sdl/PosixSystem.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder that removes itself.
struct TempFolder {
    TempFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array. Each object gets a folder of its own, which lets tests run side by side without
        // meeting each other's files.
        char pattern[] = "/tmp/hm-posix-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() {
        // The error_code overload reports through its argument instead of throwing, since an
        // exception leaving a destructor would end the whole test run. remove_all deletes symbolic
        // links themselves and does not follow them, so a link to the helper program inside the
        // folder costs only the link.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// The helper program with pipes on its standard input and output.
struct Helper {
    // Above zero only while there is a child still to be collected. Wait sets it back to -1, which
    // is how the destructor knows that a test has already ended the helper itself.
    pid_t pid = -1;
    int input = -1;   // write end of the helper's stdin
    int output = -1;  // read end of the helper's stdout

    explicit Helper(const std::vector<std::string>& args) {
        int in[2], out[2];
        // Close-on-exec keeps these pipe ends out of other programs started later. If a second
        // helper inherited the write end of this one's stdin, closing it here would not give this
        // helper an end of file while the second still ran. If a pipe cannot be made, pid stays -1
        // and ReadLine returns an empty line, so the test's comparison fails.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            // The descriptors made by dup2 do not carry the close-on-exec flag, so after execv the
            // helper keeps just these two of the four pipe ends, as its standard input and output.
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            // argv[0] is the helper's own path and the test's words follow. For {"guard", folder,
            // name} the helper sees argc 4, with "guard" in argv[1]. The closing null pointer is
            // required by execv.
            std::vector<char*> argv{const_cast<char*>(HM_TEST_HELPER)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(HM_TEST_HELPER, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // that the child copied from the test program, which would otherwise run or be printed
            // twice.
            _exit(127);
        }
        // The parent drops the helper's ends. If it kept out[1] open, ReadLine would block forever
        // after a helper died without writing, because the pipe would still have a writer.
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~Helper() {
        // The check matters because waitpid with -1 collects any child, so it could take the exit
        // status of another helper that is still in use.
        if (pid > 0) Wait();
        if (output >= 0) close(output);
    }

    // Reads one byte at a time so that nothing after the newline is consumed and lost to the next
    // call. It blocks until the helper writes a full line or ends. At end of file it returns what
    // came so far, which is an empty string if there was nothing.
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(output, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Closes the helper's standard input and collects it; its exit status.
    int Wait() {
        // The close has to come before the waiting: a helper that stays alive until its input ends
        // would otherwise wait for us while we wait for it. Setting input to -1 keeps a later call
        // from closing a descriptor number that may have been reused.
        if (input >= 0) close(input);
        input = -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return status;
    }
    void Kill() {
        // SIGKILL cannot be caught, so the helper gets no chance to release anything. Wait then
        // returns only once the process is gone, so whatever the test checks next does not race
        // with its end.
        kill(pid, SIGKILL);
        Wait();
    }
};

// A file that is missing or cannot be opened gives an empty string, the same as an empty file.
// Comparing with the expected text therefore fails normally and nothing is thrown.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Restores an environment variable when the test ends.
struct EnvGuard {
    // Declare the guard before the first setenv or unsetenv of the test, because the value to
    // restore is taken here. It is copied into a string since the pointer from getenv may stop
    // being valid when the environment changes.
    explicit EnvGuard(const char* name) : name(name) {
        const char* value = std::getenv(name);
        had = value != nullptr;
        if (had) saved = value;
    }
    ~EnvGuard() {
        if (had) {
            setenv(name, saved.c_str(), 1);
        } else {
            // A variable that was not set is removed again and not set to "", as code that reads
            // it may tell the two apart.
            unsetenv(name);
        }
    }
    // Only the pointer is kept, so the name must outlive the guard. The callers pass string
    // literals.
    const char* name;
    bool had = false;
    std::string saved;
};

// A writable array, because argv holds char* and not const char*. Tests that do not care about the
// command line pass this with argc 1.
char program[] = "/usr/bin/hollowmere";
char* programArgv[] = {program, nullptr};

}  // namespace

TEST(PosixSystem, CommandLineQuotesOnlyASpacedProgramPath) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* expected;
    };
    // Only the first word is ever quoted, and only when it holds a space: "two words" as an
    // argument stays bare. A quote inside a spaced path is left out, so /opt/a"b c/hm becomes
    // "/opt/ab c/hm". Words are joined by one space each, so the empty argument in hm, "", -s
    // shows up as two spaces in a row.
    const Case cases[] = {
        {"program alone", {"/usr/bin/hollowmere"}, "/usr/bin/hollowmere"},
        {"one switch", {"/usr/bin/hollowmere", "-s"}, "/usr/bin/hollowmere -s"},
        {"spaced program path", {"/opt/my saver/hollowmere", "/p", "1234"}, "\"/opt/my saver/hollowmere\" /p 1234"},
        {"arguments are never quoted", {"hm", "/c:12", "two words"}, "hm /c:12 two words"},
        {"quote inside a spaced path is dropped", {"/opt/a\"b c/hm", "-s"}, "\"/opt/ab c/hm\" -s"},
        {"empty argument keeps its separator", {"hm", "", "-s"}, "hm  -s"},
        {"no arguments at all", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const while argv needs writable characters, so the strings are copied. The
        // copy is not resized afterwards, which keeps the pointers in argv valid. With no
        // arguments argv holds just the null pointer and argc is 0.
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& arg : storage) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        EXPECT_EQ(BuildCommandLine(argc, argv.data()), c.expected);
        PosixSystem system(argc, argv.data());
        EXPECT_EQ(system.GetCommandLine(), c.expected);
    }
}

TEST(PosixSystem, ClocksShareOneMonotonicSource) {
    PosixSystem system(1, programArgv);
    std::int64_t frequency = 0;
    ASSERT_TRUE(system.QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1000000000);

    std::int64_t before = 0, after = 0;
    // The order of the four readings carries the checks below: tick, counter, sleep, counter,
    // tick. Both counter readings lie between the two ticks, so the last counter value in
    // milliseconds cannot be past tickAfter.
    std::uint32_t tickBefore = system.GetTickCount();
    ASSERT_TRUE(system.QueryPerformanceCounter(&before));
    system.Sleep(5);
    ASSERT_TRUE(system.QueryPerformanceCounter(&after));
    std::uint32_t tickAfter = system.GetTickCount();

    // nanosleep never returns early, so at least 5 ms of counter pass.
    EXPECT_GE(after - before, 5000000);
    // The tick count is the same clock in milliseconds, cut to 32 bits;
    // compared as distances so a wrap in between does not matter.
    std::uint32_t counterTick = static_cast<std::uint32_t>(static_cast<std::uint64_t>(after) / 1000000u);
    // Unsigned subtraction gives the distance even across a wrap: from 4294967294 to 3 it is 5.
    EXPECT_LE(static_cast<std::uint32_t>(counterTick - tickBefore), static_cast<std::uint32_t>(tickAfter - tickBefore));
    // Cutting to whole milliseconds does not spoil the bound. A start at 10.9 ms reads 10, the end
    // at 15.9 ms or later reads 15 or more, and the difference is still at least 5.
    EXPECT_GE(static_cast<std::uint32_t>(tickAfter - tickBefore), 5u);
}

namespace {
// volatile sig_atomic_t is the type a signal handler may write while the interrupted code reads
// it.
volatile sig_atomic_t signalsSeen = 0;
void CountSignal(int) { signalsSeen = signalsSeen + 1; }
}  // namespace

TEST(PosixSystem, SleepRunsItsFullTimeThroughSignals) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No SA_RESTART: every signal cuts nanosleep short with EINTR.
        struct sigaction action {};
        action.sa_handler = CountSignal;
        sigaction(SIGUSR1, &action, nullptr);
        PosixSystem system(1, programArgv);
        std::int64_t start = 0, end = 0;
        // The start is read before the parent is told to begin, so no signal can arrive before the
        // measured time has started.
        system.QueryPerformanceCounter(&start);
        (void)!write(ready[1], "r", 1);
        system.Sleep(300);
        system.QueryPerformanceCounter(&end);
        // The exit code carries the verdict to the parent: 2 means no signal arrived and the run
        // proved nothing, 1 means the sleep was too short, 0 means it lasted the full 300 ms.
        if (signalsSeen == 0) _exit(2);
        _exit(end - start >= 300000000 ? 0 : 1);
    }
    char byte;
    // Waits until the child has its handler in place. A SIGUSR1 sent sooner would kill it, as that
    // is the default action.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // The signals go out at roughly 20, 40, 60, 80 and 100 ms, well inside the 300 ms sleep, so
    // the sleep has to be resumed several times with the time that is left.
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(child, SIGUSR1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the signals never reached the sleeper";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Sleep returned early after a signal";
}

TEST(PosixSystem, SetIdlePriorityMovesTheProcessToTheIdleScheduler) {
    // The check runs in a helper process so that the test program keeps its own scheduling for the
    // tests that follow.
    Helper helper({"idle"});
    EXPECT_EQ(helper.ReadLine(), "idle");
}

// Each test gets an empty lock folder of its own, so neither another test nor a running copy of
// the program can hold the guard it asks for. The folder is declared before the system and so is
// destroyed after it.
class InstanceGuard : public ::testing::Test {
protected:
    InstanceGuard() { system.SetLockFolder(folder.path); }
    TempFolder folder;
    PosixSystem system{1, programArgv};
    const char* name = "Mutex_Vasksaver";
};

TEST_F(InstanceGuard, OneHolderAtATimeAcrossProcesses) {
    ASSERT_EQ(system.CreateInstanceGuard(name), GuardResult::Created);
    {
        // The inner block ends this helper before the test goes on: its destructor closes the
        // input and waits.
        Helper second({"guard", folder.path, name});
        EXPECT_EQ(second.ReadLine(), "exists");
    }
    {
        // A different name is a different guard.
        Helper other({"guard", folder.path, "Another_Name"});
        EXPECT_EQ(other.ReadLine(), "created");
    }

    system.ReleaseInstanceGuard();
    // Stays outside a block because it has to go on holding the guard while this process tries for
    // it and is refused.
    Helper holder({"guard", folder.path, name});
    ASSERT_EQ(holder.ReadLine(), "created");
    EXPECT_EQ(system.CreateInstanceGuard(name), GuardResult::AlreadyExists);

    holder.Wait();  // it releases and ends
    EXPECT_EQ(system.CreateInstanceGuard(name), GuardResult::Created);
}

TEST_F(InstanceGuard, AKilledHolderLeavesNoGuardBehind) {
    Helper holder({"guard", folder.path, name});
    ASSERT_EQ(holder.ReadLine(), "created");
    ASSERT_EQ(system.CreateInstanceGuard(name), GuardResult::AlreadyExists);
    holder.Kill();
    EXPECT_EQ(system.CreateInstanceGuard(name), GuardResult::Created);
}

TEST_F(InstanceGuard, ProgramsStartedMeanwhileDoNotInheritTheGuard) {
    // The guard must be taken before the bystander is forked. Helper closes no other descriptors
    // before execv, so anything the guard left inheritable would reach the bystander, stay open
    // there after the release, and could make the next helper print "exists".
    ASSERT_EQ(system.CreateInstanceGuard(name), GuardResult::Created);
    // A long-lived child forked and exec'd while we hold the guard.
    Helper bystander({"guard", folder.path, "Bystander"});
    ASSERT_EQ(bystander.ReadLine(), "created");
    system.ReleaseInstanceGuard();

    Helper next({"guard", folder.path, name});
    EXPECT_EQ(next.ReadLine(), "created");
}

TEST_F(InstanceGuard, NameCannotLeaveTheLockFolder) {
    // Dots, slashes and the space each turn into an underscore: "../" gives "___", and "x y."
    // gives "x_y_". For user id 1000 the file is hollowmere-___escape_x_y_-1000.lock, directly
    // inside the lock folder.
    std::string expected =
        folder.path + "/hollowmere-___escape_x_y_-" + std::to_string(getuid()) + ".lock";
    EXPECT_EQ(system.LockFilePath("../escape/x y."), expected);
    ASSERT_EQ(system.CreateInstanceGuard("../escape/x y."), GuardResult::Created);
    EXPECT_TRUE(fs::is_regular_file(expected));
    EXPECT_FALSE(fs::exists(fs::path(folder.path).parent_path() / "escape"));
}

TEST_F(InstanceGuard, FailsRatherThanFollowALinkOrUseAMissingFolder) {
    std::string target = folder.path + "/target";
    std::ofstream(target) << "keep";
    // The link sits exactly where the lock file would go. The result must be Failed and not
    // AlreadyExists, and the unchanged "keep" shows that the target was neither emptied nor
    // written through the link.
    fs::create_symlink(target, system.LockFilePath(name));
    EXPECT_EQ(system.CreateInstanceGuard(name), GuardResult::Failed);
    EXPECT_EQ(ReadFile(target), "keep");

    system.SetLockFolder(folder.path + "/missing");
    EXPECT_EQ(system.CreateInstanceGuard(name), GuardResult::Failed);
}

TEST_F(InstanceGuard, IgnoresALockFilePlantedByAnotherUser) {
    // In a shared /tmp someone else could create our lock file and hold it.
    std::string path = system.LockFilePath(name);
    std::ofstream(path) << "";
    // Adding 1 to our own id gives an owner that is surely someone else, and -1 leaves the group
    // as it is. Without the right to give files away the case cannot be set up, so it is skipped
    // and not counted as a failure.
    if (chown(path.c_str(), getuid() + 1, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "giving a file away needs root";
    }
    // With every permission granted, the refusal has to come from the owner of the file and not
    // from its mode.
    fs::permissions(path, fs::perms::all);
    EXPECT_EQ(system.CreateInstanceGuard(name), GuardResult::Failed);
}

TEST(PosixSystem, LockFolderIsTheRuntimeFolderOnlyWhenUsable) {
    TempFolder runtime;
    std::string file = runtime.path + "/file";
    std::ofstream(file) << "x";
    EnvGuard restore("XDG_RUNTIME_DIR");
    struct Case {
        const char* name;
        bool set;
        std::string value;
        std::string expected;
    };
    // A value counts only if it is an absolute path to an existing folder, and a trailing slash is
    // cut off. Everything else falls back to /tmp, with an empty value treated like an unset one.
    const Case cases[] = {
        {"usable folder", true, runtime.path, runtime.path},
        {"trailing slash", true, runtime.path + "/", runtime.path},
        {"missing folder", true, runtime.path + "/missing", "/tmp"},
        {"a file", true, file, "/tmp"},
        {"relative", true, "relative", "/tmp"},
        {"empty", true, "", "/tmp"},
        {"unset", false, "", "/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set) {
            setenv("XDG_RUNTIME_DIR", c.value.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        EXPECT_EQ(DefaultLockFolder(), c.expected);
        // A new object for each case, so it is sure to work with the value set just above.
        EXPECT_EQ(PosixSystem(1, programArgv).LockFolder(), c.expected);
    }
}

TEST(PosixSystem, RegistryKnowsOnlyTheInstalledDataFolder) {
    TempFolder data;
    PosixSystem system(1, programArgv, data.path);  // no trailing '/': one is added
    const char* key = "SOFTWARE\\VaskDesign\\Hollowmere";
    // A recognisable starting value: a failed read must leave the caller's string alone, which is
    // checked after both failures.
    std::string value = "untouched";

    EXPECT_FALSE(system.ReadRegistryString(RegistryRoot::LocalMachine, key, "InstallPath", &value));
    fs::create_directory(data.path + "/resource.dat");
    EXPECT_FALSE(system.ReadRegistryString(RegistryRoot::LocalMachine, key, "InstallPath", &value))
        << "a folder named resource.dat is no archive";
    EXPECT_EQ(value, "untouched");
    // The folder has to go first, since a regular file cannot be created under a name that a
    // folder holds.
    fs::remove(data.path + "/resource.dat");

    std::ofstream(data.path + "/resource.dat") << "archive";
    ASSERT_TRUE(system.ReadRegistryString(RegistryRoot::LocalMachine, key, "InstallPath", &value));
    EXPECT_EQ(value, data.path + "/");
    // Emptied so that the second read has to fill it again. Key and value names are matched
    // without regard to case.
    value.clear();
    EXPECT_TRUE(system.ReadRegistryString(RegistryRoot::LocalMachine, "software\\vaskdesign\\HOLLOWMERE",
                                          "installpath", &value));
    EXPECT_EQ(value, data.path + "/");

    struct Case {
        const char* name;
        RegistryRoot root;
        const char* key;
        const char* value;
    };
    // The archive exists by now, so each refusal comes from the root, key or value name and not
    // from missing data. Both a shorter and a longer key are refused, which rules out matching by
    // prefix. The number must still be 7 after a failed read.
    const Case absent[] = {
        {"other root", RegistryRoot::CurrentUser, key, "InstallPath"},
        {"other key", RegistryRoot::LocalMachine, "SOFTWARE\\VaskDesign", "InstallPath"},
        {"longer key", RegistryRoot::LocalMachine, "SOFTWARE\\VaskDesign\\Hollowmere\\x", "InstallPath"},
        {"other value", RegistryRoot::LocalMachine, key, "Install"},
        {"password setting", RegistryRoot::CurrentUser, "Control Panel\\Desktop", "ScreenSaveUsePassword"},
    };
    for (const Case& c : absent) {
        SCOPED_TRACE(c.name);
        std::string text;
        std::uint32_t number = 7;
        EXPECT_FALSE(system.ReadRegistryString(c.root, c.key, c.value, &text));
        EXPECT_FALSE(system.ReadRegistryDword(c.root, c.key, c.value, &number));
        EXPECT_EQ(number, 7u);
    }

    std::string configured = ConfiguredDataFolder();
    // Stops the test here if the string is empty, because back() on an empty string is undefined.
    ASSERT_FALSE(configured.empty());
    EXPECT_EQ(configured.back(), '/');
}

TEST(PosixSystem, DataFolderFollowsTheInstalledTree) {
    TempFolder root;
    // This folder is never created, so the cases that expect it also show that the fallback is
    // returned without being looked at.
    const std::string configured = root.path + "/configured";  // no trailing '/': one is added
    auto makeTree = [&](const std::string& prefix, bool archive) {
        fs::create_directories(prefix + "/bin");
        fs::create_directories(prefix + "/share/hollowmere");
        if (archive) std::ofstream(prefix + "/share/hollowmere/resource.dat") << "archive";
    };
    makeTree(root.path + "/moved", true);
    makeTree(root.path + "/empty", false);
    makeTree(root.path + "/odd", false);
    // The tree was made without an archive to leave this name free. A mere existence check would
    // take the folder for the archive.
    fs::create_directory(root.path + "/odd/share/hollowmere/resource.dat");
    // A build tree: the archive beside the program, none under ../share.
    fs::create_directories(root.path + "/build");
    std::ofstream(root.path + "/build/resource.dat") << "archive";

    struct Case {
        const char* name;
        std::string program;
        std::string expected;
    };
    // A program at P/bin/hollowmere leads to P/share/hollowmere/ if a regular resource.dat is
    // there. All other cases give the configured folder with a slash added, including paths that
    // have no folder part to start from.
    const Case cases[] = {
        {"installed under another prefix", root.path + "/moved/bin/hollowmere", root.path + "/moved/share/hollowmere/"},
        {"prefix without the archive", root.path + "/empty/bin/hollowmere", configured + "/"},
        {"a folder named resource.dat", root.path + "/odd/bin/hollowmere", configured + "/"},
        {"build tree", root.path + "/build/hollowmere", configured + "/"},
        {"program in the root folder", "/hollowmere", configured + "/"},
        {"no folder at all", "hollowmere", configured + "/"},
        {"unknown program path", "", configured + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DataFolderFor(c.program, configured), c.expected);
    }

    // The registry stand-in answers with that folder, and stays silent when
    // the folder it was given has no archive (the program's folder is used).
    const char* key = "SOFTWARE\\VaskDesign\\Hollowmere";
    std::string value;
    PosixSystem installed(1, programArgv, DataFolderFor(root.path + "/moved/bin/hollowmere", configured));
    ASSERT_TRUE(installed.ReadRegistryString(RegistryRoot::LocalMachine, key, "InstallPath", &value));
    EXPECT_EQ(value, root.path + "/moved/share/hollowmere/");
    // The build tree falls back to the configured folder, which does not exist and so has no
    // archive, and the read fails.
    PosixSystem buildTree(1, programArgv, DataFolderFor(root.path + "/build/hollowmere", configured));
    EXPECT_FALSE(buildTree.ReadRegistryString(RegistryRoot::LocalMachine, key, "InstallPath", &value));
}

TEST(PosixSystem, ModuleFileNameIsTheRunningBinary) {
    PosixSystem system(1, programArgv);
    std::string path = system.GetModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // The name is that of the test binary itself, so renaming the build target means changing it
    // here. It also shows that the path is not taken from argv, which says /usr/bin/hollowmere.
    EXPECT_EQ(fs::path(path).filename(), "hm_tests");
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

TEST(PosixSystem, StartProcessRunsTheExactPathWithoutAShell) {
    TempFolder folder;
    // A shell would split this at the space and run "touch" after the ';'.
    std::string odd = folder.path + "/a b;touch pwned";
    fs::create_directory(odd);
    std::string path = odd + "/run me;x";
    // A link gives the helper the awkward name without copying it. The system runs the target,
    // while argv[0] can still carry the path as it was given.
    fs::create_symlink(HM_TEST_HELPER, path);
    std::string touched = folder.path + "/touched";
    EnvGuard restore("HM_HELPER_TOUCH");
    // StartProcess takes nothing but a path, so the environment is the way to tell the helper
    // where to write its report.
    setenv("HM_HELPER_TOUCH", touched.c_str(), 1);

    PosixSystem system(1, programArgv);
    ASSERT_TRUE(system.StartProcess(path));
    // Not a timing check: a bounded wait for a child that may be slow to run.
    for (int i = 0; i < 1000 && !fs::exists(touched); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One argument, the path itself; the environment came along.
    EXPECT_EQ(ReadFile(touched), "argc=1\nargv0=" + path + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST(PosixSystem, StartProcessReportsWhatCannotRun) {
    TempFolder folder;
    std::string plain = folder.path + "/plain";
    std::ofstream(plain) << "#!/bin/sh\nexit 0\n";  // not executable
    PosixSystem system(1, programArgv);
    struct Case {
        const char* name;
        std::string path;
    };
    // In each case the failure has to come back to the caller as false and not get lost in a child
    // process. The plain file has valid script text, so only its missing execute permission stands
    // in the way.
    const Case cases[] = {
        {"missing", folder.path + "/missing"},
        {"not executable", plain},
        {"a folder", folder.path},
        {"bare name is not looked up in PATH", "sh"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(system.StartProcess(c.path));
    }
}

TEST(PosixSystem, CursorCounterCountsBothWays) {
    PosixSystem system(1, programArgv);
    // The steps share one object and build on each other, so their order matters. The count starts
    // at 0, each call returns the new value, and it may go above 0: hide, hide, show, show, show,
    // hide gives -1, -2, -1, 0, 1, 0.
    const struct {
        bool show;
        int expected;
    } steps[] = {{false, -1}, {false, -2}, {true, -1}, {true, 0}, {true, 1}, {false, 0}};
    for (const auto& step : steps) EXPECT_EQ(system.ShowCursor(step.show), step.expected);
    EXPECT_FALSE(system.IsWin9xFamily());
}

TEST(PosixSystem, MapFileGivesTheFileBytes) {
    TempFolder folder;
    std::string path = folder.path + "/data.bin";
    std::ofstream(path, std::ios::binary) << "abc";
    PosixSystem system(1, programArgv);
    std::unique_ptr<MappedFile> mapped = system.MapFile(path);
    ASSERT_NE(mapped, nullptr);
    // The size is asserted first because the next line reads exactly 3 bytes. The length is passed
    // explicitly, as mapped bytes need not end in a zero.
    ASSERT_EQ(mapped->Size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->Data()), 3), "abc");
}

TEST(PosixSystem, ASleepEndsWhenItsBreakerSaysSo) {
    PosixSystem system(1, programArgv);
    int asked = 0;
    // Answers false, false, then true. The count checked at the end must be exactly 3, so the
    // breaker is not asked again once it has said yes.
    system.SetSleepBreaker([&asked] { return ++asked == 3; });
    // A minute unless the breaker ends it: the third look does.
    system.Sleep(60000);
    EXPECT_EQ(asked, 3);
}

// Stop signals, in a child because their handlers are process-wide: before
// the run holds anything a stop ends the process at once with 0; after
// HoldStops it is a request that a sleep answers, and the process goes on.
TEST(PosixSystem, StopSignalsEndAtOnceThenBecomeRequests) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        for (bool held : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(signalNumber)) + (held ? ", held" : ", not held"));
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                alarm(20);  // a sleep that never ends fails the test instead of hanging it
                // The handlers must be in place before the ready byte is written, or the parent's
                // signal could meet the default action and kill the child.
                PosixSystem::CatchStopSignals();
                if (held) PosixSystem::HoldStops();
                PosixSystem system(1, programArgv);
                (void)!write(ready[1], "r", 1);
                system.Sleep(60000);
                // Only a held stop gets here, and it must be known.
                _exit(system.StopRequested() ? 7 : 3);
            }
            char byte;
            ASSERT_EQ(read(ready[0], &byte, 1), 1);
            // Gives the child time to get from the write into its sleep, so that the signal
            // normally arrives while it sleeps.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kill(child, signalNumber);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            close(ready[0]);
            close(ready[1]);
            // Tells an orderly exit from a death by signal, whether by the stop signal itself or
            // by the alarm after 20 seconds, and names the signal.
            ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            // A held stop ends the sleep and the child reports 7. One that is not held ends the
            // process with 0 before it can reach its own _exit. A 3 would mean that the sleep
            // ended with no stop on record.
            EXPECT_EQ(WEXITSTATUS(status), held ? 7 : 0);
        }
    }
}
