#pragma once
// The machine's system services with a clock that only moves when told to.
// Everything but the clocks, sleeping and the thread priority goes to the
// real system, so the program finds its files, maps its archive and starts
// exactly as it would; time, and therefore every animation and every random
// draw seeded from the tick count, is replayed the same way on every run.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/System.h"

class HandClockSystem : public System {
public:
    // startTick is the tick count the program reads at start-up (its seed).
    HandClockSystem(System& real, std::uint32_t startTick);

    void Advance(double milliseconds) { elapsed += milliseconds; }
    // Simulated milliseconds since start-up.
    double Elapsed() const { return elapsed; }

    std::string GetCommandLine() override { return real.GetCommandLine(); }
    // A picture tool has no reason to wait behind every other process on
    // the machine, as the screensaver politely does.
    void SetIdlePriority() override {}

    std::uint32_t GetTickCount() override;
    // The counter runs in nanoseconds like the real one, from the same start
    // as the tick count, so both clocks agree.
    bool QueryPerformanceFrequency(std::int64_t* ticksPerSecond) override;
    bool QueryPerformanceCounter(std::int64_t* count) override;
    // Returns at once: simulated time moves with frames only, so the splash
    // pause costs nothing and the first frame is at time 0.
    void Sleep(std::uint32_t) override {}

    GuardResult CreateInstanceGuard(const char* name) override { return real.CreateInstanceGuard(name); }
    void ReleaseInstanceGuard() override { real.ReleaseInstanceGuard(); }
    bool ReadRegistryString(RegistryRoot root, const char* key, const char* valueName, std::string* value) override {
        return real.ReadRegistryString(root, key, valueName, value);
    }
    bool ReadRegistryDword(RegistryRoot root, const char* key, const char* valueName, std::uint32_t* value) override {
        return real.ReadRegistryDword(root, key, valueName, value);
    }
    std::string GetModuleFileName() override { return real.GetModuleFileName(); }
    bool StartProcess(const std::string& path) override { return real.StartProcess(path); }
    bool IsWin9xFamily() override { return real.IsWin9xFamily(); }
    std::unique_ptr<PasswordCheck> LoadPasswordCheck() override { return real.LoadPasswordCheck(); }
    int ShowCursor(bool show) override { return real.ShowCursor(show); }
    std::unique_ptr<MappedFile> MapFile(const std::string& path) override { return real.MapFile(path); }
    // The tool's own options are not the screensaver's: it runs as if started plainly.
    std::vector<std::string> GetArguments() override { return {"snapshot"}; }
    // No per-user settings: a picture depends on the tool's options alone.
    bool GetEnvironment(const char* name, std::string* value) override {
        const std::string key = name;
        if (key == "HOME" || key == "XDG_CONFIG_HOME") return false;
        return real.GetEnvironment(name, value);
    }
    void WriteOutput(const std::string& text) override { real.WriteOutput(text); }
    void WriteErrorLine(const std::string& line) override { real.WriteErrorLine(line); }
    bool FileExists(const std::string& path) override { return real.FileExists(path); }
    bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error) override {
        return real.ReplaceFile(path, contents, error);
    }
    bool StopRequested() override { return real.StopRequested(); }

private:
    System& real;
    std::uint32_t startTick;
    double elapsed = 0;
};
