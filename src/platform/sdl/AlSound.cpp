/*
 * Plays 16-bit PCM sounds through OpenAL behind the DirectSound-like interfaces. AlSoundSystem
 * opens the default output and wraps it in a shared AlOutput; the device hands that to each voice
 * it creates. A voice keeps its samples in its own byte vector: Lock gives out a pointer into it,
 * Unlock uploads the whole vector to the AL buffer, and Play starts the source from the beginning.
 * AL calls act on the current context, so voice methods that touch AL make theirs current first.
 */
#include "platform/sdl/AlSound.h"
#include "platform/sdl/PosixSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
constexpr std::uint32_t DSBSIZE_MIN = 4;
constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;
constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
constexpr std::uint32_t DSBFREQUENCY_MAX = 200000;

// The open output. Voices share it with the device object, so it closes
// with whichever of them goes last; the wave writer only completes its file
// when the device closes.
class AlOutput {
public:
    AlOutput(ALCdevice* device, ALCcontext* context) : device(device), context(context) {
        // The extension query below needs a current context to ask.
        MakeCurrent();
        directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    }
    ~AlOutput() {
        // A context must not be current when it is destroyed, and the device can close only after
        // its context is gone, so these steps keep this order. Another context that is current is
        // left alone.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    AlOutput(const AlOutput&) = delete;
    AlOutput& operator=(const AlOutput&) = delete;

    void MakeCurrent() {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    bool directChannels = false;

private:
    ALCdevice* device;
    ALCcontext* context;
};

class AlVoice : public SoundVoice {
public:
    // The bytes start at zero, which is silence in signed 16-bit PCM, so a voice played before its
    // first Lock makes no sound.
    AlVoice(std::shared_ptr<AlOutput> output, const VoiceDesc& desc)
        : output(std::move(output)), format(desc.format), bytes(desc.bufferBytes, 0) {}
    ~AlVoice() override {
        output->MakeCurrent();
        // The source goes first, because AL refuses to delete a buffer that a source still holds.
        // Zero marks a name that was not made, so a half-created voice can be destroyed too. The
        // output member is released after this body, so the context still exists here.
        if (source != 0) {
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        if (buffer != 0) alDeleteBuffers(1, &buffer);
    }

    // Must succeed before the voice is used. On failure the caller drops the voice and the
    // destructor frees whatever was made.
    HRESULT Create() {
        output->MakeCurrent();
        // Reading the error clears it, so that the checks below see only errors from this method's
        // calls.
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            buffer = 0;
            return E_OUTOFMEMORY;
        }
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            source = 0;
            return E_OUTOFMEMORY;
        }
        // A plain buffer on a sound card: no distance, no direction.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        if (output->directChannels) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        return Upload();
    }

    HRESULT Lock(std::uint32_t offset, std::uint32_t count, void** data, std::uint32_t* lockedBytes,
                 std::uint32_t flags) override {
        if (data == nullptr || lockedBytes == nullptr) return DSERR_INVALIDPARAM;
        if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
            offset = 0;
            count = static_cast<std::uint32_t>(bytes.size());
        }
        // The sum is taken in 64 bits: offset 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits
        // and pass. A range that reaches past the end is refused, not wrapped round to the start.
        if (count == 0 || static_cast<std::uint64_t>(offset) + count > bytes.size()) return DSERR_INVALIDPARAM;
        if (locked) return DSERR_INVALIDCALL;
        locked = true;
        *data = bytes.data() + offset;
        *lockedBytes = count;
        return S_OK;
    }

    HRESULT Unlock(void*, std::uint32_t) override {
        // The pointer and count are ignored: the whole vector is uploaded, however small the
        // locked part was. The lock is released even if the upload then fails.
        if (!locked) return DSERR_INVALIDCALL;
        locked = false;
        return Upload();
    }

    HRESULT GetStatus(std::uint32_t* status) override {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        output->MakeCurrent();
        // If the query fails, this starting value makes the voice count as not playing.
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        *status = state == AL_PLAYING ? DSBSTATUS_PLAYING : 0;
        return S_OK;
    }

    // Volume is in hundredths of a decibel: 0 gives gain 1, -2000 gives 10^-1 = 0.1. Values above
    // the maximum are refused, so a voice is not amplified.
    HRESULT SetVolume(std::int32_t volume) override {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        output->MakeCurrent();
        // The minimum is silence, not merely -100 dB.
        const float gain = volume == DSBVOLUME_MIN ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0));
        alSourcef(source, AL_GAIN, gain);
        return S_OK;
    }

    HRESULT Play() override {
        output->MakeCurrent();
        alGetError();
        // Rewinding first makes a voice that is already sounding start again from its first
        // sample.
        alSourceRewind(source);
        alSourcePlay(source);
        return alGetError() == AL_NO_ERROR ? S_OK : E_FAIL;
    }

private:
    // Hands the bytes to the AL buffer. AL refuses new data for a buffer a
    // source holds, so the source lets go of it for the moment; a voice
    // that was sounding stops, as it would be cut off by a rewrite anyway.
    HRESULT Upload() {
        output->MakeCurrent();
        alGetError();
        alSourceRewind(source);
        alSourcei(source, AL_BUFFER, 0);

        const std::size_t frameBytes = format.channels * 2u;
        // Only whole frames are uploaded, as AL rejects a partial one: 10 bytes of stereo make 2
        // frames of 4 bytes, and the last 2 bytes stay behind.
        const std::size_t frames = bytes.size() / frameBytes;
        if (format.channels == 1 && output->directChannels) {
            // Mono reaches both speakers at full level, not panned to the centre.
            std::vector<std::int16_t> stereo(frames * 2);
            for (std::size_t i = 0; i < frames; ++i) {
                std::int16_t sample;
                // The samples are stored as bytes, so memcpy reads them without breaking the
                // aliasing rules.
                std::memcpy(&sample, bytes.data() + i * 2, 2);
                stereo[i * 2] = stereo[i * 2 + 1] = sample;
            }
            alBufferData(buffer, AL_FORMAT_STEREO16, stereo.data(), static_cast<ALsizei>(stereo.size() * 2),
                         static_cast<ALsizei>(format.samplesPerSec));
        } else {
            alBufferData(buffer, format.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, bytes.data(),
                         static_cast<ALsizei>(frames * frameBytes), static_cast<ALsizei>(format.samplesPerSec));
        }
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        return alGetError() == AL_NO_ERROR ? S_OK : E_FAIL;
    }

    std::shared_ptr<AlOutput> output;
    WaveFormat format;
    // Sized once in the constructor and not resized, so a pointer from Lock stays valid for the
    // voice's life.
    std::vector<std::uint8_t> bytes;
    ALuint buffer = 0;
    ALuint source = 0;
    bool locked = false;
};

class AlSoundDevice : public SoundDevice {
public:
    explicit AlSoundDevice(std::shared_ptr<AlOutput> output) : output(std::move(output)) {}

    HRESULT SetCooperativeLevel(WindowHandle, std::uint32_t level) override {
        return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? S_OK : DSERR_INVALIDPARAM;
    }

    HRESULT CreateVoice(const VoiceDesc& desc, std::unique_ptr<SoundVoice>* voice) override {
        if (voice == nullptr) return DSERR_INVALIDPARAM;
        const WaveFormat& f = desc.format;
        // A frame must be exactly channels times two bytes, so stereo needs a blockAlign of 4.
        // Upload relies on this check for its frame size and its choice between two AL formats.
        if (f.formatTag != WAVE_FORMAT_PCM || f.bitsPerSample != 16 || (f.channels != 1 && f.channels != 2) ||
            f.blockAlign != f.channels * 2 || f.samplesPerSec < DSBFREQUENCY_MIN || f.samplesPerSec > DSBFREQUENCY_MAX)
            return DSERR_BADFORMAT;
        if (desc.bufferBytes < DSBSIZE_MIN || desc.bufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
        auto created = std::make_unique<AlVoice>(output, desc);
        HRESULT hr = created->Create();
        // The caller's pointer is written only on success; here the unfinished voice is destroyed
        // and takes its AL names with it.
        if (FAILED(hr)) return hr;
        *voice = std::move(created);
        return S_OK;
    }

private:
    std::shared_ptr<AlOutput> output;
};

}  // namespace

HRESULT AlSoundSystem::CreateDevice(std::unique_ptr<SoundDevice>* device) {
    if (device == nullptr) return DSERR_INVALIDPARAM;
    PosixSystem::HoldStops();
    ALCdevice* alDevice = alcOpenDevice(nullptr);
    if (alDevice == nullptr) return DSERR_NODRIVER;
    ALCcontext* context = alcCreateContext(alDevice, nullptr);
    // Each failure undoes what was opened before it, the context before the device, since no
    // AlOutput exists yet to do it.
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(alDevice);
        return DSERR_NODRIVER;
    }
    *device = std::make_unique<AlSoundDevice>(std::make_shared<AlOutput>(alDevice, context));
    return S_OK;
}
