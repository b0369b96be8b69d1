// Hollowmere: the entry point. Everything else lives in the library.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/Logger.h"
#include "platform/sdl/RealPlatform.h"
#include "shell/Entry.h"

namespace {
// HOLLOWMERE_LOG=stderr prints every log line; any other value is a file to append to.
void AttachLogSink() {
    const char* target = std::getenv("HOLLOWMERE_LOG");
    if (target == nullptr || *target == '\0') return;
    if (std::strcmp(target, "stderr") == 0) {
        CLogger::SetSink([](const char* text) { std::fprintf(stderr, "%s\n", text); });
        return;
    }
    std::FILE* file = std::fopen(target, "a");
    if (file == nullptr) {
        std::fprintf(stderr, "hollowmere: cannot open log file %s\n", target);
        return;
    }
    CLogger::SetSink([file](const char* text) {
        std::fprintf(file, "%s\n", text);
        std::fflush(file);
    });
}
}  // namespace

int main(int argc, char** argv) {
    AttachLogSink();
    RealPlatform::RouteBackendLog([](const char* text) { CLogger::Log(text); });
    RealPlatform real(argc, argv);
    Platform platform = real.platform();
    return SaverMain(platform, 1);
}
