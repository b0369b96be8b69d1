#pragma once
// The operating-system services the logic relies on: clocks, priority, the
// single-instance guard, the registry stand-in, the module path, starting a
// program, the platform family, the cursor show counter and whole files read
// into memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Messages.h"

// A whole file's bytes, read-only, as they were when it was taken; they stay
// valid while it lives, whatever happens to the file meanwhile.
class MappedFile {
public:
    virtual ~MappedFile() = default;
    virtual const std::uint8_t* Data() const = 0;
    virtual std::size_t Size() const = 0;
    // Bytes nobody reads for a while may give their memory back (what lies
    // there reads as zeros meanwhile) until Restore puts them back as they
    // were taken; Restore answers false when it cannot, the file having
    // changed since. Bytes held only in memory keep theirs.
    virtual void Release(std::size_t /*offset*/, std::size_t /*length*/) {}
    virtual bool Restore(std::size_t /*offset*/, std::size_t /*length*/) { return true; }
};

enum class RegistryRoot { LocalMachine, CurrentUser };

// The desktop's own password check, on the platform family whose
// screensavers must ask for the password themselves.
class PasswordCheck {
public:
    virtual ~PasswordCheck() = default;
    // Shows the password dialog owned by the window; non-zero when accepted.
    virtual std::int32_t Verify(WindowHandle owner) = 0;
};

enum class GuardResult {
    Created,        // this process now holds the name
    AlreadyExists,  // another running process holds it
    Failed          // the guard could not be made; the caller carries on without it
};

class System {
public:
    virtual ~System() = default;

    // The whole command line, program path first, as one text.
    virtual std::string GetCommandLine() = 0;
    virtual void SetIdlePriority() = 0;

    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual std::uint32_t GetTickCount() = 0;
    // False when there is no high-resolution counter.
    virtual bool QueryPerformanceFrequency(std::int64_t* ticksPerSecond) = 0;
    virtual bool QueryPerformanceCounter(std::int64_t* count) = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;

    // One guard per process, held until released or until the process ends,
    // however it ends.
    virtual GuardResult CreateInstanceGuard(const char* name) = 0;
    virtual void ReleaseInstanceGuard() = 0;

    // A zero-terminated string value; false when the key or value is absent.
    virtual bool ReadRegistryString(RegistryRoot root, const char* key, const char* valueName, std::string* value) = 0;
    // A 32-bit value; false when absent.
    virtual bool ReadRegistryDword(RegistryRoot root, const char* key, const char* valueName, std::uint32_t* value) = 0;

    // Full path of the running program.
    virtual std::string GetModuleFileName() = 0;
    // Starts a program with no arguments, without a shell and without waiting.
    virtual bool StartProcess(const std::string& path) = 0;
    // True only on the platform family whose screensavers verify the
    // password themselves; never on Linux.
    virtual bool IsWin9xFamily() = 0;
    // The password check library, or null when the platform has none.
    virtual std::unique_ptr<PasswordCheck> LoadPasswordCheck() = 0;
    // Raises (show) or lowers (hide) the cursor show counter; returns the new count.
    virtual int ShowCursor(bool show) = 0;

    // The program's arguments as the process received them, program path first.
    virtual std::vector<std::string> GetArguments() = 0;
    // An environment variable; false when it is not set.
    virtual bool GetEnvironment(const char* name, std::string* value) = 0;
    // Text for a user at a terminal: as it is on standard output, or as one
    // line (the newline is added) on standard error.
    virtual void WriteOutput(const std::string& text) = 0;
    virtual void WriteErrorLine(const std::string& line) = 0;
    // Whether anything exists at the path (a dangling symlink counts).
    virtual bool FileExists(const std::string& path) = 0;
    // Replaces the file's contents whole or not at all: a temporary file
    // beside it is written, checked, flushed to disk, given the old file's
    // mode and renamed over it; a symlink is written through to its target;
    // missing parent folders are made. False, with the reason in *error,
    // leaves whatever was there untouched.
    virtual bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error) = 0;
    // True once the process has been asked to end (SIGTERM, SIGINT, SIGHUP,
    // SIGQUIT); a sleep in progress ends early then.
    virtual bool StopRequested() = 0;

    // Opens the file for reading, creating it empty when missing, and takes the
    // whole of it into memory (a copy, not a mapping of the file, so a file cut
    // short or rewritten later cannot fault its reader). Returns null when the
    // file cannot be opened or read whole, or is empty.
    virtual std::unique_ptr<MappedFile> MapFile(const std::string& path) = 0;
};
