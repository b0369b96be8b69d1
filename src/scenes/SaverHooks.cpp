// The screensaver's framework hooks: start-up, restore, release. The frame
// is in SaverFrame.cpp.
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
    // This is only the default handed to LoadSettings, whose answer replaces it below.
    sceneIndex = Scene::WitchHouse;
    ilInit();
    // Seeding has to precede the first draw, the exit sound just below. An extra draw put in
    // between would shift all later ones and change what a seed replays.
    SeedRandom(platform.system.GetTickCount());
    // Inside another program's window the cursor is that program's business.
    if (hostWindow == 0) platform.system.ShowCursor(false);
    exitSound = Rand() % 5;
    shell.InitPassword(platform.system);

    // The current size, depth and scene go in as starting values, and the results are copied back,
    // so everything below that depends on the scene or on an option has to stay after this block.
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

    for (int i = 0; i < 3; ++i) LoadMesh(kBatFramePaths[i], bats.frames[i]);
    // The first frame is loaded a second time into a mesh of its own, separate from the three key
    // frames.
    LoadMesh(kBatFramePaths[0], bats.mesh);
    // The witch's house is a small room: a third of the flock, further back.
    if (sceneIndex == Scene::WitchHouse)
        bats.flock = std::make_unique<CBatFlock>(optBats / 3, glm::vec3(0.0f, 0.0f, -10.0f));
    else bats.flock = std::make_unique<CBatFlock>(optBats, glm::vec3(0.0f));

    // The rain box is made even when rain is switched off; the frame's closing checks the option
    // before using it.
    rain = std::make_unique<CRainBox>(200, 0.02f, 0.0f, 10.0f, 20.0f, 20.0f, 10.0f, -10.0f);

    camera.eye = {0.0f, 4.0f, -10.0f};
    camera.lookAt = {0.0f, 3.0f, 0.0f};
    visitor.Scatter();
    return 0;
}

// The matrices are computed with or without a device, so the camera is filled in either way and
// only the transfer is skipped when there is none.
void CSaverApp::SetupCamera() {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Point3& eye = camera.eye;
    const Point3& lookAt = camera.lookAt;
    // The vertical angle shrinks as the picture widens: at 4:3 it is pi / 4, or 45 degrees, and at
    // 16:9 about 34.
    camera.projection = ToD3D(glm::perspectiveLH_ZO(3.141592f / (3.0f * aspect), aspect, 1.0f, 1000.0f));
    // The up vector is z although the view runs mostly along z. The start-up camera looks along
    // (0, -1, 10), and that one unit of drop keeps the two from being parallel, where the cross
    // product would vanish; the picture's up comes out close to +y.
    camera.view = ToD3D(glm::lookAtLH(glm::vec3(eye.x, eye.y, eye.z), glm::vec3(lookAt.x, lookAt.y, lookAt.z),
                                      glm::vec3(0.0f, 0.0f, 1.0f)));
    camera.world = Identity();
    if (!device) return;
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, camera.view);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, camera.projection);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, camera.world);
}

HRESULT CSaverApp::RestoreDeviceObjects() {
    textures.RestoreSurfaces();
    // Sends the three transforms to the device again along with the restored surfaces.
    SetupCamera();
    return 0;
}

// Releases the textures alone; meshes, sounds and the flock are left as they are.
HRESULT CSaverApp::DeleteDeviceObjects() {
    textures.ReleaseAll();
    return 0;
}

HRESULT CSaverApp::FinalCleanup() {
    shell.Close();
    // Uses the same test as the hiding at start-up, because Windows counts show and hide calls and
    // the two must balance.
    if (hostWindow == 0) platform.system.ShowCursor(true);
    bats.flock.reset();
    return 0;
}
