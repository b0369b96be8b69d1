#pragma once
// Checklist of the POSIX system services:
// - command line: rebuilt from argv (see BuildCommandLine for the quoting);
// - idle priority: SCHED_IDLE for the calling thread, result ignored;
// - clocks: CLOCK_MONOTONIC; the tick count is its milliseconds truncated to
//   32 bits (it wraps like the original), the counter runs in nanoseconds;
// - sleep: nanosleep, resumed after signals;
// - single-instance guard: flock on a lock file, so the kernel drops it when
//   the holder dies, however it dies;
// - registry: emulated; only InstallPath answers (the data folder of the
//   installed tree, see InstalledDataFolder, when it holds resource.dat),
//   every other value is absent;
// - module path: /proc/self/exe;
// - starting a program: posix_spawn of the exact path, no shell, no search,
//   no arguments, environment inherited;
// - platform family: never the one with self-checked passwords;
// - cursor: a show counter; whether it shows goes to the window system,
//   which applies it once its video is up;
// - file "mapping": the whole file read into memory once, see PosixFile.h;
// - replacing a file: through its symlinks to the final target, missing
//   folders made 0700, a mkostemp sibling written whole, fsync'ed, given the
//   old file's mode and owner (the owner only where allowed), renamed over
//   it; a new file is 0600. Any failure removes the sibling and leaves the
//   old file as it was.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/System.h"

// The command line as one text, the form the run-mode parser expects: the
// program path first, in double quotes when it contains a space (double quotes
// inside it are dropped, since the parser ends a quoted name at the next
// quote), then every further argument after one space, unquoted.
std::string BuildCommandLine(int argc, char** argv);

// $XDG_RUNTIME_DIR when it names a writable folder, else /tmp; no trailing '/'.
std::string DefaultLockFolder();

// The folder the build was configured to install its data into, ending with '/'.
std::string ConfiguredDataFolder();
// The data folder for the program at programPath (its resolved path):
// <its folder>/../share/hollowmere/ when that holds resource.dat, so an
// installed tree works wherever it was installed; otherwise configuredFolder.
// Ends with '/'.
std::string DataFolderFor(const std::string& programPath, const std::string& configuredFolder);
// DataFolderFor the running program (/proc/self/exe) and the configured folder.
std::string InstalledDataFolder();

class PosixSystem : public System {
public:
    PosixSystem(int argc, char** argv);
    // dataFolder stands in for the installed data folder (tests point it at a
    // temporary one); a missing trailing '/' is added.
    PosixSystem(int argc, char** argv, std::string dataFolder);
    ~PosixSystem() override;
    PosixSystem(const PosixSystem&) = delete;
    PosixSystem& operator=(const PosixSystem&) = delete;

    std::string GetCommandLine() override { return commandLine; }
    void SetIdlePriority() override;

    std::uint32_t GetTickCount() override;
    bool QueryPerformanceFrequency(std::int64_t* ticksPerSecond) override;
    bool QueryPerformanceCounter(std::int64_t* count) override;
    void Sleep(std::uint32_t milliseconds) override;

    GuardResult CreateInstanceGuard(const char* name) override;
    void ReleaseInstanceGuard() override;

    bool ReadRegistryString(RegistryRoot root, const char* key, const char* valueName, std::string* value) override;
    bool ReadRegistryDword(RegistryRoot root, const char* key, const char* valueName, std::uint32_t* value) override;

    std::string GetModuleFileName() override;
    bool StartProcess(const std::string& path) override;
    bool IsWin9xFamily() override { return false; }
    // Locking the desktop is the screen locker's business here.
    std::unique_ptr<PasswordCheck> LoadPasswordCheck() override { return nullptr; }
    int ShowCursor(bool show) override;

    std::vector<std::string> GetArguments() override { return arguments; }
    bool GetEnvironment(const char* name, std::string* value) override;
    void WriteOutput(const std::string& text) override;
    void WriteErrorLine(const std::string& line) override;
    bool FileExists(const std::string& path) override;
    bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error) override;
    bool StopRequested() override;

    std::unique_ptr<MappedFile> MapFile(const std::string& path) override;

    // Makes TERM, INT, HUP and QUIT ask the process to end instead of killing
    // it: StopRequested turns true, sleeps end early and StopWakeFd becomes
    // readable. Process-wide; the program installs it once, at start.
    static void CatchStopSignals();
    // Readable once a stop was asked for; -1 before CatchStopSignals.
    static int StopWakeFd();
    // Until this is called a stop signal ends the process at once (start-up
    // holds nothing that needs putting away); from then on it is a request
    // that the loops answer. Called before writing a file and before opening
    // the sound output (a recording backend finishes its file on close).
    static void HoldStops();

    // Where guard lock files go; tests choose their own folder so they never
    // meet a real running instance.
    void SetLockFolder(std::string folder) { lockFolder = std::move(folder); }
    const std::string& LockFolder() const { return lockFolder; }
    // The lock file that stands for the guard name.
    std::string LockFilePath(const char* name) const;
    // Asked while sleeping: true ends the sleep early. The only long sleep
    // is the splash's, and a user who presses a key during it wants an
    // answer now, not when the picture has stood its three seconds.
    void SetSleepBreaker(std::function<bool()> breaker) { sleepBreaker = std::move(breaker); }
    // Where the cursor's visibility goes. Without one it goes straight to SDL,
    // and only while SDL video runs.
    void SetCursorSink(std::function<void(bool shown)> sink) { cursorSink = std::move(sink); }

private:
    void ReapChildren();

    std::string commandLine;
    std::vector<std::string> arguments;
    std::string dataFolder;
    std::string lockFolder;
    int guardFd = -1;
    int cursorCount = 0;
    std::function<void(bool shown)> cursorSink;
    std::function<bool()> sleepBreaker;
    std::vector<pid_t> children;
};
