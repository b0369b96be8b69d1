// The screensaver's framework hooks: start-up, the frame, restore, release.
#include <IL/il.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/Manifest.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/Settings.h"
#include "scenes/Transforms.h"

namespace {
D3DMATRIX Identity() { return ToD3D(glm::mat4(1.0f)); }
}  // namespace

HRESULT CSaverApp::OneTimeSceneInit() {
    sceneIndex = Scene::WitchHouse;
    ilInit();
    SeedRandom(platform.system.GetTickCount());
    // Inside another program's window the cursor is that program's business.
    if (hostWindow == 0) platform.system.ShowCursor(false);
    exitSound = Rand() % 5;
    shell.InitPassword(platform.system);

    SaverSettings settings;
    settings.width = width;
    settings.height = height;
    settings.colorDepth = colorDepth;
    settings.sceneIndex = sceneIndex;
    std::vector<std::string> settingsLog;
    LoadSettings(platform.system, UserSettingsPath(platform.system), installFolder + "settings.xml",
                 shell.options.overrides, settings, &settingsLog);
    for (const std::string& line : settingsLog) Log(line.c_str());
    width = settings.width;
    height = settings.height;
    colorDepth = settings.colorDepth;
    sceneIndex = settings.sceneIndex;
    optClouds = settings.optClouds;
    optSound = settings.optSound;
    optRain = settings.optRain;
    optBats = settings.optBats;
    optFps = settings.optFps;

    Schedule(ThunderCycle, 0);
    Schedule(AnimalCall, 0);
    // Nothing else ever starts the wind, and then it would never be heard.
    Schedule(Wind, 0);
    if (sceneIndex == Scene::Crypt) {
        Schedule(Window1, 0);
        Schedule(Window2, 0);
    }
    if (sceneIndex == Scene::WitchHouse) Schedule(WitchCycle, 0);

    for (int i = 0; i < 3; ++i) LoadMesh(kBatFramePaths[i], batFrames[i]);
    LoadMesh(kBatFramePaths[0], batMesh);
    // The witch's house is a small room: a third of the flock, further back.
    if (sceneIndex == Scene::WitchHouse) bats = std::make_unique<CBatFlock>(optBats / 3, glm::vec3(0.0f, 0.0f, -10.0f));
    else bats = std::make_unique<CBatFlock>(optBats, glm::vec3(0.0f));

    rain = std::make_unique<CRainBox>(200, 0.02f, 0.0f, 10.0f, 20.0f, 20.0f, 10.0f, -10.0f);

    eye = {0.0f, 4.0f, -10.0f};
    lookAt = {0.0f, 3.0f, 0.0f};
    for (Point3& jitter : visitorJitter) {
        jitter.z = static_cast<float>((Rand() % 1000) * 0.005 + 0.5);
        jitter.y = static_cast<float>((Rand() % 1000) * 0.0005 - 0.25);
        jitter.x = static_cast<float>((Rand() % 1000) * 0.0005 - 0.25);
    }
    return 0;
}

void CSaverApp::SetupCamera() {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    projection = ToD3D(glm::perspectiveLH_ZO(3.141592f / (3.0f * aspect), aspect, 1.0f, 1000.0f));
    view = ToD3D(glm::lookAtLH(glm::vec3(eye.x, eye.y, eye.z), glm::vec3(lookAt.x, lookAt.y, lookAt.z),
                               glm::vec3(0.0f, 0.0f, 1.0f)));
    world = Identity();
    if (!device) return;
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, view);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, projection);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
}

HRESULT CSaverApp::RestoreDeviceObjects() {
    textures.RestoreSurfaces();
    SetupCamera();
    return 0;
}

HRESULT CSaverApp::DeleteDeviceObjects() {
    textures.ReleaseAll();
    return 0;
}

HRESULT CSaverApp::FinalCleanup() {
    shell.Close();
    if (hostWindow == 0) platform.system.ShowCursor(true);
    bats.reset();
    return 0;
}

HRESULT CSaverApp::ProcessFrame() {
    SetupCamera();
    Update(frameTime);
    sceneTime += frameTime;

    const Rect whole{0, 0, width, height};
    const HRESULT hr = viewport->Clear2(1, &whole, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (FAILED(hr)) return LogFailure("ERROR: can't clear viewport", hr);

    if (optRain != 0) rainSound.Play(0.8f);
    if (optBats > 10) batsSound.Play(0.8f);
    if (sceneIndex == Scene::WitchHouse) {
        witchSound.Play(0.8f);
        boilerSound.Play(0.8f);
    }

    HRESULT scene = S_OK;
    switch (sceneIndex) {
    case Scene::Graveyard: scene = DrawGraveyard(); break;
    case Scene::Crypt: scene = DrawCrypt(); break;
    case Scene::WitchHouse: scene = DrawWitchHouse(); break;
    case Scene::Unchosen: break;
    }
    return FAILED(scene) ? scene : 0;
}
