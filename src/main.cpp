// Hollowmere: the entry point. Everything else lives in the library.
#include <malloc.h>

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
    // Pictures of a megabyte or more in mappings of their own, whose memory
    // goes back at once when they are let go. Left to itself the C library
    // raises that bound past a picture's size at the first one freed, and
    // from then on the decoder's and the upload's passing copies of each are
    // cut from the heap, whose space stays ours: about 2 MB more at the peak.
    // A frame allocates nothing that large (its vertices are kept from one
    // frame to the next). The heap's top is let go past twice that, as the
    // library itself would once it had raised the bound.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
    AttachLogSink();
    RealPlatform::RouteBackendLog([](const char* text) { CLogger::Log(text); });
    RealPlatform real(argc, argv);
    Platform platform = real.platform();
    return SaverMain(platform, 1);
}
