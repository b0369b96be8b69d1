#pragma once
// The editor's child processes (the screensaver's previews): started without
// a shell, ended with the editor however the editor ends, reaped here.
#include <string>
#include <vector>

// Starts program with the arguments; the child is sent SIGTERM when the
// editor dies, even by SIGKILL. The process id, or -1 with the reason.
int StartChild(const std::string& program, const std::vector<std::string>& arguments, std::string* error);

// Asks the child to end (SIGTERM), or makes it (SIGKILL).
void AskChildToEnd(int pid);
void ForceChildToEnd(int pid);

// True once the child has ended (it is then reaped; *exitCode is its exit
// code, or 128 + the signal that ended it). Never waits.
bool ChildEnded(int pid, int* exitCode);

// Asks, waits up to graceMilliseconds, then forces; returns once reaped.
void EndChild(int pid, int graceMilliseconds);

// The program's own file, resolved (no links); empty when unknown.
std::string OwnProgramPath();
