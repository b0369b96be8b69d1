#pragma once
// What a scene draws a frame with: the device, the run's pictures and
// sounds, the event countdowns, the camera's matrices and the frame's size
// and clock. Scenes and the blocks they share see this and nothing else of
// the application.
#include <cstdint>

#include "graphics/TexManager6.h"
#include "platform/Display.h"
#include "platform/System.h"
#include "scenes/CanvasMap.h"
#include "scenes/EventTimer.h"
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

// The sounds of the blocks every scene shares; a scene keeps its own. The
// walker's steps are loaded only by the scenes that have a walker.
struct SceneSounds {
    CSoundBuffer rain;
    CSoundBuffer thunder[3];
    CSoundBuffer wind;
    CSoundBuffer exit[5];
    CSoundBuffer bats;
    CSoundBuffer walker;
    CSoundBuffer animal[5];
};

struct Point3 {
    float x = 0, y = 0, z = 0;
};

// The matrices the frame starts from. Blocks that tilt the world or bring a
// camera of their own write here too; the next frame's set-up puts the
// scene's camera back.
struct Camera {
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    Point3 eye;
    Point3 lookAt;
};

struct SceneContext {
    Device3D& device;
    const CTexManager6& textures;
    SceneSounds& sounds;
    // Scenes read how far their countdowns have come; the graveyard's bulb
    // also starts its own.
    CEventTimer& events;
    Camera& camera;
    // The millisecond tick the walkers' cross-fade and the fireflies' pulse
    // follow, read where each layer is drawn.
    System& system;
    CanvasMap canvas;
    double timeNow;    // application milliseconds at this frame
    double frameTime;  // milliseconds since the last frame
    double sceneTime;  // milliseconds of scene shown, this frame included
    bool clouds;
    bool rain;
    bool closeRequested;

    Surface* Picture(const char* key) const { return textures.GetTexture(key); }
};
