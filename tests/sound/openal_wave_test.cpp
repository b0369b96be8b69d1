// The real sound output. OpenAL's wave writer stands in for a sound card:
// the sounds played must come out of it whole, once, and at their volume.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/AlSound.h"
#include "sound/SoundBuffer.h"
#include "support/OggSine.h"

namespace {

namespace fs = std::filesystem;

struct WaveFile {
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    // Kept apart from the samples actually read, so a test can tell whether the header agrees with
    // the file.
    std::uint32_t dataBytes = 0;  // as the header records it
    // Interleaved by channel: in stereo, frame f has its left sample at 2f and its right one at 2f
    // + 1.
    std::vector<std::int16_t> samples;
};

// Little-endian, as RIFF files are. The top byte is made unsigned before its shift, since a value
// of 0x80 or more would not fit a signed int there. Neither reader checks bounds; ReadWave does
// that before calling.
std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Walks the chunks after the 12-byte RIFF header and stops at the data chunk, so the format has to
// come before the data to be picked up. A missing file reads as no bytes and gives false, as does
// a file without a data chunk.
bool ReadWave(const fs::path& path, WaveFile* wave) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Read32(b, at + 4);
        // The 24 bytes are the 8-byte chunk header and the 16 bytes of basic format fields, the
        // last of which is the bit depth at offset 22.
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && at + 24 <= b.size()) {
            wave->format = Read16(b, at + 8);
            wave->channels = Read16(b, at + 10);
            wave->rate = Read32(b, at + 12);
            wave->bits = Read16(b, at + 22);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            wave->dataBytes = size;
            // The size in the header may exceed what the file holds while the writer has not
            // finished it, so the copy is limited to the bytes present. The loop condition keeps
            // the subtraction from going below zero.
            const std::size_t available = std::min<std::size_t>(size, b.size() - at - 8);
            wave->samples.resize(available / 2);
            std::memcpy(wave->samples.data(), b.data() + at + 8, wave->samples.size() * 2);
            return true;
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a chunk of 5
        // bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

// A run of sound in the output, with quiet stretches shorter than a few
// milliseconds (the sine's own zero crossings) counted as part of it.
struct Segment {
    // Both ends are loud frames that belong to the run, so its length is last - first + 1.
    std::size_t first = 0, last = 0;  // frames
};

// Goes through the frames once, stretching the latest run or opening a new one. The channel count
// must not be zero, and an entirely quiet file gives an empty list.
std::vector<Segment> Segments(const WaveFile& wave) {
    const std::size_t frames = wave.samples.size() / wave.channels;
    std::vector<Segment> out;
    // A two-hundredth of a second: 220 frames at 44100. A loud frame 220 after the last one joins
    // its run, one 221 after starts another. The pause the playing test leaves between sounds is
    // 4410 frames, well beyond that.
    const std::size_t allowedGap = wave.rate / 200;
    for (std::size_t f = 0; f < frames; ++f) {
        bool loud = false;
        // One loud channel is enough. Values up to 16 either way count as silence.
        for (std::size_t c = 0; c < wave.channels; ++c) loud |= std::abs(wave.samples[f * wave.channels + c]) > 16;
        if (!loud) continue;
        if (!out.empty() && f - out.back().last <= allowedGap)
            out.back().last = f;
        else
            out.push_back({f, f});
    }
    return out;
}

// The stride selects one channel from interleaved samples: 2 reads every other value. The sum is a
// double because the squares of thousands of samples would overflow an int. There must be at least
// one frame, as the sum is divided by their number.
double Rms(const std::int16_t* samples, std::size_t frames, std::size_t stride) {
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) sum += double(samples[i * stride]) * samples[i * stride];
    return std::sqrt(sum / static_cast<double>(frames));
}

// One configuration for the whole process: OpenAL reads it once, at its
// first call. Every device opened here writes (and rewrites) the one file.
class OpenAlWave : public ::testing::Test {
protected:
    // Runs once before the first test of this fixture, so the variables are in place before those
    // tests make their first OpenAL call.
    static void SetUpTestSuite() {
        std::random_device random;
        // A random suffix keeps test runs going on at the same time from writing to each other's
        // file.
        folder = fs::temp_directory_path() / ("hm_sound_" + std::to_string(random()));
        fs::create_directories(folder);
        wavePath = folder / "out.wav";
        const fs::path config = folder / "alsoft.conf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. Format and rate match what the tests expect to read back; dither and the
        // limiter are off because both would alter the levels being measured.
        std::ofstream(config) << "[general]\n"
                                 "drivers=wave\n"
                                 "channels=stereo\n"
                                 "sample-type=int16\n"
                                 "frequency=44100\n"
                                 "dither=false\n"
                                 "output-limiter=false\n"
                                 "[wave]\n"
                                 "file="
                              << wavePath.string() << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    // Static because the suite's set-up runs without a fixture object, while each test gets an
    // object of its own.
    static fs::path folder;
    static fs::path wavePath;
};

fs::path OpenAlWave::folder;
fs::path OpenAlWave::wavePath;

// Waits, within a bound, for a voice to finish; false if it never does.
bool PlaysToItsEnd(SoundVoice& voice) {
    // A thousand polls 10 ms apart, so it gives up after about ten seconds.
    for (int i = 0; i < 1000; ++i) {
        std::uint32_t status = 0;
        voice.GetStatus(&status);
        if ((status & DSBSTATUS_PLAYING) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(OpenAlWave, PlayedSoundsComeOutWholeOnceAndAtTheirVolume) {
    struct Case {
        const char* name;
        int channels;
        long rate;
        long frames;
        float volume;
        double gain;  // 10^(attenuation / 2000)
    };
    // Both sounds last 0.3 s, as 13230 / 44100 and 6615 / 22050 are equal. Volume 0.8 is expected
    // to act as an attenuation of 1999 hundredths of a decibel, a gain of about 0.1001.
    const Case cases[] = {
        {"stereo 44100 at 0.8", 2, 44100, 13230, 0.8f, std::pow(10.0, -1999.0 / 2000.0)},
        // Mono reaches both speakers at its full level, not panned to the centre.
        {"mono 22050 at 1.0", 1, 22050, 6615, 1.0f, 1.0},
    };

    AlSoundSystem system;
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(system.CreateDevice(&device), S_OK);
    ASSERT_EQ(device->SetCooperativeLevel(1, DSSCL_NORMAL), S_OK);

    // Keeps a copy of what was decoded, since each sound is gone by the time the file can be read.
    // Levels are measured against these samples, so losses from the Ogg encoding do not count.
    std::vector<std::vector<std::int16_t>> decoded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> ogg = oggsine::Encode(c.channels, c.rate, c.frames, 441.0, 0.5);
        CSoundBuffer sound;
        ASSERT_EQ(sound.Load(*device, ogg.data(), static_cast<std::uint32_t>(ogg.size()), 1), S_OK);
        ASSERT_NE(sound.Voice(0), nullptr);
        const auto* pcm = reinterpret_cast<const std::int16_t*>(sound.Samples());
        decoded.emplace_back(pcm, pcm + sound.SampleBytes() / 2);

        ASSERT_EQ(sound.Play(c.volume), S_OK);
        std::uint32_t status = 0;
        EXPECT_EQ(sound.Voice(0)->GetStatus(&status), S_OK);
        // Compares the whole status, so a looping flag would fail it as well.
        EXPECT_EQ(status, DSBSTATUS_PLAYING);
        // The sound is destroyed at the end of this round, so it has to finish first to be whole
        // in the file.
        ASSERT_TRUE(PlaysToItsEnd(*sound.Voice(0)));
        // Keeps the two sounds apart in the output.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The writer completes the file's header only when the device closes.
    device.reset();

    WaveFile wave;
    ASSERT_TRUE(ReadWave(wavePath, &wave));
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.rate, 44100u);
    EXPECT_EQ(wave.bits, 16);
    // ReadWave cuts the samples to what the file holds, so a header that claims more shows up here
    // as a difference.
    EXPECT_EQ(wave.dataBytes, wave.samples.size() * 2) << "the header is complete";

    const std::vector<Segment> segments = Segments(wave);
    // Has to stop the test on a mismatch, because the loop below takes one segment for each case
    // by index.
    ASSERT_EQ(segments.size(), std::size(cases)) << "each sound once";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Segment& s = segments[i];
        const std::size_t frames = s.last - s.first + 1;
        // The output runs at 44100 whatever the source rate: 6615 frames at 22050 become 13230.
        // The 2% allowance is about 264 frames either way.
        const double expectedFrames = c.frames * 44100.0 / c.rate;
        EXPECT_NEAR(static_cast<double>(frames), expectedFrames, expectedFrames * 0.02) << "the whole sound";

        // Measures the first channel of the source only; both output channels are held against it.
        const double input = Rms(decoded[i].data(), static_cast<std::size_t>(c.frames), c.channels);
        for (std::size_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel == 0 ? "left" : "right");
            // Starts at the segment's first frame, two samples per frame, and the channel offset
            // picks left or right.
            const double output = Rms(wave.samples.data() + s.first * 2 + channel, frames, 2);
            EXPECT_NEAR(output / input, c.gain, c.gain * 0.02);
        }
    }
}

TEST_F(OpenAlWave, VoicesTakeOnlyWhatTheOutputCanPlay) {
    AlSoundSystem system;
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(system.CreateDevice(&device), S_OK);

    struct Case {
        const char* name;
        std::uint16_t tag, channels, bits, blockAlign;
        std::uint32_t rate, bytes;
        HRESULT result;
    };
    // The first two rows are the formats that must work. Each bad format departs from them in one
    // respect: stereo 16-bit needs 4 bytes per frame, so an alignment of 2 is refused. The last
    // row has the good mono format and only too few bytes, hence a different error.
    const Case cases[] = {
        {"mono 16-bit", WAVE_FORMAT_PCM, 1, 16, 2, 22050, 20000, S_OK},
        {"stereo 16-bit", WAVE_FORMAT_PCM, 2, 16, 4, 44100, 17640, S_OK},
        {"8-bit", WAVE_FORMAT_PCM, 1, 8, 1, 22050, 20000, DSERR_BADFORMAT},
        {"three channels", WAVE_FORMAT_PCM, 3, 16, 6, 22050, 6000, DSERR_BADFORMAT},
        {"block alignment that disagrees", WAVE_FORMAT_PCM, 2, 16, 2, 22050, 6000, DSERR_BADFORMAT},
        {"not PCM", 3, 1, 16, 2, 22050, 6000, DSERR_BADFORMAT},
        {"rate too low", WAVE_FORMAT_PCM, 1, 16, 2, 50, 6000, DSERR_BADFORMAT},
        {"below the smallest size", WAVE_FORMAT_PCM, 1, 16, 2, 22050, 2, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceDesc desc;
        desc.flags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME;
        desc.bufferBytes = c.bytes;
        // The byte rate is computed from the row's own alignment, so it agrees with it even in the
        // row where the alignment itself is wrong.
        desc.format = {c.tag, c.channels, c.rate, c.rate * c.blockAlign, c.blockAlign, c.bits};
        std::unique_ptr<SoundVoice> voice;
        EXPECT_EQ(device->CreateVoice(desc, &voice), c.result);
        // A refusal must leave the pointer empty, and a success must fill it.
        EXPECT_EQ(voice != nullptr, SUCCEEDED(c.result));
    }

    VoiceDesc desc;
    desc.bufferBytes = 400;
    desc.format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16};
    std::unique_ptr<SoundVoice> voice;
    ASSERT_EQ(device->CreateVoice(desc, &voice), S_OK);
    void* data = nullptr;
    std::uint32_t locked = 0;
    // 200 + 201 ends at 401, one byte past the 400 in the buffer. The refused call must not leave
    // the voice locked, or the next one would fail.
    EXPECT_EQ(voice->Lock(200, 201, &data, &locked, 0), DSERR_INVALIDPARAM) << "beyond the end";
    ASSERT_EQ(voice->Lock(0, 400, &data, &locked, 0), S_OK);
    EXPECT_EQ(locked, 400u);
    EXPECT_EQ(voice->Lock(0, 400, &data, &locked, 0), DSERR_INVALIDCALL) << "locked twice";
    EXPECT_EQ(voice->Unlock(data, 400), S_OK);
    EXPECT_EQ(voice->Unlock(data, 400), DSERR_INVALIDCALL) << "not locked";
    // Volumes run from DSBVOLUME_MIN up to 0, full level. These two calls try one step beyond each
    // end; a voice can be turned down but not amplified.
    EXPECT_EQ(voice->SetVolume(DSBVOLUME_MIN - 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(voice->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(1, 9), DSERR_INVALIDPARAM);

    // A voice may outlive its device; the output stays open until it goes.
    device.reset();
    EXPECT_EQ(voice->Play(), S_OK);
    std::uint32_t status = 0;
    EXPECT_EQ(voice->GetStatus(&status), S_OK);
    // The buffer holds 200 frames, about 9 ms of sound, so nothing slow should come between Play
    // and this status check.
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
}

// Where the machine has no sound output, opening it fails cleanly and the
// program runs silent; where it has one, a voice can be made and started.
TEST(OpenAlDefault, OpensOrFailsCleanly) {
    AlSoundSystem system;
    std::unique_ptr<SoundDevice> device;
    const HRESULT hr = system.CreateDevice(&device);
    if (FAILED(hr)) {
        // This is the one failure accepted, and no half-made device may come back with it. The
        // test then ends as passed, since a machine without sound is a normal case.
        EXPECT_EQ(hr, DSERR_NODRIVER);
        EXPECT_EQ(device, nullptr);
        return;
    }
    ASSERT_NE(device, nullptr);
    CSoundBuffer sound;
    const std::vector<std::uint8_t> ogg = oggsine::Encode(1, 22050, 2205, 441.0, 0.01);
    ASSERT_EQ(sound.Load(*device, ogg.data(), static_cast<std::uint32_t>(ogg.size()), 1), S_OK);
    ASSERT_NE(sound.Voice(0), nullptr);
    // Volume 0 keeps a test run quiet on a machine with speakers. Only the start is checked; the
    // sound is not waited for.
    EXPECT_EQ(sound.Play(0.0f), S_OK);
}

}  // namespace
