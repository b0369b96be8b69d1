#pragma once
// The screensaver application object. It owns everything of a run.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Application6.h"
#include "graphics/TexManager6.h"
#include "scenes/EventTimer.h"
#include "scenes/SceneContext.h"
#include "scenes/SceneModule.h"
#include "scenes/SceneTable.h"
#include "scenes/shared/BatBlock.h"
#include "scenes/shared/ExitVisitor.h"
#include "scenes/shared/RainBox.h"
#include "shell/SaverShell.h"
#include "sound/SoundBuffer.h"

// The driver of a run: it loads what the chosen scene needs, keeps the
// clock and the events going, opens and closes every frame, and hands the
// frame in between to the scene. The framework calls its hooks and the event
// timer calls its handler.
class CSaverApp : public CApplication6, public CEventTimer, public SceneLoader {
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
    void PictureReshaped() override;

    // The only way a close asked for by the user takes effect.
    void RequestClose();

    // Archive path to loaded asset. False, with two log lines and the fatal
    // error flag, when the archive lacks the path; a present path counts as
    // loaded even when its contents cannot be decoded.
    bool LoadTexture(const char* key, const char* path, std::int32_t request, std::int32_t flags);
    bool LoadMesh(const char* path, std::unique_ptr<CMeshObject>& slot) override;
    bool LoadSound(const char* path, CSoundBuffer& sound, std::int32_t voiceCount);

    // The scene's camera from the eye and the point looked at.
    void SetupCamera();
    // The layout in this run's picture.
    CanvasMap Canvas() const;
    // What the scenes and the shared blocks see of this frame. Needs the device.
    SceneContext Context();
    // Makes the scene with that id the one that runs (none for Unchosen or
    // an id the table does not have).
    void ChooseScene(Scene id);
    // Whether the run loads the picture (not every one listed is wanted).
    bool Loads(const TextureEntry& entry) const;
    // Tells the archive what the run will load.
    void HoldAssets();
    // The scene the settings chose; null before one is chosen.
    SceneModule* ChosenScene() { return scene.get(); }
    // The chosen scene as the kind it is; it must be that kind.
    template <class T>
    T& SceneAs() {
        return dynamic_cast<T&>(*scene);
    }
    // The scene's picture for this frame: the shared opening, the scene's
    // own layers and the shared closing.
    HRESULT DrawSceneFrame(SceneModule& scene);

    CSaverShell shell;
    std::int32_t optClouds = 0;
    std::int32_t optRain = 0;
    std::int32_t optBats = 0;
    std::int32_t optFps = 60;
    std::int32_t optSound = 0;
    Scene sceneIndex = Scene::Unchosen;
    std::string installFolder;

    CTexManager6 textures;
    std::unique_ptr<SoundDevice> directSound;
    SceneSounds sounds;
    // Which exit sound plays, and with it which visitor comes.
    std::int32_t exitSound = 0;
    double sceneTime = 0.0;
    Camera camera;

    // The chosen scene with what it remembers.
    std::unique_ptr<SceneModule> scene;
    // The blocks every scene shares.
    BatBlock bats;
    std::unique_ptr<CRainBox> rain;
    ExitVisitor visitor;

private:
    // The opening every scene shares: its background blitted over the whole
    // back buffer, then the scene begun. Logs and answers the failure code.
    HRESULT BeginSceneFrame(const char* backgroundKey);
    // The closing every scene shares: rain, the lightning bolt, the exit
    // visitor, the screen flash, the exit fade and the end of the scene.
    HRESULT FinishSceneFrame(SceneContext& c, BoltState& bolt);
    void StartExitSequence();
    // Logs the missing asset and raises the fatal error flag; always false.
    bool ReportMissing(const char* message, const char* path);
    bool Stopping();
};
