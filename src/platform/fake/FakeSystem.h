#pragma once
// Checklist of the fake system:
// - clocks advance only when a test says so (or by Sleep, which adds to both);
// - the counter can be switched off to take the tick-count path;
// - the single-instance guard can be "held by another process";
// - registry values, module path, command line and platform family are set by the test;
// - files live in memory; StartProcess and ShowCursor are recorded.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/fake/CallLog.h"

class FakeSystem : public System {
public:
    explicit FakeSystem(CallLog& log) : log(log) {}

    std::string GetCommandLine() override { return commandLine; }
    void SetIdlePriority() override;
    std::uint32_t GetTickCount() override { return tick; }
    bool QueryPerformanceFrequency(std::int64_t* ticksPerSecond) override;
    bool QueryPerformanceCounter(std::int64_t* count) override;
    void Sleep(std::uint32_t milliseconds) override;
    GuardResult CreateInstanceGuard(const char* name) override;
    void ReleaseInstanceGuard() override;
    bool ReadRegistryString(RegistryRoot root, const char* key, const char* valueName, std::string* value) override;
    bool ReadRegistryDword(RegistryRoot root, const char* key, const char* valueName, std::uint32_t* value) override;
    std::string GetModuleFileName() override { return moduleFileName; }
    bool StartProcess(const std::string& path) override;
    bool IsWin9xFamily() override { return win9x; }
    std::unique_ptr<PasswordCheck> LoadPasswordCheck() override;
    int ShowCursor(bool show) override;
    std::vector<std::string> GetArguments() override;
    bool GetEnvironment(const char* name, std::string* value) override;
    void WriteOutput(const std::string& text) override { output += text; }
    void WriteErrorLine(const std::string& line) override { errorLines.push_back(line); }
    bool FileExists(const std::string& path) override;
    bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error) override;
    bool StopRequested() override { return stopRequested; }
    std::unique_ptr<MappedFile> MapFile(const std::string& path) override;

    // Moves both clocks on by the given milliseconds.
    void Advance(double milliseconds);

    CallLog& log;
    std::string commandLine = "hollowmere.scr";
    std::uint32_t tick = 0;
    bool hasCounter = true;
    std::int64_t counterFrequency = 1000000;
    std::int64_t counter = 0;
    bool idlePriority = false;
    bool guardHeldElsewhere = false;
    bool guardHeld = false;
    bool guardFails = false;
    std::map<std::string, std::string> registryStrings;  // "key\\value" -> text
    std::map<std::string, std::uint32_t> registryDwords;
    std::string moduleFileName = "/opt/hollowmere/hollowmere";
    std::vector<std::string> startedProcesses;
    bool win9x = false;
    // With a password library present, each verification takes the next
    // answer (accepted when non-zero); the owner windows are recorded.
    bool passwordLibrary = false;
    std::vector<std::int32_t> passwordAnswers;
    std::vector<WindowHandle> passwordOwners;
    int cursorCount = 0;
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Program path first; empty: taken from commandLine, split at spaces.
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string output;
    std::vector<std::string> errorLines;
    bool stopRequested = false;
};
