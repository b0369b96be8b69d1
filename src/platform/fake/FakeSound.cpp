/*
 * Simulates sound output in memory: the system creates a device, the device creates voices, and
 * all of them work on one FakeSoundState that has to outlive them. Calls are logged before the
 * chosen failure is looked up, so a failed call still shows in the log. Each voice's data is
 * shared between the voice object and the state's list.
 */
#include "platform/fake/FakeSound.h"

#include <cstdio>

namespace {

// Upper-case digits without padding: 226 becomes "0xE2". The longest result, "0xFFFFFFFF", needs
// 11 bytes with its terminator.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

class FakeVoice : public SoundVoice {
public:
    FakeVoice(FakeSoundState& sound, std::shared_ptr<FakeVoiceState> voice) : sound(sound), voice(std::move(voice)) {}
    // Only marks the shared data; the list in sound still holds it, so its bytes and counters stay
    // readable.
    ~FakeVoice() override {
        voice->released = true;
        voice->playing = false;
        sound.log.Record("Release " + voice->name);
    }

    HRESULT Lock(std::uint32_t offset, std::uint32_t bytes, void** data, std::uint32_t* lockedBytes,
                 std::uint32_t flags) override {
        HRESULT hr = Call("Lock", std::to_string(offset) + " " + std::to_string(bytes) + " " + Hex(flags));
        if (FAILED(hr)) return hr;
        const std::uint64_t size = voice->bytes.size();
        // The sum is taken in 64 bits because in 32 bits offset 0xFFFFFFFF plus 2 would wrap to 1
        // and pass. The range must lie wholly inside the buffer: with 100 bytes, 40 at offset 60
        // is accepted and 41 is refused.
        if (bytes == 0 || static_cast<std::uint64_t>(offset) + bytes > size) return DSERR_INVALIDPARAM;
        // One lock at a time: a second Lock is refused until Unlock clears the flag.
        if (voice->locked) return DSERR_INVALIDCALL;
        voice->locked = true;
        *data = voice->bytes.data() + offset;
        *lockedBytes = bytes;
        return S_OK;
    }
    HRESULT Unlock(void*, std::uint32_t writtenBytes) override {
        HRESULT hr = Call("Unlock", std::to_string(writtenBytes));
        if (FAILED(hr)) return hr;
        if (!voice->locked) return DSERR_INVALIDCALL;
        voice->locked = false;
        return S_OK;
    }
    HRESULT GetStatus(std::uint32_t* status) override {
        // Unlike the other calls, this one fills in its output even when a failure code is chosen
        // and returned.
        HRESULT hr = Call("GetStatus");
        *status = voice->playing ? DSBSTATUS_PLAYING : 0;
        return hr;
    }
    HRESULT SetVolume(std::int32_t volume) override {
        HRESULT hr = Call("SetVolume", std::to_string(volume));
        if (FAILED(hr)) return hr;
        // Both limits are themselves accepted; a refused value leaves the stored volume as it was.
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        voice->volume = volume;
        return S_OK;
    }
    HRESULT Play() override {
        HRESULT hr = Call("Play");
        if (FAILED(hr)) return hr;
        voice->playing = true;
        // Playing a voice that is already playing succeeds and is counted again.
        ++voice->playCount;
        return S_OK;
    }

private:
    // The detail goes into the log only. Lock on voice0 may log "Lock voice0 0 100 0x0", while the
    // failure is looked up as "Lock voice0".
    HRESULT Call(const std::string& operation, const std::string& detail = "") {
        sound.log.Record(operation + " " + voice->name + (detail.empty() ? "" : " " + detail));
        return sound.ResultFor(operation, voice->name);
    }

    FakeSoundState& sound;
    std::shared_ptr<FakeVoiceState> voice;
};

class FakeSoundDevice : public SoundDevice {
public:
    explicit FakeSoundDevice(FakeSoundState& sound) : sound(sound) { ++sound.devicesOpen; }
    ~FakeSoundDevice() override {
        --sound.devicesOpen;
        sound.log.Record("Release sound device");
    }

    HRESULT SetCooperativeLevel(WindowHandle window, std::uint32_t level) override {
        sound.log.Record("SetCooperativeLevel " + std::to_string(window) + " " + std::to_string(level));
        return sound.ResultFor("SetCooperativeLevel", "");
    }

    HRESULT CreateVoice(const VoiceDesc& desc, std::unique_ptr<SoundVoice>* voice) override {
        // The list grows only on success and released voices stay in it, so names are not reused
        // and a failed attempt uses up no number. After voice0, each failing attempt is looked up
        // as "CreateVoice 1", and the next success is voice1.
        const std::string ordinal = std::to_string(sound.voices.size());
        sound.log.Record("CreateVoice " + std::to_string(desc.bufferBytes) + " " + std::to_string(desc.format.channels) +
                         " " + std::to_string(desc.format.samplesPerSec) + " " +
                         std::to_string(desc.format.bitsPerSample) + " " + Hex(desc.flags));
        HRESULT hr = sound.ResultFor("CreateVoice", ordinal);
        if (FAILED(hr)) return hr;
        if (desc.bufferBytes == 0 || desc.format.formatTag != WAVE_FORMAT_PCM) return DSERR_INVALIDPARAM;
        auto state = std::make_shared<FakeVoiceState>();
        state->name = "voice" + ordinal;
        state->desc = desc;
        state->bytes.assign(desc.bufferBytes, 0);
        sound.voices.push_back(state);
        voice->reset(new FakeVoice(sound, std::move(state)));
        return S_OK;
    }

private:
    FakeSoundState& sound;
};

}  // namespace

HRESULT FakeSoundState::ResultFor(const std::string& operation, const std::string& qualifier) const {
    // The specific entry wins whatever code it holds, so a success code under "Play voice1"
    // exempts that voice from a failure set for "Play".
    if (!qualifier.empty()) {
        auto it = log.failures.find(operation + " " + qualifier);
        if (it != log.failures.end()) return it->second;
    }
    return log.ResultFor(operation);
}

HRESULT FakeSoundSystem::CreateDevice(std::unique_ptr<SoundDevice>* device) {
    state.log.Record("CreateSoundDevice");
    HRESULT hr = state.ResultFor("CreateSoundDevice", "");
    if (FAILED(hr)) return hr;
    device->reset(new FakeSoundDevice(state));
    return S_OK;
}
