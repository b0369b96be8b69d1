// A frame as the driver runs it: the opening every scene shares, the chosen
// scene's own layers, then the closing blocks every scene shares.
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/shared/ExitFade.h"
#include "scenes/shared/Rain.h"

SceneContext CSaverApp::Context() {
    return SceneContext{*device,   textures,  sounds,         *this,        camera,        platform.system,
                        Canvas(),  timeNow,   frameTime,      sceneTime,    optClouds != 0, optRain != 0,
                        closeRequested};
}

HRESULT CSaverApp::ProcessFrame() {
    SetupCamera();
    Update(frameTime);
    sceneTime += frameTime;

    const Rect whole{0, 0, width, height};
    const HRESULT hr = viewport->Clear2(1, &whole, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (FAILED(hr)) return LogFailure("ERROR: can't clear viewport", hr);

    if (optRain != 0) sounds.rain.Play(0.8f);
    if (optBats > 10) sounds.bats.Play(0.8f);
    if (scene == nullptr) return 0;
    scene->PlayLoops();

    const HRESULT drawn = DrawSceneFrame(*scene);
    return FAILED(drawn) ? drawn : 0;
}

HRESULT CSaverApp::DrawSceneFrame(SceneModule& chosen) {
    const HRESULT begun = BeginSceneFrame(chosen.BackgroundKey());
    if (FAILED(begun)) return begun;
    SceneContext c = Context();
    chosen.Frame(c, bats);
    return FinishSceneFrame(c, chosen.bolt);
}

HRESULT CSaverApp::BeginSceneFrame(const char* backgroundKey) {
    Surface* background = textures.GetSurface(backgroundKey);
    if (background != nullptr) {
        const Rect whole{0, 0, width, height};
        const Rect source = Canvas().Shown(textures.GetWidth(backgroundKey), textures.GetHeight(backgroundKey));
        const HRESULT hr = backBuffer->Blt(&whole, background, &source, DDBLT_WAIT);
        if (FAILED(hr)) return LogFailure("ERROR: can't blit background", hr);
    }
    const HRESULT hr = device->BeginScene();
    if (FAILED(hr)) return LogFailure("ERROR: can't start scene drawing", hr);
    return S_OK;
}

HRESULT CSaverApp::FinishSceneFrame(SceneContext& c, BoltState& bolt) {
    if (c.rain && rain) {
        rain->Update(c.frameTime);
        DrawRain(c, *rain);
    }

    // Read once, so that the bolt's step, its drawing and the flash below all work from the same
    // moment.
    const double thunder = ThunderElapsed(c);
    StepBolt(c, bolt, thunder);
    DrawBolt(c, bolt, thunder);

    // The visitor is drawn before the flash and the fade, so both of them act on it as well.
    if (Remaining(ExitInput) > 0 || Remaining(ExitFade) > 0) {
        visitor.Step(c, exitSound);
        visitor.Draw(c, exitSound, bats.mesh.get());
    }

    DrawFlash(c, thunder);
    DrawExitFade(c);
    const HRESULT hr = device->EndScene();
    if (FAILED(hr)) return LogFailure("ERROR: can't end scene redrawing", hr);
    return S_OK;
}
