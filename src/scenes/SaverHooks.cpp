// The screensaver's framework hooks: start-up, loading, restore, release.
// The frame is in SaverFrame.cpp.
#include <IL/il.h>

#include <cstring>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "assets/ResourceArchive.h"
#include "scenes/Manifest.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/Settings.h"
#include "scenes/Transforms.h"

namespace {
D3DMATRIX Identity() { return ToD3D(glm::mat4(1.0f)); }
}  // namespace

HRESULT CSaverApp::OneTimeSceneInit() {
    sceneIndex = kDefaultScene;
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
    ChooseScene(settings.sceneIndex);
    optClouds = settings.optClouds;
    optSound = settings.optSound;
    optRain = settings.optRain;
    optBats = settings.optBats;
    optFps = settings.optFps;
    fillWindow = settings.optFill != 0;
    widestWidth = &CanvasMap::WidestPicture;

    Schedule(ThunderCycle, 0);
    Schedule(AnimalCall, 0);
    // Nothing else ever starts the wind, and then it would never be heard.
    Schedule(Wind, 0);
    if (scene) scene->Start(*this);

    HoldAssets();
    for (int i = 0; i < 3; ++i) LoadMesh(kBatFramePaths[i], bats.frames[i]);
    LoadMesh(kBatFramePaths[0], bats.mesh);
    bats.flock = scene ? scene->MakeFlock(optBats) : std::make_unique<CBatFlock>(optBats, glm::vec3(0.0f));

    rain = std::make_unique<CRainBox>(200, 0.02f, 0.0f, 10.0f, 20.0f, 20.0f, 10.0f, -10.0f);

    camera.eye = {0.0f, 4.0f, -10.0f};
    camera.lookAt = {0.0f, 3.0f, 0.0f};
    visitor.Scatter();
    return 0;
}

// Of the exit's creatures only the one chosen at start can come: the other
// four pictures would hold 9 MB for nothing.
bool CSaverApp::Loads(const TextureEntry& entry) const {
    return !ExitVisitor::IsPicture(entry.key) || std::strcmp(entry.key, ExitVisitor::Picture(exitSound)) == 0;
}

// What this run loads stays in the archive's copy as it was read; the rest
// of it (the other scenes, the creatures not chosen) gives its memory back.
// Both of a picture's paintings are held: which one is wanted follows the
// window, not made yet.
void CSaverApp::HoldAssets() {
    std::vector<const char*> paths(kBatFramePaths, kBatFramePaths + 3);
    paths.push_back("splash.jpg");
    const auto pictures = [this, &paths](const std::vector<TextureEntry>& entries) {
        for (const TextureEntry& entry : entries) {
            if (!Loads(entry)) continue;
            paths.push_back(entry.path);
            if (entry.widePath != nullptr) paths.push_back(entry.widePath);
        }
    };
    if (scene) {
        pictures(scene->Textures());
        for (const char* mesh : scene->Meshes()) paths.push_back(mesh);
    }
    pictures(CommonTextures());
    if (optSound != 0) {
        SceneSounds slots;
        for (const SoundEntry& entry : CommonSounds(slots)) paths.push_back(entry.path);
        if (scene)
            for (const SoundEntry& entry : scene->Sounds(slots)) paths.push_back(entry.path);
    }
    CResourceArchive::Instance().HoldOnly(paths);
}

void CSaverApp::ChooseScene(Scene id) {
    sceneIndex = id;
    const SceneRow* row = FindScene(id);
    scene = row != nullptr ? row->make() : nullptr;
}

HRESULT CSaverApp::InitDeviceObjects() {
    Log(">> Init Device Objects...");
    directDraw->SetFrameRateCap(static_cast<std::uint32_t>(optFps));
    textures.Init(directDraw4.get(), device.get());

    SurfaceDesc primaryDesc{};
    primarySurface->GetSurfaceDesc(&primaryDesc);
    const std::int32_t primaryType = CTexManager6::ClassifyPixelFormat(&primaryDesc.pixelFormat);
    if (primaryType == 0) {
        Log("ERROR: while Primary surface format recognizing");
        return E_FAIL;
    }
    Log("Surface type selected:");
    std::string typeName;
    CTexManager6::GetTypeName(primaryType, &typeName);
    Log(typeName.c_str());

    LoadTexture("splash", "splash.jpg", primaryType, 2);
    // Asked to end already: the frame loop ends before its first frame.
    if (Stopping()) return 0;
    const Rect source{0, 0, textures.GetWidth("splash"), textures.GetHeight("splash")};
    const Rect centre{width / 2 - 320, height / 2 - 240, width / 2 + 320, height / 2 + 240};
    HRESULT hr = primarySurface->Blt(&centre, textures.GetSurface("splash"), &source, DDBLT_WAIT);
    if (FAILED(hr)) return LogFailure("ERROR: can't blit splash", hr);
    const std::uint32_t splashShown = platform.system.GetTickCount();
    // Shown, it is never drawn again: its memory (and the display's for
    // it) is better spent on the scene's pictures about to be loaded.
    textures.Release("splash");

    if (optSound != 0 && FAILED(platform.sound.CreateDevice(&directSound))) directSound.reset();
    if (directSound) {
        hr = directSound->SetCooperativeLevel(window, DSSCL_NORMAL);
        if (FAILED(hr)) return LogFailure("ERROR: can't set cooperative level (DirectSound)", hr);
    }

    Log("");
    Log("-- Loading Sounds");
    if (directSound) {
        for (const SoundEntry& entry : CommonSounds(sounds)) LoadSound(entry.path, *entry.slot, 1);
        if (scene)
            for (const SoundEntry& entry : scene->Sounds(sounds)) LoadSound(entry.path, *entry.slot, 1);
    }

    Log("");
    Log("-- Loading Textures----------------");
    const CanvasMap canvas = Canvas();
    // A window of another program's may be reshaped later; its picture
    // follows, so it keeps the sides at hand.
    const bool wide = canvas.Margin() > 0 || hostWindow != 0;
    const auto load = [this, primaryType, wide](const std::vector<TextureEntry>& entries) {
        for (const TextureEntry& entry : entries) {
            if (!Loads(entry)) continue;
            const char* path = wide && entry.widePath != nullptr ? entry.widePath : entry.path;
            LoadTexture(entry.key, path, entry.primaryType ? primaryType : 200, entry.flags);
        }
    };
    if (scene) {
        load(scene->Textures());
        SceneLoading loading{*this, *device, textures, canvas};
        scene->TexturesLoaded(loading);
    }
    load(CommonTextures());
    if (rain) rain->Widen(canvas.Across());
    // Everything is decoded and nothing reads the archive again (surfaces
    // are restored from their own pixels): its copy of the file can go.
    CResourceArchive::Instance().Close();

    SetupCamera();
    Log("");
    Log(">> Init Device Objects...done");
    sceneTime = 0;
    // The splash stays three seconds in all: the loading behind it counts.
    const std::uint32_t loading = platform.system.GetTickCount() - splashShown;
    if (loading < 3000) platform.system.Sleep(3000 - loading);
    return 0;
}

CanvasMap CSaverApp::Canvas() const { return CanvasMap(width, height); }

void CSaverApp::PictureReshaped() {
    const CanvasMap canvas = Canvas();
    if (scene) scene->Reshaped(canvas);
    if (rain) rain->Widen(canvas.Across());
    SetupCamera();
}

void CSaverApp::SetupCamera() {
    const CanvasMap canvas = Canvas();
    const Point3& eye = camera.eye;
    const Point3& lookAt = camera.lookAt;
    camera.projection =
        ToD3D(glm::perspectiveLH_ZO(canvas.FieldOfView(), canvas.Aspect(), 1.0f, 1000.0f));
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
