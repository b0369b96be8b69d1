#pragma once
// The screensaver application object. It owns everything of a run; the
// framework calls its hooks and the event timer calls its handler.
#include <cstdint>
#include <string>

#include "framework/Application6.h"
#include "graphics/MeshObject.h"
#include "graphics/TexManager6.h"
#include "scenes/Bats.h"
#include "scenes/EventTimer.h"
#include "scenes/ParticleSystem.h"
#include "scenes/RainBox.h"
#include "scenes/SceneId.h"
#include "scenes/SceneState.h"
#include "scenes/ScreenQuad.h"
#include "scenes/SparkSwarm.h"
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

    HRESULT OneTimeSceneInit() override;
    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT DeleteDeviceObjects() override;
    HRESULT FinalCleanup() override;
    HRESULT ProcessFrame() override;
    LRESULT MsgProc(WindowHandle window, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void OnEvent(std::int32_t id, std::int32_t argument) override;

    // The only way a close asked for by the user takes effect.
    void RequestClose();

    // Archive path to loaded asset. False, with two log lines and the fatal
    // error flag, when the archive lacks the path; a present path counts as
    // loaded even when its contents cannot be decoded.
    bool LoadTexture(const char* key, const char* path, std::int32_t request, std::int32_t flags);
    bool LoadMesh(const char* path, std::unique_ptr<CMeshObject>& slot);
    bool LoadSound(const char* path, CSoundBuffer& sound, std::int32_t voiceCount);

    CSaverShell shell;
    std::int32_t optClouds = 0;
    std::int32_t optRain = 0;
    std::int32_t optBats = 0;
    std::int32_t optFps = 60;
    std::int32_t optSound = 0;
    struct Point3 {
        float x = 0, y = 0, z = 0;
    };
    Point3 visitorJitter[20];
    CTexManager6 textures;
    std::int32_t exitSound = 0;
    double sceneTime = 0.0;
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    Point3 eye;
    Point3 lookAt;
    std::unique_ptr<CMeshObject> batFrames[3];
    std::unique_ptr<CMeshObject> batMesh;
    std::unique_ptr<CMeshObject> boilerMesh;
    Scene sceneIndex = Scene::Unchosen;
    std::unique_ptr<SoundDevice> directSound;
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

    void SetupCamera();
    // The overlay every scene draws last while the exit fade runs.
    HRESULT DrawExitFade();
    HRESULT DrawGraveyard();
    HRESULT DrawCrypt();
    HRESULT DrawWitchHouse();

    std::unique_ptr<CRainBox> rain;
    // Tilts the world, turns depth off, advances and draws the rain, and
    // turns depth back on.
    HRESULT DrawRain();

    std::unique_ptr<CBatFlock> bats;
    std::unique_ptr<CSparkSwarm> sparks;
    CParticleSystem particles;
    ParticleCollider* houseSystem = nullptr;
    ParticleEmitter houseEmitter;
    // Gives the fire its device, texture, the cauldron as collider and the emitter below it.
    void SetUpFire();
    GraveyardState graveyard;
    CryptState crypt;
    WitchHouseState witchHouse;

    // The block every scene draws its bats with: alpha blending, no depth
    // test, the shared mesh morphed once, each bat under its own matrix.
    void DrawBatFlock();
    // The fireflies of the graveyard and the crypt: texture times vertex
    // colour, added to the picture; advanced by the frame, then drawn.
    void DrawSparks(const char* textureKey);
    // The creature that rushes at the viewer during the exit sequence. Always 0.
    HRESULT DrawExitVisitor();

    // One canvas pixel: the layouts are drawn for 1024 pixels across.
    float Canvas(double canvasPixels) const { return static_cast<float>(canvasPixels * width / 1024.0); }
    // The opening every scene shares: its background blitted over the whole
    // back buffer, then the scene begun. Logs and answers the failure code.
    HRESULT BeginSceneFrame(const char* backgroundKey);
    // The closing every scene shares: rain, the lightning bolt, the exit
    // visitor, the screen flash, the exit fade and the end of the scene.
    HRESULT FinishSceneFrame(BoltState& bolt);

private:
    void StartExitSequence();
    // Logs the missing asset and raises the fatal error flag; always false.
    bool ReportMissing(const char* message, const char* path);
    bool Stopping();
};
