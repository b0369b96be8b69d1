#pragma once
// Sound output as the logic uses it: a sound system that opens the one sound
// device, the device's cooperative level, and static voices: a block of
// 16-bit PCM written once, then started from its beginning at a volume and
// asked whether it still plays. Objects are owned by whoever created them;
// destroying the owning pointer releases it. A voice stays usable after its
// device has been destroyed; the output closes with the last of them.
#include <cstdint>
#include <memory>

#include "platform/Messages.h"
#include "platform/Result.h"

constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = MakeResult(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = MakeResult(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = MakeResult(0x88780078u);

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;
constexpr std::uint32_t DSSCL_EXCLUSIVE = 3;
constexpr std::uint32_t DSSCL_WRITEPRIMARY = 4;

constexpr std::uint32_t DSBCAPS_STATIC = 0x2;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;

constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;

// Volume in hundredths of a decibel: 0 is the samples' own level, the minimum is silence.
constexpr std::int32_t DSBVOLUME_MAX = 0;
constexpr std::int32_t DSBVOLUME_MIN = -10000;

// The PCM wave format record.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// What a voice is made of: its capability flags, its size in bytes (a whole
// number of sample frames) and the format of its samples.
struct VoiceDesc {
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    WaveFormat format;
};

class SoundVoice {
public:
    virtual ~SoundVoice() = default;
    // Hands out the bytes from offset to offset + bytes for writing; a static
    // voice never wraps, so one region always covers the request. The voice
    // sounds with what was written once Unlock returns.
    virtual HRESULT Lock(std::uint32_t offset, std::uint32_t bytes, void** data, std::uint32_t* lockedBytes,
                         std::uint32_t flags) = 0;
    virtual HRESULT Unlock(void* data, std::uint32_t writtenBytes) = 0;
    // DSBSTATUS_PLAYING while the voice sounds; a voice that has played to
    // its end is idle again.
    virtual HRESULT GetStatus(std::uint32_t* status) = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN to DSBVOLUME_MAX.
    virtual HRESULT SetVolume(std::int32_t volume) = 0;
    // Starts the voice once from its first sample, without looping.
    virtual HRESULT Play() = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual HRESULT SetCooperativeLevel(WindowHandle window, std::uint32_t level) = 0;
    // A static voice of desc.bufferBytes bytes of 16-bit PCM, silent until written.
    virtual HRESULT CreateVoice(const VoiceDesc& desc, std::unique_ptr<SoundVoice>* voice) = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // Opens the default output. Fails (DSERR_NODRIVER) where the machine has
    // none; the program then runs silent.
    virtual HRESULT CreateDevice(std::unique_ptr<SoundDevice>* device) = 0;
};
