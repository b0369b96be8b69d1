// snapshot: one picture of a scene at a chosen simulated time, drawn by the
// real display backend (run it under xvfb-run where there is no desktop).
// Exit codes: 0 written, 1 nothing could be rendered or written, 2 bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "snapshot/Png.h"
#include "snapshot/SnapshotOptions.h"
#include "snapshot/SnapshotRun.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(SnapshotUsage().c_str(), stdout);
        return 0;
    }
    SnapshotOptions options;
    std::string error;
    if (!ParseSnapshotOptions(args, &options, &error)) {
        std::fprintf(stderr, "snapshot: %s\n%s", error.c_str(), SnapshotUsage().c_str());
        return 2;
    }
    SnapshotPicture picture;
    if (!RenderSnapshot(options, &picture, &error)) {
        std::fprintf(stderr, "snapshot: cannot render: %s\n", error.c_str());
        return 1;
    }
    if (picture.closedEarly)
        std::fprintf(stderr, "snapshot: the program closed at %.0f ms; that last frame is the picture\n",
                     picture.taken);
    if (!WritePngFile(options.output, picture.width, picture.height, picture.argb, &error)) {
        std::fprintf(stderr, "snapshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
