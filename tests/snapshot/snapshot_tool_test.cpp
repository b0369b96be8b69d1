// The snapshot tool's parts that need no display: its command line, its PNG
// writer, the hand-driven clock and the scripted input.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fake/CallLog.h"
#include "platform/fake/FakeSystem.h"
#include "platform/fake/FakeWindowSystem.h"
#include "snapshot/HandClock.h"
#include "snapshot/Png.h"
#include "snapshot/ScriptedWindows.h"
#include "snapshot/SnapshotOptions.h"

namespace {

// Cuts a line at spaces into the words a shell would hand over, without any quoting. A run of
// spaces gives no empty words, and an empty line gives an empty list, which the refusal table uses
// for a command line without arguments.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) words.push_back(line.substr(start, end - start));
        // Steps over the space just found. After the last word this lands one past the end of the
        // line, which ends the loop: "-o a.png" has 8 characters, so start goes 0, 3, 9.
        start = end + 1;
    }
    return words;
}

TEST(SnapshotOptions, ReadsEveryOptionAndDefaultsTheRest) {
    SnapshotOptions options;
    std::string error;
    // Gives only the scene, the time and the output, so the checks from the seed down pin the
    // defaults.
    ASSERT_TRUE(ParseSnapshotOptions(Split("--scene 2 --time 1500 -o out.png"), &options, &error)) << error;
    EXPECT_EQ(options.scene, 2);
    EXPECT_EQ(options.time, 1500);
    EXPECT_EQ(options.output, "out.png");
    EXPECT_EQ(options.seed, 1u);
    EXPECT_EQ(options.step, 20);
    // Only the sign is checked: without --exit-at the value has to be negative, since 0 and above
    // are times that could be asked for.
    EXPECT_LT(options.exitAt, 0);
    EXPECT_EQ(options.width, 1024);
    EXPECT_EQ(options.height, 768);
    EXPECT_EQ(options.depth, 32);
    EXPECT_EQ(options.clouds, 1);
    EXPECT_EQ(options.rain, 0);
    EXPECT_EQ(options.bats, 10);
    EXPECT_TRUE(options.resources.empty());

    // Parses into the same object again, with the options in another order. Each value expected
    // below differs from the one checked above, so nothing left over from the first parse can pass
    // for a freshly read option.
    ASSERT_TRUE(ParseSnapshotOptions(Split("-o a.png --bats 0 --rain 1 --clouds 0 --mode 800x600x16 --exit-at 250.5 "
                                           "--step 16.6667 --seed 4294967295 --time 0 --scene 3 --resources r.dat"),
                                     &options, &error))
        << error;
    EXPECT_EQ(options.scene, 3);
    EXPECT_EQ(options.time, 0);
    // 4294967295 is 2^32 - 1, the largest seed an unsigned 32-bit field holds. The refusal table
    // tries the next number up, so together they fix the upper limit.
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_DOUBLE_EQ(options.step, 16.6667);
    EXPECT_DOUBLE_EQ(options.exitAt, 250.5);
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 600);
    EXPECT_EQ(options.depth, 16);
    EXPECT_EQ(options.clouds, 0);
    EXPECT_EQ(options.rain, 1);
    EXPECT_EQ(options.bats, 0);
    EXPECT_EQ(options.resources, "r.dat");
    EXPECT_EQ(options.output, "a.png");
}

TEST(SnapshotOptions, RefusesBadCommandLinesAndSaysWhy) {
    struct Case {
        const char* line;
        const char* named;  // what the message must mention
    };
    // Apart from the first rows, which leave out required options, a row is a usable line with one
    // thing wrong, so the message can be held to one option name. Several rows sit just outside a
    // limit: scenes 0 and 4 around 1 to 3, and 101 bats. The last row asks for 100000000 / 0.1, a
    // thousand million steps, and the message has to name the step.
    const Case cases[] = {
        {"", "--scene"},
        {"--scene 1 --time 10", "-o"},
        {"--scene 1 -o a.png", "--time"},
        {"--scene 0 --time 10 -o a.png", "--scene"},
        {"--scene 4 --time 10 -o a.png", "--scene"},
        {"--scene 1x --time 10 -o a.png", "--scene"},
        {"--scene 1 --time -5 -o a.png", "--time"},
        {"--scene 1 --time nan -o a.png", "--time"},
        {"--scene 1 --time 1e3 -o a.png", "--time"},
        {"--scene 1 --time 1.2.3 -o a.png", "--time"},
        {"--scene 1 --time 10 --seed 4294967296 -o a.png", "--seed"},
        {"--scene 1 --time 10 --seed -1 -o a.png", "--seed"},
        {"--scene 1 --time 10 --step 0 -o a.png", "--step"},
        {"--scene 1 --time 10 --step 5000 -o a.png", "--step"},
        {"--scene 1 --time 10 --exit-at x -o a.png", "--exit-at"},
        {"--scene 1 --time 10 --mode 1024x768 -o a.png", "--mode"},
        {"--scene 1 --time 10 --mode 1024x768x24 -o a.png", "--mode"},
        {"--scene 1 --time 10 --mode 0x768x32 -o a.png", "--mode"},
        {"--scene 1 --time 10 --mode 1024x768x32x1 -o a.png", "--mode"},
        {"--scene 1 --time 10 --clouds 2 -o a.png", "--clouds"},
        {"--scene 1 --time 10 --rain yes -o a.png", "--rain"},
        {"--scene 1 --time 10 --bats 101 -o a.png", "--bats"},
        {"--scene 1 --time 10 --bats 2147483647 -o a.png", "--bats"},
        {"--scene 1 --time 10 --bats -1 -o a.png", "--bats"},
        {"--scene 1 --time 10 -o", "-o"},
        {"--scene 1 --time 10 -o a.png --fast", "--fast"},
        {"--scene 1 --scene 2 --time 10 -o a.png", "--scene"},
        {"--scene 1 --time 100000000 --step 0.1 -o a.png", "--step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SnapshotOptions options;
        // No accepted line can produce 99, since 4 is already refused as a scene. Many rows carry
        // a good "--scene 1" before the bad word, so a parser that stored values as it went would
        // leave 1 here.
        options.scene = 99;
        std::string error;
        EXPECT_FALSE(ParseSnapshotOptions(Split(c.line), &options, &error));
        // Looks for the option name anywhere in the message, so the wording may change as long as
        // the name stays.
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(options.scene, 99) << "a refused line leaves the options alone";
    }
}

// PNG stores its integers with the highest byte first. Each byte is widened before its shift
// because a plain byte would become a signed int, and 0x89 << 24 does not fit in one. The caller
// must have four readable bytes at p.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

TEST(SnapshotPng, HoldsTheRowsTopDownAsCheckedChunks) {
    const int width = 3, height = 2;
    // The alpha bytes differ on purpose, and the first pixel has three different colour bytes, so
    // swapped channels, swapped rows or alpha leaking into the colours would all change the
    // unpacked result.
    const std::vector<std::uint32_t> argb = {0xFF102030, 0x00FFFFFF, 0x80000001,
                                             0xFFABCDEF, 0xFF000000, 0x12345678};
    const std::vector<std::uint8_t> png = EncodePng(width, height, argb);
    ASSERT_GT(png.size(), 8u);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(std::memcmp(png.data(), signature, 8), 0);

    std::vector<std::string> types;
    std::vector<std::uint8_t> header, packed;
    std::size_t at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes plus
    // the data. IHDR starts at 8 with 13 data bytes, which puts the next chunk at 33.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = ReadU32(&png[at]);
        // Must stop the test when it fails, as the checksum and the copies below read as far as
        // this length says.
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        // The checksum covers the type and the data but not the length field, hence the start at
        // at + 4 and the 4 + length bytes.
        const uLong crc = crc32(0L, &png[at + 4], 4 + length);
        EXPECT_EQ(ReadU32(&png[at + 8 + length]), crc) << type;
        if (type == "IHDR") header.assign(&png[at + 8], &png[at + 8] + length);
        if (type == "IDAT") packed.insert(packed.end(), &png[at + 8], &png[at + 8] + length);
        types.push_back(type);
        at += 12 + length;
    }
    // Fails if stray bytes too short to form a chunk follow the last one.
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(ReadU32(&header[0]), 3u);
    EXPECT_EQ(ReadU32(&header[4]), 2u);
    EXPECT_EQ(header[8], 8);  // bits per channel
    EXPECT_EQ(header[9], 2);  // RGB

    // Two rows, each one filter byte and three pixels of three bytes: 2 * (1 + 9) = 20 bytes.
    std::vector<std::uint8_t> raw(2 * (1 + 3 * 3));
    // Goes in as the room available and comes back as the bytes written, so the check after
    // unpacking also catches a stream that is too short.
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    // Each row opens with filter byte 0, meaning the bytes are stored as they are. Alpha is
    // dropped, not blended in: 0x00FFFFFF still comes out as FF FF FF, and 0x80000001 as 00 00 01.
    const std::vector<std::uint8_t> expected = {0, 0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01,
                                                0, 0xAB, 0xCD, 0xEF, 0x00, 0x00, 0x00, 0x34, 0x56, 0x78};
    EXPECT_EQ(raw, expected);

    EXPECT_TRUE(EncodePng(3, 3, argb).empty()) << "pixels that do not fill the size";
    EXPECT_TRUE(EncodePng(0, 0, {}).empty());
}

TEST(SnapshotClock, StartsAtTheSeedAndMovesOnlyByHand) {
    CallLog log;
    FakeSystem real(log);
    // Far from the seed, so a tick count passed through from the real system would show at once.
    real.tick = 777;
    // The seed is 6 below 2^32. The 50 ms advanced later therefore carry the tick count past the
    // wrap to 50 - 6 = 44.
    HandClockSystem clock(real, 4294967290u);
    std::int64_t frequency = 0, count = 0;
    ASSERT_TRUE(clock.QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(clock.GetTickCount(), 4294967290u);
    ASSERT_TRUE(clock.QueryPerformanceCounter(&count));
    // The counter's starting value is not prescribed; only the distance from it is checked.
    const std::int64_t start = count;

    clock.Sleep(3000);
    real.Advance(500);
    EXPECT_EQ(clock.GetTickCount(), 4294967290u) << "neither sleeping nor the real clock moves it";
    ASSERT_TRUE(clock.QueryPerformanceCounter(&count));
    EXPECT_EQ(count, start);

    // Three frames of 16.667 ms make 50 ms. A clock that cut each frame to whole milliseconds
    // would reach only 48.
    for (int frame = 0; frame < 3; ++frame) clock.Advance(1000.0 / 60);
    EXPECT_NEAR(clock.Elapsed(), 50, 1e-9);
    // The tick count wraps at 2^32 like the real one; the counter keeps counting.
    EXPECT_EQ(clock.GetTickCount(), 44u);
    ASSERT_TRUE(clock.QueryPerformanceCounter(&count));
    // Turns counts into milliseconds with the reported frequency, so no particular frequency is
    // assumed. The division cuts down, so losing even one count would give 49.
    EXPECT_EQ((count - start) * 1000 / frequency, 50);
}

TEST(SnapshotInput, OnlyTheScriptsInputAndFocusReachTheProgram) {
    CallLog log;
    FakeWindowSystem real(log);
    WindowClass windowClass;
    windowClass.name = "SNAP";
    windowClass.procedure = [](WindowSystem& windows, WindowHandle window, std::uint32_t id, WPARAM w, LPARAM l) {
        return windows.DefWindowProc(window, id, w, l);
    };
    ScriptedWindowSystem windows(real);
    ASSERT_TRUE(windows.RegisterClass(windowClass));
    WindowCreate create;
    create.className = "SNAP";
    const WindowHandle window = windows.CreateWindow(create);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windows.LastWindow(), window);

    // Another program on the server has the keyboard, a window manager
    // minimised ours and the pointer is somewhere in the middle: the run
    // carries on as though none of it happened.
    real.activeWindow = window + 100;
    real.iconicWindow = window;
    real.cursor = Point{400, 300};
    EXPECT_EQ(windows.GetActiveWindow(), window);
    EXPECT_FALSE(windows.IsIconic(window));
    Point pointer{-1, -1};
    ASSERT_TRUE(windows.GetCursorPos(&pointer));
    EXPECT_EQ(pointer.x, 0);
    EXPECT_EQ(pointer.y, 0);

    real.Post(WM_MOUSEMOVE, 0, MakePointParam(400, 300));
    real.Post(WM_ACTIVATEAPP, 0);
    real.Post(WM_KEYDOWN, 'A');
    real.Post(WM_LBUTTONDOWN);
    real.Post(WM_ACTIVATEAPP, 1);
    real.Post(WM_PAINT);
    windows.Post(Message{window, WM_KEYDOWN, 0x20, 1});

    std::vector<std::uint32_t> seen;
    Message message;
    while (windows.PeekMessage(&message, window, false)) {
        Message taken;
        ASSERT_TRUE(windows.GetMessage(&taken, window));
        EXPECT_EQ(taken.id, message.id) << "a peek shows the message a get then takes";
        // The one activation is the script's, made with the window.
        if (taken.id == WM_ACTIVATEAPP) EXPECT_EQ(taken.wParam, 1u);
        seen.push_back(taken.id);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{WM_ACTIVATEAPP, WM_KEYDOWN, WM_PAINT}));
    EXPECT_TRUE(real.queue.empty());

    // A wait passes over input and focus too.
    real.Post(WM_MOUSEMOVE, 0, MakePointParam(1, 1));
    real.Post(WM_ACTIVATEAPP, 0);
    real.Post(WM_CLOSE);
    ASSERT_TRUE(windows.GetMessage(&message, window));
    EXPECT_EQ(message.id, WM_CLOSE);

    windows.DestroyWindow(window);
    EXPECT_EQ(windows.LastWindow(), 0u);
    EXPECT_EQ(windows.GetActiveWindow(), 0u);
}

}  // namespace
