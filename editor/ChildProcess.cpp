#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int StartChild(const std::string& program, const std::vector<std::string>& arguments, std::string* error) {
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls are allowed (the toolkit has threads).
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The exec's failure comes back through a pipe that closes on success.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = std::string("can't make a pipe: ") + std::strerror(errno);
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("can't start a process: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Ends the preview with the editor, however the editor ends; the
        // parent may already have gone before the request was made.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
        execv(program.c_str(), argv.data());
        const int failure = errno;
        (void)!write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    ssize_t got;
    do {
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        *error = "can't run " + program + ": " + std::strerror(failure);
        return -1;
    }
    return pid;
}

void AskChildToEnd(int pid) {
    if (pid > 0) kill(pid, SIGTERM);
}

void ForceChildToEnd(int pid) {
    if (pid > 0) kill(pid, SIGKILL);
}

bool ChildEnded(int pid, int* exitCode) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == 0) return false;
    if (got < 0) {
        // Not ours (any more): nothing is left to wait for.
        *exitCode = -1;
        return errno != EINTR;
    }
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return true;
}

void EndChild(int pid, int graceMilliseconds) {
    if (pid <= 0) return;
    AskChildToEnd(pid);
    int code = 0;
    for (int waited = 0; waited < graceMilliseconds; waited += 20) {
        if (ChildEnded(pid, &code)) return;
        const timespec step{0, 20 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    ForceChildToEnd(pid);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::string OwnProgramPath() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::string();
    return std::string(buffer, static_cast<std::size_t>(length));
}
