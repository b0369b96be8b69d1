/*
 * Decodes a whole Ogg Vorbis file from memory into 16-bit PCM and plays it through several voices
 * that hold the same samples, so a sound can overlap itself. The MemorySource functions stand in
 * for file access and share one read position. Load decodes first, then creates the voices and
 * copies the samples into them; Play starts the first voice that is idle.
 */
#include "sound/SoundBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace {

constexpr std::uint32_t voiceFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
// The most bytes requested from the decoder in one call.
constexpr std::uint32_t decodeStep = 4096;

}  // namespace

std::size_t MemorySourceRead(void* destination, std::size_t itemSize, std::size_t itemCount, void* source) {
    auto* from = static_cast<MemorySource*>(source);
    // A seek from the end may have left the position outside the file; there
    // is nothing to read there.
    const std::int64_t remaining =
        from->position < 0 || from->position >= from->size ? 0 : from->size - from->position;
    std::size_t n = itemSize * itemCount;
    // If the product wrapped around, dividing it back does not give itemSize; the request is then
    // taken as everything that is left.
    if (itemCount != 0 && n / itemCount != itemSize) n = static_cast<std::size_t>(remaining);
    // With 100 bytes, position 90 and a request for 4096, this leaves 10.
    if (static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(remaining)) n = static_cast<std::size_t>(remaining);
    if (n != 0) std::memcpy(destination, from->base + from->position, n);
    from->position += static_cast<std::int64_t>(n);
    // A byte count, not an item count: the decoder always asks for items of one byte.
    return n;
}

int MemorySourceSeek(void* source, std::int64_t offset, int origin) {
    auto* from = static_cast<MemorySource*>(source);
    switch (origin) {
    case SEEK_SET:
        if (offset < 0 || offset >= from->size) return -1;
        from->position = offset;
        return 0;
    case SEEK_CUR:
        // The position moves even when the check then fails.
        from->position += offset;
        return from->position >= 0 && from->position < from->size ? 0 : -1;
    case SEEK_END:
        // Not checked against the size: vorbisfile learns the file's length by seeking to the end
        // and asking for the position, which then equals the size.
        from->position = from->size + offset;
        return 0;
    default:
        return -1;
    }
}

int MemorySourceClose(void* source) {
    // Only rewinds. The bytes belong to whoever called Load and are not freed here.
    static_cast<MemorySource*>(source)->position = 0;
    return 0;
}

long MemorySourceTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->position); }

CSoundBuffer::~CSoundBuffer() { Release(); }

HRESULT CSoundBuffer::Load(SoundDevice& device, const std::uint8_t* bytes, std::uint32_t byteCount,
                           std::int32_t count) {
    // Lets an object be loaded again: the old voices and samples go first.
    Release();
    voiceCount = count;

    MemorySource source;
    source.base = bytes;
    source.size = byteCount;
    OggVorbis_File file;
    const ov_callbacks callbacks = {MemorySourceRead, MemorySourceSeek, MemorySourceClose, MemorySourceTell};
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) < 0) return E_INVALIDARG;

    const vorbis_info* info = ov_info(&file, -1);
    const std::uint32_t channels = static_cast<std::uint32_t>(info->channels);
    const std::uint32_t rate = static_cast<std::uint32_t>(info->rate);
    const std::uint32_t length = static_cast<std::uint32_t>(ov_pcm_total(&file, -1));
    // Two bytes per sample: 44100 stereo frames take 176400 bytes.
    sampleBytes = length * channels * 2;

    // Zeroed, so whatever the stream fails to deliver of its announced
    // length plays as silence. A length the stream only claims can ask for
    // gigabytes; that is refused rather than thrown.
    samples.reset(new (std::nothrow) std::uint8_t[sampleBytes]());
    if (!samples) {
        sampleBytes = 0;
        ov_clear(&file);
        return E_OUTOFMEMORY;
    }
    std::uint32_t position = 0;
    int bitstream = 0;
    while (position < sampleBytes) {
        const int step = static_cast<int>(std::min(decodeStep, sampleBytes - position));
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. A call may deliver
        // less than requested, so the position advances by what came back.
        const long got = ov_read(&file, reinterpret_cast<char*>(samples.get() + position), step, 0, 2, 1, &bitstream);
        // 0 is the end of the stream and a negative number an error; either way the rest of the
        // buffer keeps its zeros.
        if (got <= 0) break;
        position += static_cast<std::uint32_t>(got);
    }

    waveFormat.formatTag = WAVE_FORMAT_PCM;
    waveFormat.channels = static_cast<std::uint16_t>(channels);
    waveFormat.samplesPerSec = rate;
    waveFormat.bitsPerSample = 16;
    waveFormat.blockAlign = static_cast<std::uint16_t>(channels * 2);
    waveFormat.avgBytesPerSec = rate * channels * 2;

    // Ends the use of the local source and of info, whose channels and rate were copied out above.
    ov_clear(&file);

    // A negative count gives no voices; cast directly to size_t it would become a huge size.
    voices.resize(static_cast<std::size_t>(std::max(count, 0)));
    VoiceDesc desc;
    desc.flags = voiceFlags;
    desc.bufferBytes = sampleBytes;
    desc.format = waveFormat;
    // The first failure ends the creation and leaves the remaining entries null. Load still
    // succeeds with the voices it got, so every user of the list has to check for null.
    for (std::unique_ptr<SoundVoice>& voice : voices)
        if (FAILED(device.CreateVoice(desc, &voice))) break;

    for (std::unique_ptr<SoundVoice>& voice : voices) {
        if (!voice) continue;
        void* data = nullptr;
        std::uint32_t locked = 0;
        if (FAILED(voice->Lock(0, sampleBytes, &data, &locked, 0))) break;
        // The smaller of the two sizes keeps the copy inside both the locked region and the
        // samples.
        std::memcpy(data, samples.get(), std::min(locked, sampleBytes));
        if (FAILED(voice->Unlock(data, locked))) break;
    }
    return S_OK;
}

// A linear mapping: 1 gives 0, 0.5 gives -5000 and 0 gives -10000.
std::int32_t CSoundBuffer::VolumeToAttenuation(float volume) {
    // In single precision: 1 - 0.8f is a little under 0.2, so 0.8 gives -1999, not -2000.
    return static_cast<std::int32_t>((1.0f - volume) * -10000.0f);
}

HRESULT CSoundBuffer::Play(float volume) {
    if (voiceCount == 0) return S_OK;
    for (const std::unique_ptr<SoundVoice>& voice : voices) {
        if (!voice) continue;
        std::uint32_t status = 0;
        voice->GetStatus(&status);
        if ((status & DSBSTATUS_PLAYING) != 0) continue;
        // Set on every start, because a reused voice may still have the volume of its previous
        // sound.
        voice->SetVolume(VolumeToAttenuation(volume));
        return voice->Play();
    }
    // With every voice busy the new sound is dropped, and that does not count as an error.
    return S_OK;
}

// Can be called repeatedly, as Load and the destructor do. The zero voiceCount makes Play return
// at once.
void CSoundBuffer::Release() {
    voices.clear();
    voiceCount = 0;
    samples.reset();
    sampleBytes = 0;
}

// Null for an index out of range and for a voice that could not be created. The buffer keeps
// ownership, so the pointer is good only until the next Release or Load.
SoundVoice* CSoundBuffer::Voice(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= voices.size()) return nullptr;
    return voices[static_cast<std::size_t>(index)].get();
}
