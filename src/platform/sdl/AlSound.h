#pragma once
// Sound output on OpenAL Soft. Checklist:
// - the device is the default output (alcOpenDevice with no name); where
//   there is none, CreateDevice fails with DSERR_NODRIVER and nothing is open;
// - the cooperative level is checked and accepted, nothing more: the mixer
//   is shared with the rest of the desktop anyway;
// - voices: one AL buffer and one AL source each, 16-bit PCM, mono or
//   stereo; the bytes live in a copy that Lock hands out and Unlock uploads;
// - each channel goes straight to its output channel (mono to both), no
//   3-D placement, as a plain sound card plays a buffer;
// - volume in hundredths of a decibel becomes gain = 10^(volume / 2000),
//   with the minimum as silence; frequency and pan are not emulated;
// - status is the source state; Play rewinds and plays once;
// - the device and context close with the last of the device and its voices.
#include "platform/Sound.h"

class AlSoundSystem : public SoundSystem {
public:
    HRESULT CreateDevice(std::unique_ptr<SoundDevice>* device) override;
};
