#pragma once
// The screensaver application object. It owns everything of a run; the
// framework calls its hooks and the event timer calls its handler.
#include <cstdint>
#include <string>

#include "framework/Application6.h"
#include "scenes/EventTimer.h"
#include "shell/SaverShell.h"
#include "sound/SoundBuffer.h"

// Event ids of the scene and exit events.
enum SaverEvent : std::int32_t {
    ThunderCycle = 3,
    Apparition = 4,
    Walker = 5,
    Bulb = 6,
    Window1 = 7,
    Window2 = 8,
    WitchCycle = 9,
    ExitInput = 10,
    ExitFade = 11,
    ExitDelay = 12,
    ThunderClap = 13,
    Wind = 14,
    AnimalCall = 16,
};

class CSaverApp : public CApplication6, public CEventTimer {
public:
    CSaverApp(Platform& platform, InstanceHandle moduleInstance);

    LRESULT MsgProc(WindowHandle window, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void OnEvent(std::int32_t id, std::int32_t argument) override;

    // The only way a close asked for by the user takes effect.
    void RequestClose();

    CSaverShell shell;
    std::int32_t optClouds = 0;
    std::int32_t optRain = 0;
    std::int32_t optBats = 0;
    std::int32_t optSound = 0;
    std::int32_t exitSound = 0;
    double sceneTime = 0.0;
    std::int32_t sceneIndex = 0;
    CSoundBuffer rainSound;
    CSoundBuffer thunderSounds[3];
    CSoundBuffer windSound;
    CSoundBuffer exitSounds[5];
    CSoundBuffer batsSound;
    CSoundBuffer monsterSounds[4];
    CSoundBuffer bloodWindowSounds[2];
    CSoundBuffer boilerSound;
    CSoundBuffer witchSound;
    CSoundBuffer animalSounds[5];
    std::string installFolder;

private:
    void StartExitSequence();
};
