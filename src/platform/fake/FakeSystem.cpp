/*
 * Plays the operating system from plain fields that a test fills in and reads back: clocks,
 * registry, instance guard, files, password answers and cursor count. Calls that act on the system
 * are logged, while clock, registry, environment and argument queries are not. The password
 * checker works on the FakeSystem that created it, so it must not outlive that object.
 */
#include "platform/fake/FakeSystem.h"

#include "platform/fake/MemoryFile.h"

#include <cmath>

namespace {
// Builds the exact, case-sensitive key of both registry maps. Any root but LocalMachine maps to
// HKCU: key "A\B" with value "C" gives "HKCU\A\B\C".
std::string RegistryPath(RegistryRoot root, const char* key, const char* valueName) {
    return std::string(root == RegistryRoot::LocalMachine ? "HKLM\\" : "HKCU\\") + key + "\\" + valueName;
}
}  // namespace

void FakeSystem::SetIdlePriority() {
    idlePriority = true;
    log.Record("SetIdlePriority");
}

bool FakeSystem::QueryPerformanceFrequency(std::int64_t* ticksPerSecond) {
    // Without a counter the output stays unwritten, here and in QueryPerformanceCounter, so the
    // caller has to test the result.
    if (!hasCounter) return false;
    *ticksPerSecond = counterFrequency;
    return true;
}

bool FakeSystem::QueryPerformanceCounter(std::int64_t* count) {
    if (!hasCounter) return false;
    *count = counter;
    return true;
}

void FakeSystem::Sleep(std::uint32_t milliseconds) {
    log.Record("Sleep " + std::to_string(milliseconds));
    Advance(milliseconds);
}

// Each clock is rounded on its own at each call. At 1000000 ticks per second, 2.5 ms adds 3 to
// tick and 2500 to counter, whereas repeated steps of 0.4 ms add 400 to counter each time and
// never move tick. The unsigned tick wraps to 0 after 4294967295.
void FakeSystem::Advance(double milliseconds) {
    tick += static_cast<std::uint32_t>(std::llround(milliseconds));
    counter += static_cast<std::int64_t>(std::llround(milliseconds * static_cast<double>(counterFrequency) / 1000.0));
}

GuardResult FakeSystem::CreateInstanceGuard(const char* name) {
    log.Record(std::string("CreateInstanceGuard ") + name);
    // A set guardFails wins over guardHeldElsewhere, and neither outcome touches guardHeld.
    if (guardFails) return GuardResult::Failed;
    if (guardHeldElsewhere) return GuardResult::AlreadyExists;
    guardHeld = true;
    return GuardResult::Created;
}

void FakeSystem::ReleaseInstanceGuard() {
    log.Record("ReleaseInstanceGuard");
    guardHeld = false;
}

bool FakeSystem::ReadRegistryString(RegistryRoot root, const char* key, const char* valueName, std::string* value) {
    auto it = registryStrings.find(RegistryPath(root, key, valueName));
    if (it == registryStrings.end()) return false;
    *value = it->second;
    return true;
}

bool FakeSystem::ReadRegistryDword(RegistryRoot root, const char* key, const char* valueName, std::uint32_t* value) {
    auto it = registryDwords.find(RegistryPath(root, key, valueName));
    if (it == registryDwords.end()) return false;
    *value = it->second;
    return true;
}

bool FakeSystem::StartProcess(const std::string& path) {
    log.Record("StartProcess " + path);
    // Nothing is run; the path is only kept for the test, and the call succeeds for any path.
    startedProcesses.push_back(path);
    return true;
}

namespace {
class FakePasswordCheck : public PasswordCheck {
public:
    explicit FakePasswordCheck(FakeSystem& system) : system(system) {}
    std::int32_t Verify(WindowHandle owner) override {
        system.log.Record("VerifyPassword");
        system.passwordOwners.push_back(owner);
        // The owner is recorded even when no answer is left, and the result is then 0, a refusal.
        // Answers {0, 1} refuse once, accept once, then refuse.
        if (system.passwordAnswers.empty()) return 0;
        const std::int32_t answer = system.passwordAnswers.front();
        system.passwordAnswers.erase(system.passwordAnswers.begin());
        return answer;
    }

private:
    FakeSystem& system;
};
}  // namespace

std::unique_ptr<PasswordCheck> FakeSystem::LoadPasswordCheck() {
    log.Record("LoadPasswordCheck");
    if (!passwordLibrary) return nullptr;
    return std::make_unique<FakePasswordCheck>(*this);
}

int FakeSystem::ShowCursor(bool show) {
    // The new count is returned: starting from 0, hiding gives -1 and showing again gives 0.
    cursorCount += show ? 1 : -1;
    log.Record(show ? "ShowCursor 1" : "ShowCursor 0");
    return cursorCount;
}

std::unique_ptr<MappedFile> FakeSystem::MapFile(const std::string& path) {
    log.Record("MapFile " + path);
    auto it = files.find(path);
    if (it == files.end()) {
        files[path] = {};  // opening creates the file, as the real one does
        return nullptr;
    }
    // An empty file yields no mapping, so a path added by an earlier MapFile call keeps returning
    // null until it is given contents, for instance by ReplaceFile.
    if (it->second.empty()) return nullptr;
    return std::make_unique<MemoryFile>(it->second);
}

std::vector<std::string> FakeSystem::GetArguments() {
    if (!arguments.empty()) return arguments;
    std::vector<std::string> split;
    std::string word;
    // Runs of spaces give no empty words, and quotes have no special meaning: "a.scr  /p 12"
    // becomes "a.scr", "/p" and "12".
    for (char c : commandLine) {
        if (c == ' ') {
            if (!word.empty()) split.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word usually has no space after it, so the loop has not stored it yet.
    if (!word.empty()) split.push_back(word);
    return split;
}

bool FakeSystem::GetEnvironment(const char* name, std::string* value) {
    auto found = environment.find(name);
    if (found == environment.end()) return false;
    *value = found->second;
    return true;
}

bool FakeSystem::FileExists(const std::string& path) { return files.count(path) != 0; }

bool FakeSystem::ReplaceFile(const std::string& path, const std::string& contents, std::string*) {
    log.Record("ReplaceFile " + path);
    // Creates the file or replaces its whole contents. The error text is never written, as this
    // cannot report failure.
    files[path] = std::vector<std::uint8_t>(contents.begin(), contents.end());
    return true;
}
