#pragma once
// Checklist of the fake sound output:
// - every operation is recorded in the call log ("CreateVoice 20000 1 22050 16 0xE2",
//   "SetVolume voice0 -1999", "Play voice0", "Release voice0", "Release sound device");
// - each operation can be made to fail with a chosen code, for every object
//   ("Lock") or for one voice by its creation ordinal ("Lock voice1",
//   "CreateVoice 1");
// - voices hold their bytes, volume and play count in FakeVoiceState, which
//   outlives the voice so tests can read it after a release;
// - a voice plays from Play until the test clears `playing`, standing for a
//   sound that has run to its end.
#include <memory>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "platform/fake/CallLog.h"

struct FakeVoiceState {
    std::string name;  // "voice<ordinal>"
    VoiceDesc desc;
    std::vector<std::uint8_t> bytes;
    std::int32_t volume = DSBVOLUME_MAX;
    bool playing = false;
    int playCount = 0;
    bool locked = false;
    bool released = false;
};

struct FakeSoundState {
    explicit FakeSoundState(CallLog& log) : log(log) {}

    // The failure chosen for "operation qualifier", else for "operation".
    HRESULT ResultFor(const std::string& operation, const std::string& qualifier) const;

    CallLog& log;
    std::vector<std::shared_ptr<FakeVoiceState>> voices;  // in creation order
    int devicesOpen = 0;
};

class FakeSoundSystem : public SoundSystem {
public:
    explicit FakeSoundSystem(CallLog& log) : state(log) {}
    HRESULT CreateDevice(std::unique_ptr<SoundDevice>* device) override;

    FakeSoundState state;
};
