#pragma once
// The snapshot tool's command line:
//   snapshot --scene N --time MS [--seed S] [--step MS] [--exit-at MS]
//            [--mode WxHxD] [--clouds 0|1] [--rain 0|1] [--bats N]
//            [--resources FILE] -o FILE.png
#include <cstdint>
#include <string>
#include <vector>

struct SnapshotOptions {
    std::int32_t scene = 0;  // the scene's id in the scenes' table
    double time = 0;         // simulated milliseconds since the first frame
    std::uint32_t seed = 1;  // the tick count the program reads at start-up
    double step = 20;        // simulated milliseconds per frame
    double exitAt = -1;      // when a key is pressed; never when negative
    std::int32_t width = 1024, height = 768, depth = 32;
    std::int32_t clouds = 1, rain = 0, bats = 10;
    std::string resources;  // empty: resource.dat beside the program
    std::string output;
};

// More frames than this in one picture is a mistake, not a request.
constexpr double kMaxFrames = 1e6;

// args excludes the program name. False with a one-line reason in error.
bool ParseSnapshotOptions(const std::vector<std::string>& args, SnapshotOptions* options, std::string* error);
std::string SnapshotUsage();
// Whether a --scene number names a scene the program has.
bool SnapshotSceneKnown(std::int32_t scene);
