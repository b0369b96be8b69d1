// Sound effects on the fake sound output: the decoder's memory callbacks,
// decoding into voices, and the play rule that continuous sounds rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "platform/fake/FakePlatform.h"
#include "sound/SoundBuffer.h"
#include "support/OggSine.h"

namespace {

// Byte i holds the value i for the 100 bytes the tests ask for, so a read from a wrong position
// gives a wrong value.
std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(MemorySource, SeekFollowsItsRules) {
    // The three origins treat a bad target differently: SEEK_SET leaves the position alone when it
    // fails, SEEK_CUR moves first and then reports -1, and SEEK_END takes an offset past the end
    // without complaint. tellAfter is therefore checked on failing rows as well.
    struct Case {
        const char* name;
        std::int64_t start;
        std::int64_t offset;
        int origin;
        int result;
        long tellAfter;
    };
    const Case cases[] = {
        {"set to the first byte", 10, 0, SEEK_SET, 0, 0},
        {"set to the last byte", 10, 99, SEEK_SET, 0, 99},
        {"set to the end fails", 10, 100, SEEK_SET, -1, 10},
        {"set before the start fails", 10, -1, SEEK_SET, -1, 10},
        {"current forward", 10, 5, SEEK_CUR, 0, 15},
        {"current back to the start", 10, -10, SEEK_CUR, 0, 0},
        {"current to the last byte", 10, 89, SEEK_CUR, 0, 99},
        {"current before the start fails but moves", 10, -11, SEEK_CUR, -1, -1},
        {"current to the end fails but moves", 10, 90, SEEK_CUR, -1, 100},
        {"current by zero at the end fails", 100, 0, SEEK_CUR, -1, 100},
        {"end", 10, 0, SEEK_END, 0, 100},
        {"end back to the start", 10, -100, SEEK_END, 0, 0},
        {"end beyond is not checked", 10, 5, SEEK_END, 0, 105},
        {"unknown origin fails", 10, 0, 7, -1, 10},
    };
    const std::vector<std::uint8_t> bytes = Counting(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each row keeps a failed seek from shifting the next one. The fields are
        // the data, the position and the size, so the last readable position is 99.
        MemorySource source{bytes.data(), c.start, 100};
        EXPECT_EQ(MemorySourceSeek(&source, c.offset, c.origin), c.result);
        EXPECT_EQ(MemorySourceTell(&source), c.tellAfter);
    }
}

TEST(MemorySource, ReadCopiesWhatRemains) {
    // expected counts bytes, not whole items as fread would: 3 items of 4 bytes give 12. A request
    // for more than remains is cut, so 30 bytes asked for at 90 give 10.
    struct Case {
        const char* name;
        std::int64_t start;
        std::size_t itemSize, itemCount;
        std::size_t expected;
    };
    const Case cases[] = {
        {"inside", 10, 1, 20, 20},
        {"up to the end", 90, 1, 30, 10},
        {"items of several bytes count bytes", 0, 4, 3, 12},
        {"at the end", 100, 1, 8, 0},
        {"beyond the end after a seek from the end", 105, 1, 8, 0},
        {"before the start", -3, 1, 8, 0},
    };
    const std::vector<std::uint8_t> bytes = Counting(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource source{bytes.data(), c.start, 100};
        // 40 bytes leave room beyond the longest read of 20, so destination[c.expected] is a valid
        // index. 0xEE is 238, a value absent from the 0 to 99 of the source, so an untouched byte
        // can be told from a copied one.
        std::vector<std::uint8_t> destination(40, 0xEE);
        ASSERT_EQ(MemorySourceRead(destination.data(), c.itemSize, c.itemCount, &source), c.expected);
        for (std::size_t i = 0; i < c.expected; ++i) ASSERT_EQ(destination[i], bytes[c.start + i]) << i;
        EXPECT_EQ(destination[c.expected], 0xEE) << "wrote past what it reported";
        EXPECT_EQ(MemorySourceTell(&source), c.start + static_cast<long>(c.expected));
    }
}

TEST(MemorySource, CloseReturnsToTheStart) {
    const std::vector<std::uint8_t> bytes = Counting(100);
    MemorySource source{bytes.data(), 42, 100};
    EXPECT_EQ(MemorySourceClose(&source), 0);
    EXPECT_EQ(MemorySourceTell(&source), 0);
}

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fake.sound.CreateDevice(&device), S_OK); }

    HRESULT Load(CSoundBuffer& sound, const std::vector<std::uint8_t>& bytes, std::int32_t voices = 1) {
        return sound.Load(*device, bytes.data(), static_cast<std::uint32_t>(bytes.size()), voices);
    }
    // Indexes count voices in creation order since the list was last cleared, across several
    // loads. Released voices stay in the list, so their state can still be read, and at() throws
    // for an index that was never created.
    FakeVoiceState& VoiceState(std::size_t index) { return *fake.sound.state.voices.at(index); }

    // Declared before device, so that device is destroyed first, while the fake behind it still
    // exists.
    FakePlatform fake;
    std::unique_ptr<SoundDevice> device;
};

TEST_F(SoundBufferTest, DecodesIntoTheWaveFormatAndFillsTheVoice) {
    // A frame holds one 16-bit sample per channel, so 8820 stereo frames take 8820 * 2 * 2 = 35280
    // bytes, a block is 4 bytes and a second is 44100 * 4 = 176400 bytes. createCall lists bytes,
    // channels, rate and bits before the flags.
    struct Case {
        const char* name;
        int channels;
        long rate;
        long frames;
        std::uint32_t sampleBytes;
        std::uint16_t blockAlign;
        std::uint32_t avgBytesPerSec;
        const char* createCall;
    };
    const Case cases[] = {
        {"mono 22050", 1, 22050, 10000, 20000, 2, 44100, "CreateVoice 20000 1 22050 16 0xE2"},
        {"stereo 44100", 2, 44100, 8820, 35280, 4, 176400, "CreateVoice 35280 2 44100 16 0xE2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.log.Clear();
        // Clearing the list makes the new voice voice0 again, which the expected log lines and
        // VoiceState(0) rely on.
        fake.sound.state.voices.clear();
        CSoundBuffer sound;
        ASSERT_EQ(Load(sound, oggsine::Encode(c.channels, c.rate, c.frames, 441.0, 0.5)), S_OK);

        const WaveFormat& f = sound.Format();
        EXPECT_EQ(f.formatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.samplesPerSec, static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(f.bitsPerSample, 16);
        EXPECT_EQ(f.blockAlign, c.blockAlign);
        EXPECT_EQ(f.avgBytesPerSec, c.avgBytesPerSec);
        ASSERT_EQ(sound.SampleBytes(), c.sampleBytes);

        // The decoded samples are the sine: half scale, the same on every channel.
        const auto* pcm = reinterpret_cast<const std::int16_t*>(sound.Samples());
        int peak = 0;
        for (long i = 0; i < c.frames; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i * c.channels])));
            if (c.channels == 2) ASSERT_NEAR(pcm[i * 2], pcm[i * 2 + 1], 300) << i;
        }
        // Half of the 16-bit full scale of 32768 is 16384; the margin of about ten percent allows
        // for lossy coding.
        EXPECT_NEAR(peak, 16384, 1600);

        EXPECT_EQ(fake.log.Matching("CreateVoice"), std::vector<std::string>{c.createCall});
        EXPECT_EQ(fake.log.Matching("Lock"),
                  std::vector<std::string>{"Lock voice0 0 " + std::to_string(c.sampleBytes) + " 0x0"});
        EXPECT_EQ(fake.log.Count("Unlock voice0"), 1);
        ASSERT_NE(sound.Voice(0), nullptr);
        // std::equal walks the length of the voice, so a voice that was too short would pass here;
        // the byte count in the create call above rules that out.
        EXPECT_TRUE(std::equal(VoiceState(0).bytes.begin(), VoiceState(0).bytes.end(), sound.Samples()));
    }
}

TEST_F(SoundBufferTest, BytesThatAreNotOggVorbisLeaveItEmpty) {
    const std::vector<std::uint8_t> ogg = oggsine::Encode(1, 22050, 2205);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a wave file", {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}},
        {"the first page cut short", std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSoundBuffer sound;
        // Loading a good sound first gives the bad load something to throw away; on a new sound
        // the null checks below would prove little.
        ASSERT_EQ(Load(sound, ogg), S_OK);
        fake.log.Clear();

        EXPECT_EQ(Load(sound, c.bytes), E_INVALIDARG);
        // The list is not cleared between rows, so the name goes up from voice0 to voice2. The
        // last entry is the old voice, since the failed load adds none.
        const std::string oldVoice = fake.sound.state.voices.back()->name;
        EXPECT_EQ(fake.log.calls, std::vector<std::string>{"Release " + oldVoice})
            << "the old voice goes, no new one is made";
        EXPECT_EQ(sound.Samples(), nullptr);
        EXPECT_EQ(sound.SampleBytes(), 0u);
        EXPECT_EQ(sound.Voice(0), nullptr);
        EXPECT_EQ(sound.Play(0.8f), S_OK);
        EXPECT_EQ(fake.log.calls.size(), 1u) << "playing an empty sound touches no voice";
    }
}

TEST_F(SoundBufferTest, DecodingThatStopsEarlyKeepsTheAnnouncedSizeAndPlaysSilence) {
    std::vector<std::uint8_t> ogg = oggsine::Encode(1, 22050, 22050, 441.0, 0.5, true);
    CSoundBuffer intact;
    ASSERT_EQ(Load(intact, ogg), S_OK);
    // Damage an audio page in the middle: its checksum fails, the decoder
    // reports a gap, and decoding ends there.
    const std::vector<std::size_t> pages = oggsine::PageOffsets(ogg);
    ASSERT_GE(pages.size(), 6u);
    const std::size_t middle = pages[pages.size() / 2];
    // XOR with a non-zero value is sure to change each of the ten bytes. They start 30 bytes into
    // the page, past the fixed 27-byte header of an Ogg page, so the stored checksum stays as it
    // was and no longer fits.
    for (std::size_t i = middle + 30; i < middle + 40; ++i) ogg[i] ^= 0x5A;
    CSoundBuffer damaged;
    ASSERT_EQ(Load(damaged, ogg), S_OK);

    ASSERT_EQ(damaged.SampleBytes(), intact.SampleBytes());
    // 22050 mono frames of 2 bytes make 44100. The size does not shrink when decoding stops early.
    ASSERT_EQ(damaged.SampleBytes(), 44100u);
    const auto* pcm = reinterpret_cast<const std::int16_t*>(damaged.Samples());
    EXPECT_NE(pcm[100], 0) << "what came before the damage is there";
    EXPECT_EQ(pcm[22049], 0) << "the rest is silence";
    // The intact sound has a non-zero last sample, which proves that the zero above is missing
    // audio and not a point where the sine crosses zero.
    EXPECT_NE(reinterpret_cast<const std::int16_t*>(intact.Samples())[22049], 0);
    ASSERT_NE(damaged.Voice(0), nullptr);
}

TEST_F(SoundBufferTest, PlayStartsAnIdleVoiceAndLeavesAPlayingOneAlone) {
    CSoundBuffer sound;
    ASSERT_EQ(Load(sound, oggsine::Encode(1, 22050, 2205)), S_OK);
    FakeVoiceState& voice = VoiceState(0);
    fake.log.Clear();

    EXPECT_EQ(sound.Play(0.8f), S_OK);
    // The order matters: the status decides whether anything happens, and the volume is set before
    // the start so that the voice does not begin at its old level.
    EXPECT_EQ(fake.log.calls,
              (std::vector<std::string>{"GetStatus voice0", "SetVolume voice0 -1999", "Play voice0"}));
    EXPECT_EQ(voice.playCount, 1);

    // A continuous sound is asked every frame; while it plays nothing changes.
    fake.log.Clear();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(sound.Play(1.0f), S_OK);
    EXPECT_EQ(fake.log.Count("SetVolume"), 0);
    EXPECT_EQ(fake.log.Count("Play"), 0);
    EXPECT_EQ(voice.volume, -1999);
    EXPECT_EQ(voice.playCount, 1);

    // Run to its end, it starts again on the next request, at the new volume.
    voice.playing = false;
    EXPECT_EQ(sound.Play(1.0f), S_OK);
    EXPECT_EQ(voice.playCount, 2);
    EXPECT_EQ(voice.volume, 0);
}

TEST_F(SoundBufferTest, PlayReturnsWhatStartingTheVoiceReturned) {
    CSoundBuffer sound;
    ASSERT_EQ(Load(sound, oggsine::Encode(1, 22050, 2205)), S_OK);
    // Load ignores voice failures, but an error from starting a voice goes back to the caller
    // unchanged.
    fake.log.Fail("Play", DSERR_INVALIDCALL);
    EXPECT_EQ(sound.Play(0.8f), DSERR_INVALIDCALL);
}

TEST_F(SoundBufferTest, PlayTakesTheFirstIdleVoice) {
    CSoundBuffer sound;
    ASSERT_EQ(Load(sound, oggsine::Encode(1, 22050, 2205), 3), S_OK);
    VoiceState(0).playing = true;
    fake.log.Clear();

    EXPECT_EQ(sound.Play(0.8f), S_OK);
    EXPECT_EQ(fake.log.calls, (std::vector<std::string>{"GetStatus voice0", "GetStatus voice1",
                                                        "SetVolume voice1 -1999", "Play voice1"}));
    VoiceState(2).playing = true;
    fake.log.Clear();
    // Voice 1 still plays from the call before, so all three are busy. The request is dropped with
    // S_OK; no voice is cut off to make room.
    EXPECT_EQ(sound.Play(0.8f), S_OK);
    EXPECT_EQ(fake.log.Count("Play"), 0) << "every voice plays";
    EXPECT_EQ(fake.log.Count("GetStatus"), 3);
}

TEST_F(SoundBufferTest, VolumeBecomesHundredthsOfADecibel) {
    // The values fit (volume - 1) * 10000 with the fraction cut off: 0.25 gives -7500, and 0.8f
    // gives about -1999.9999, cut to -1999. Half volume is thus -50 dB.
    struct Case {
        float volume;
        std::int32_t attenuation;
    };
    // 0.8f is a little above 0.8, so the attenuation is -1999 and not -2000.
    const Case cases[] = {{1.0f, 0}, {0.8f, -1999}, {0.5f, -5000}, {0.25f, -7500}, {0.0f, -10000}};
    CSoundBuffer sound;
    ASSERT_EQ(Load(sound, oggsine::Encode(1, 22050, 2205)), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // Play in the row before left the voice playing, and a playing voice gets no SetVolume.
        VoiceState(0).playing = false;
        fake.log.Clear();
        sound.Play(c.volume);
        EXPECT_EQ(fake.log.Matching("SetVolume"),
                  std::vector<std::string>{"SetVolume voice0 " + std::to_string(c.attenuation)});
        EXPECT_EQ(VoiceState(0).volume, c.attenuation);
    }
}

TEST_F(SoundBufferTest, FailingVoicesAreAbsentAndNotReported) {
    // For CreateVoice the number in operation is the index of the voice that fails. locks and
    // unlocks count attempts, so a failing lock still counts as 1 while the unlock that would
    // follow is not made. present tells whether the voice exists: one that could not be filled is
    // still there and can be played.
    struct Case {
        const char* name;
        const char* operation;
        std::int32_t voiceCount;
        std::vector<bool> present;
        int locks;
        int unlocks;
    };
    const Case cases[] = {
        {"creation of the second stops creating", "CreateVoice 1", 3, {true, false, false}, 1, 1},
        {"creation of the first leaves none", "CreateVoice 0", 2, {false, false}, 0, 0},
        {"a failing lock stops filling", "Lock voice0", 2, {true, true}, 1, 0},
        {"a failing unlock stops filling", "Unlock voice0", 2, {true, true}, 1, 1},
        {"no voices asked for", "", 0, {}, 0, 0},
    };
    const std::vector<std::uint8_t> ogg = oggsine::Encode(1, 22050, 2205);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clear empties the call list but keeps the planned failures, so these are dropped here by
        // hand; otherwise a failure from one row would still act in the next.
        fake.log.failures.clear();
        if (*c.operation != '\0') fake.log.Fail(c.operation, E_OUTOFMEMORY);
        fake.log.Clear();
        fake.sound.state.voices.clear();
        CSoundBuffer sound;
        EXPECT_EQ(Load(sound, ogg, c.voiceCount), S_OK);
        for (std::size_t i = 0; i < c.present.size(); ++i)
            EXPECT_EQ(sound.Voice(static_cast<std::int32_t>(i)) != nullptr, c.present[i]) << "voice " << i;
        EXPECT_EQ(fake.log.Count("Lock"), c.locks);
        EXPECT_EQ(fake.log.Count("Unlock"), c.unlocks);

        // With no voice to start, playing is a quiet no-op.
        fake.log.Clear();
        const bool anyVoice = std::find(c.present.begin(), c.present.end(), true) != c.present.end();
        EXPECT_EQ(sound.Play(0.8f), S_OK);
        EXPECT_EQ(fake.log.Count("Play"), anyVoice ? 1 : 0);
    }
}

TEST_F(SoundBufferTest, LoadingAgainReleasesTheOldSound) {
    CSoundBuffer sound;
    ASSERT_EQ(Load(sound, oggsine::Encode(1, 22050, 2205), 2), S_OK);
    fake.log.Clear();
    ASSERT_EQ(Load(sound, oggsine::Encode(2, 44100, 4410)), S_OK);

    ASSERT_GE(fake.log.calls.size(), 3u);
    EXPECT_EQ(fake.log.calls[0], "Release voice0");
    EXPECT_EQ(fake.log.calls[1], "Release voice1");
    // Both releases come before the new voice is created, and 4410 stereo frames of 4 bytes give
    // the 17640.
    EXPECT_EQ(fake.log.calls[2], "CreateVoice 17640 2 44100 16 0xE2");
    EXPECT_TRUE(VoiceState(0).released);
    EXPECT_TRUE(VoiceState(1).released);
    EXPECT_EQ(sound.SampleBytes(), 17640u);
    EXPECT_EQ(sound.Voice(1), nullptr);
}

TEST_F(SoundBufferTest, ReleaseLetsGoOfEverything) {
    auto sound = std::make_unique<CSoundBuffer>();
    ASSERT_EQ(Load(*sound, oggsine::Encode(1, 22050, 2205), 2), S_OK);
    sound->Release();
    EXPECT_TRUE(VoiceState(0).released);
    EXPECT_TRUE(VoiceState(1).released);
    EXPECT_EQ(sound->VoiceCount(), 0);
    EXPECT_EQ(sound->Samples(), nullptr);
    fake.log.Clear();
    EXPECT_EQ(sound->Play(1.0f), S_OK);
    EXPECT_TRUE(fake.log.calls.empty());

    // Destroying a loaded sound releases its voices too.
    ASSERT_EQ(Load(*sound, oggsine::Encode(1, 22050, 2205)), S_OK);
    sound.reset();
    // Index 2, because the two voices of the first load stay in the list after their release.
    EXPECT_TRUE(VoiceState(2).released);
}

// A plain TEST, because the fixture's SetUp would already have created a device and needs that to
// succeed.
TEST(FakeSound, DeviceCreationFailsWithTheChosenCode) {
    FakePlatform fake;
    fake.log.Fail("CreateSoundDevice", DSERR_NODRIVER);
    std::unique_ptr<SoundDevice> device;
    EXPECT_EQ(fake.platform.sound.CreateDevice(&device), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(fake.sound.state.devicesOpen, 0);
}

}  // namespace
