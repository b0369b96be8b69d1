#include "platform/sdl/PosixSystem.h"

#include <SDL.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/sdl/PosixFile.h"

extern char** environ;

#ifndef HOLLOWMERE_DATA_DIR
#define HOLLOWMERE_DATA_DIR "/usr/local/share/hollowmere/"
#endif

namespace {

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool IsWritableFolder(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Registry keys and value names ignore case, as they always have.
bool SameName(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

std::uint64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

std::string BuildCommandLine(int argc, char** argv) {
    if (argc <= 0 || argv == nullptr || argv[0] == nullptr) return std::string();
    std::string program = argv[0];
    std::string line;
    if (program.find(' ') != std::string::npos) {
        line += '"';
        for (char c : program) {
            if (c != '"') line += c;
        }
        line += '"';
    } else {
        line = program;
    }
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        line += ' ';
        line += argv[i];
    }
    return line;
}

std::string DefaultLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsWritableFolder(runtime)) {
        std::string folder = runtime;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    return "/tmp";
}

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t stopExitsAtOnce = 1;
int stopPipe[2] = {-1, -1};

void OnStopSignal(int signalNumber) {
    // Starting SDL and GL takes most of a second and cannot be broken off;
    // until the run holds something that must be put away, there is
    // nothing to lose by ending here.
    if (stopExitsAtOnce != 0) _exit(0);
    const int saved = errno;
    stopSignal = signalNumber;
    if (stopPipe[1] >= 0) {
        const char byte = 's';
        // Non-blocking: a full pipe already wakes whoever waits on it.
        (void)!write(stopPipe[1], &byte, 1);
    }
    errno = saved;
}

std::vector<std::string> ArgumentsOf(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

std::string ConfiguredDataFolder() { return WithTrailingSlash(HOLLOWMERE_DATA_DIR); }

std::string DataFolderFor(const std::string& programPath, const std::string& configuredFolder) {
    // The data lies where the program was installed, not where the build
    // meant it to go: a package installs into /usr whatever the build was
    // configured for, and `cmake --install --prefix` can put it anywhere.
    const std::size_t programSlash = programPath.rfind('/');
    if (programSlash != std::string::npos) {
        std::string binFolder = programPath.substr(0, programSlash);
        const std::size_t binSlash = binFolder.rfind('/');
        if (binSlash != std::string::npos) {
            // The program path is already resolved (no links, no ".."), so
            // its folder's parent is found by cutting the last name off.
            std::string beside = binFolder.substr(0, binSlash) + "/share/hollowmere/";
            if (IsRegularFile(beside + "resource.dat")) return beside;
        }
    }
    return WithTrailingSlash(configuredFolder);
}

std::string InstalledDataFolder() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string program;
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) program.assign(buffer, length);
    return DataFolderFor(program, ConfiguredDataFolder());
}

PosixSystem::PosixSystem(int argc, char** argv) : PosixSystem(argc, argv, InstalledDataFolder()) {}

PosixSystem::PosixSystem(int argc, char** argv, std::string dataFolder)
    : commandLine(BuildCommandLine(argc, argv)),
      arguments(ArgumentsOf(argc, argv)),
      dataFolder(WithTrailingSlash(std::move(dataFolder))),
      lockFolder(DefaultLockFolder()) {}

PosixSystem::~PosixSystem() {
    ReleaseInstanceGuard();
    ReapChildren();
}

void PosixSystem::SetIdlePriority() {
    sched_param param{};
    param.sched_priority = 0;
    sched_setscheduler(0, SCHED_IDLE, &param);
}

std::uint32_t PosixSystem::GetTickCount() { return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000u); }

bool PosixSystem::QueryPerformanceFrequency(std::int64_t* ticksPerSecond) {
    *ticksPerSecond = 1000000000;
    return true;
}

bool PosixSystem::QueryPerformanceCounter(std::int64_t* count) {
    *count = static_cast<std::int64_t>(MonotonicNanoseconds());
    return true;
}

void PosixSystem::Sleep(std::uint32_t milliseconds) {
    // A stop ends the wait: the splash's seconds must not hold up a daemon
    // that wants the screen back. With a breaker the wait is cut into short
    // naps so that it can look.
    constexpr std::uint64_t kNap = 20000000;  // ns
    const std::uint64_t end = MonotonicNanoseconds() + static_cast<std::uint64_t>(milliseconds) * 1000000u;
    for (;;) {
        if (stopSignal != 0 || (sleepBreaker && sleepBreaker())) return;
        const std::uint64_t now = MonotonicNanoseconds();
        if (now >= end) return;
        std::uint64_t nap = end - now;
        if (sleepBreaker && nap > kNap) nap = kNap;
        timespec request{};
        request.tv_sec = static_cast<time_t>(nap / 1000000000u);
        request.tv_nsec = static_cast<long>(nap % 1000000000u);
        nanosleep(&request, nullptr);  // cut short by a signal: the loop looks again
    }
}

void PosixSystem::CatchStopSignals() {
    if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait returns, and the waiter looks at the flag.
    action.sa_flags = 0;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signalNumber, &action, nullptr);
}

int PosixSystem::StopWakeFd() { return stopPipe[0]; }

void PosixSystem::HoldStops() { stopExitsAtOnce = 0; }

bool PosixSystem::StopRequested() { return stopSignal != 0; }

bool PosixSystem::GetEnvironment(const char* name, std::string* value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    *value = text;
    return true;
}

void PosixSystem::WriteOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void PosixSystem::WriteErrorLine(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

bool PosixSystem::FileExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

namespace {

std::string Reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a chain of symlinks ends at (which need not exist yet), so that the
// link a user keeps (into a dotfiles repository, say) stays a link and its
// target gets the new contents.
bool FinalTarget(const std::string& path, std::string* target, std::string* error) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) {
            // A missing folder on the way is made later, and one that is in
            // the way is named then.
            if (errno == ENOENT || errno == ENOTDIR) break;
            *error = Reason(current, errno);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) break;
        std::vector<char> buffer(256);
        ssize_t length;
        while ((length = readlink(current.c_str(), buffer.data(), buffer.size())) >= 0 &&
               static_cast<std::size_t>(length) == buffer.size())
            buffer.resize(buffer.size() * 2);
        if (length < 0) {
            *error = Reason(current, errno);
            return false;
        }
        std::string next(buffer.data(), static_cast<std::size_t>(length));
        current = !next.empty() && next[0] == '/' ? next : ParentOf(current) + "/" + next;
        if (hops == 39) {
            *error = Reason(path, ELOOP);
            return false;
        }
    }
    *target = current;
    return true;
}

// mkdir -p; folders made here are private to the user, like the ones a
// desktop makes under ~/.config.
bool MakeFolders(const std::string& folder, std::string* error) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        *error = Reason(folder, ENOTDIR);
        return false;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
        *error = Reason(folder, errno);
        return false;
    }
    // Below a plain file the parent is the one to blame, and it says so.
    const std::string parent = ParentOf(folder);
    if (parent != folder && !MakeFolders(parent, error)) return false;
    if (mkdir(folder.c_str(), 0700) == 0) return true;
    const int code = errno;
    // Another process may have made the same folder at the same moment.
    if (code == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    *error = Reason(folder, code == EEXIST ? ENOTDIR : code);
    return false;
}

bool WriteAll(int fd, const std::string& contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool PosixSystem::ReplaceFile(const std::string& path, const std::string& contents, std::string* error) {
    HoldStops();  // a stop must not leave a half-written temporary behind
    std::string reason;
    const bool replaced = [&] {
        if (path.empty()) {
            reason = Reason(path, ENOENT);
            return false;
        }
        std::string target;
        if (!FinalTarget(path, &target, &reason)) return false;
        const std::string folder = ParentOf(target);
        if (!MakeFolders(folder, &reason)) return false;

        struct stat old {};
        bool hadOld = stat(target.c_str(), &old) == 0;
        if (!hadOld && errno != ENOENT) {
            reason = Reason(target, errno);
            return false;
        }
        if (hadOld && !S_ISREG(old.st_mode)) {
            reason = Reason(target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
            return false;
        }

        // A name of its own for every writer, in the target's folder so the
        // rename stays on one file system: two processes replacing the file at
        // once each rename a complete file, and the last one stays.
        const std::size_t slash = target.find_last_of('/');
        std::string temporary = folder + "/." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
        const int fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            reason = Reason(folder, errno);
            return false;
        }
        auto fail = [&](const std::string& where, int code, bool stillOpen) {
            reason = Reason(where, code);
            if (stillOpen) close(fd);
            unlink(temporary.c_str());
            return false;
        };
        if (!WriteAll(fd, contents)) return fail(temporary, errno, true);
        if (fsync(fd) != 0) return fail(temporary, errno, true);
        if (hadOld) {
            // The owner first: changing it can clear the set-id bits the mode brings back.
            if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) return fail(temporary, errno, true);
            if (fchmod(fd, old.st_mode & 07777) != 0) return fail(temporary, errno, true);
        }
        // Linux closes the descriptor even when close reports EINTR, and the
        // data has been flushed already.
        if (close(fd) != 0 && errno != EINTR) return fail(temporary, errno, false);
        if (rename(temporary.c_str(), target.c_str()) != 0) return fail(target, errno, false);

        // The rename itself reaches the disk with the folder; the file is
        // already in place, so a failure here changes nothing.
        const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0) {
            fsync(folderFd);
            close(folderFd);
        }
        return true;
    }();
    if (!replaced && error != nullptr) *error = reason;
    return replaced;
}

std::string PosixSystem::LockFilePath(const char* name) const {
    // Only a plain set of characters reaches the file name, so a guard name
    // can never climb out of the lock folder or name a hidden file.
    std::string safe;
    for (const char* c = name != nullptr ? name : ""; *c != '\0'; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        safe += (std::isalnum(u) && u < 0x80) || u == '_' || u == '-' ? static_cast<char>(u) : '_';
    }
    return lockFolder + "/hollowmere-" + safe + "-" + std::to_string(getuid()) + ".lock";
}

GuardResult PosixSystem::CreateInstanceGuard(const char* name) {
    std::string path = LockFilePath(name);
    // O_NOFOLLOW: /tmp is shared, and a planted symlink must not make us open
    // (or create) some other file. O_CLOEXEC: a program we start must not
    // inherit the lock and keep it alive after we end.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return GuardResult::Failed;
    // A lock file another user planted under our name could be held by them
    // forever and keep us from ever running; treat it as no guard at all.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        close(fd);
        return GuardResult::Failed;
    }
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? GuardResult::AlreadyExists : GuardResult::Failed;
    }
    if (guardFd >= 0) close(guardFd);
    // The file stays behind on release: unlinking it would let a process that
    // opened the old file and a process that creates a new one both "hold" it.
    guardFd = fd;
    return GuardResult::Created;
}

void PosixSystem::ReleaseInstanceGuard() {
    if (guardFd >= 0) {
        close(guardFd);
        guardFd = -1;
    }
}

bool PosixSystem::ReadRegistryString(RegistryRoot root, const char* key, const char* valueName, std::string* value) {
    if (root == RegistryRoot::LocalMachine && SameName(key, "SOFTWARE\\VaskDesign\\Hollowmere") &&
        SameName(valueName, "InstallPath")) {
        // The value exists only once the data is installed there; otherwise the
        // caller falls back to the program's own folder, so a build tree runs as is.
        if (!IsRegularFile(dataFolder + "resource.dat")) return false;
        *value = dataFolder;
        return true;
    }
    return false;
}

bool PosixSystem::ReadRegistryDword(RegistryRoot, const char*, const char*, std::uint32_t*) {
    // Not even "ScreenSaveUsePassword": locking the desktop is the screen
    // locker's business here, never the screensaver's.
    return false;
}

std::string PosixSystem::GetModuleFileName() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

bool PosixSystem::StartProcess(const std::string& path) {
    ReapChildren();
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: the path is run as given, never looked up
    // in $PATH and never handed to a shell.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    children.push_back(pid);
    return true;
}

void PosixSystem::ReapChildren() {
    // No SIGCHLD handler (that would be process-wide): finished children are
    // collected whenever we pass by, and those still running when we end are
    // adopted and collected by init.
    for (auto it = children.begin(); it != children.end();) {
        pid_t done = waitpid(*it, nullptr, WNOHANG);
        if (done == 0) {
            ++it;
        } else {
            it = children.erase(it);
        }
    }
}

int PosixSystem::ShowCursor(bool show) {
    cursorCount += show ? 1 : -1;
    bool shown = cursorCount >= 0;
    if (cursorSink) {
        cursorSink(shown);
    } else if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
    return cursorCount;
}

std::unique_ptr<MappedFile> PosixSystem::MapFile(const std::string& path) { return MapFileReadOnly(path); }
