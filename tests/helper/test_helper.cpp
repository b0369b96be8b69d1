// A child process for the tests of the POSIX backend.
//
//   hm_test_helper guard DIR NAME
//       Tries the instance guard NAME with its lock files in DIR and prints
//       "created", "exists" or "failed". Once created it holds the guard until
//       its standard input closes (or it is killed), then exits.
//   hm_test_helper idle
//       Asks for idle priority and prints "idle" when the scheduler took it.
//   hm_test_helper            (no arguments, as StartProcess runs a program)
//       Writes its argument count and argv[0] to the file named by
//       $HM_HELPER_TOUCH, whole or not at all.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "platform/sdl/PosixSystem.h"

namespace {

int Guard(int argc, char** argv) {
    if (argc != 4) return 2;
    PosixSystem system(1, argv);
    system.SetLockFolder(argv[2]);
    GuardResult result = system.CreateInstanceGuard(argv[3]);
    std::puts(result == GuardResult::Created ? "created" : result == GuardResult::AlreadyExists ? "exists" : "failed");
    std::fflush(stdout);
    if (result != GuardResult::Created) return 0;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    system.ReleaseInstanceGuard();
    return 0;
}

int Idle(char** argv) {
    PosixSystem system(1, argv);
    system.SetIdlePriority();
    std::puts(sched_getscheduler(0) == SCHED_IDLE ? "idle" : "other");
    return 0;
}

int Touch(int argc, char** argv) {
    const char* target = std::getenv("HM_HELPER_TOUCH");
    if (target == nullptr) return 2;
    std::string partial = std::string(target) + ".partial";
    FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr) return 1;
    std::fprintf(file, "argc=%d\nargv0=%s\n", argc, argv[0]);
    if (std::fclose(file) != 0) return 1;
    // Renamed into place so the waiting test never reads half a file.
    return std::rename(partial.c_str(), target) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "guard") == 0) return Guard(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "idle") == 0) return Idle(argv);
    return Touch(argc, argv);
}
