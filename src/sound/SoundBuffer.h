#pragma once
// One sound effect: an Ogg Vorbis file from the archive, decoded once into
// 16-bit PCM and written into static voices of the sound device. Playing
// starts the first idle voice from its beginning; a sound that still plays
// is left alone, so continuous sounds are simply asked to play every frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Sound.h"

// The archive bytes as the decoder reads them. The position is kept as an
// offset from base, so a seek beyond either end is only a number and never
// a pointer outside the file.
struct MemorySource {
    const std::uint8_t* base = nullptr;
    std::int64_t position = 0;
    std::int64_t size = 0;
};

// The decoder's read, seek, close and tell callbacks over a MemorySource.
std::size_t MemorySourceRead(void* destination, std::size_t itemSize, std::size_t itemCount, void* source);
int MemorySourceSeek(void* source, std::int64_t offset, int origin);
int MemorySourceClose(void* source);
long MemorySourceTell(void* source);

class CSoundBuffer {
public:
    CSoundBuffer() = default;
    ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    // Replaces what the object held by the decoded sound. E_INVALIDARG when
    // the bytes are not Ogg Vorbis (the object is then empty); voices that
    // cannot be created or filled are not reported.
    HRESULT Load(SoundDevice& device, const std::uint8_t* bytes, std::uint32_t byteCount, std::int32_t voiceCount);
    // volume 0 to 1. The result of starting the first idle voice, or 0 when
    // there is none.
    HRESULT Play(float volume);
    void Release();

    // The attenuation Play sets for a volume, in hundredths of a decibel.
    static std::int32_t VolumeToAttenuation(float volume);

    std::int32_t VoiceCount() const { return voiceCount; }
    // The voice at index, null where its creation failed.
    SoundVoice* Voice(std::int32_t index) const;
    const WaveFormat& Format() const { return waveFormat; }
    const std::uint8_t* Samples() const { return samples.get(); }
    std::uint32_t SampleBytes() const { return sampleBytes; }

private:
    std::vector<std::unique_ptr<SoundVoice>> voices;
    std::int32_t voiceCount = 0;
    WaveFormat waveFormat;
    std::unique_ptr<std::uint8_t[]> samples;
    std::uint32_t sampleBytes = 0;
};
