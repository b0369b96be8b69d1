#pragma once
// Runs the screensaver on the real display backend with a hand-driven clock
// and takes pictures of its back buffer at chosen simulated times.
#include <cstdint>
#include <string>
#include <vector>

#include "snapshot/SnapshotOptions.h"

class System;

struct SnapshotPicture {
    int width = 0, height = 0;              // the back buffer's, the mode's size
    int windowWidth = 0, windowHeight = 0;  // the window's when the picture was taken
    double requested = 0;      // the time asked for
    double taken = 0;          // simulated time of the frame in the picture
    bool closedEarly = false;  // the program closed first: its last frame
    std::vector<std::uint32_t> argb;  // top-down rows of 0xAARRGGBB (alpha meaningless)
};

// One run of the program with the options (their time and output are not
// used) and one picture for each time, in the order asked. The frame taken
// for a time is the first whose simulated time reaches it. False with the
// reason in error.
bool RenderSnapshots(const SnapshotOptions& options, const std::vector<double>& times,
                     std::vector<SnapshotPicture>* pictures, std::string* error);
// The same for options.time alone.
bool RenderSnapshot(const SnapshotOptions& options, SnapshotPicture* picture, std::string* error);

// The settings file a run reads, in the file's own scene numbering.
std::string SnapshotSettingsXml(const SnapshotOptions& options);
// resource.dat in the folder of the running program.
std::string ProgramResourcePath(System& system);
