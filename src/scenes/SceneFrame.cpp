// The steps every scene shares: the opening blit and scene bracket, the bat
// block, and the closing run of rain, lightning, visitor, flash and fade.
#include "scenes/ExitFade.h"
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/SceneLayers.h"

// The source rectangle is the whole picture and the target the whole back buffer, so a background
// of any size is stretched to fit. The blit comes before BeginScene, outside the bracket that
// FinishSceneFrame closes.
HRESULT CSaverApp::BeginSceneFrame(const char* backgroundKey) {
    Surface* background = textures.GetSurface(backgroundKey);
    if (background != nullptr) {
        const Rect whole{0, 0, width, height};
        const Rect source{0, 0, textures.GetWidth(backgroundKey), textures.GetHeight(backgroundKey)};
        const HRESULT hr = backBuffer->Blt(&whole, background, &source, DDBLT_WAIT);
        if (FAILED(hr)) return LogFailure("ERROR: can't blit background", hr);
    }
    const HRESULT hr = device->BeginScene();
    if (FAILED(hr)) return LogFailure("ERROR: can't start scene drawing", hr);
    return S_OK;
}

// One mesh serves the whole flock: it is morphed once per frame, then rendered for each bat under
// that bat's own world matrix, so all wings beat in step. The world transform is left at the last
// bat's.
void CSaverApp::DrawBatFlock() {
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    // With depth testing off, the bats cover what is already drawn and overlap each other in list
    // order; the test is switched on again at the end.
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    device->SetTexture(0, textures.GetTexture("bat"));
    if (batMesh) {
        CMeshObject* const frames[3] = {batFrames[0].get(), batFrames[1].get(), batFrames[2].get()};
        MorphKeyFrames(*batMesh, frames, FlapPhase(timeNow));
        if (bats) {
            for (const std::unique_ptr<CBat>& bat : bats->bats) {
                // Update both moves the bat by the frame's time and answers the matrix to draw it
                // with.
                device->SetTransform(D3DTRANSFORMSTATE_WORLD, bat->Update(frameTime));
                batMesh->Render(device.get());
            }
        }
    }
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
}

void CSaverApp::DrawSparks(const char* textureKey) {
    Device3D& d = *device;
    layers::Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    layers::StageOff(d, 1);
    // Both factors are one, so the sparks add their light to the picture and black texels leave it
    // unchanged.
    layers::Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
    d.SetTexture(0, textures.GetTexture(textureKey));
    if (sparks) {
        sparks->Update(frameTime);
        sparks->Draw(d, platform.system.GetTickCount());
    }
}

HRESULT CSaverApp::FinishSceneFrame(BoltState& bolt) {
    if (optRain != 0) DrawRain();

    // A bolt, mirrored at random, for the first 100 ms of every thunder cycle
    // at a place chosen while none was showing.
    if (!bolt.placed) {
        // Runs on the first frame only. It gives the bolt a place in case the thunder cycle is
        // already inside its first 100 ms, before the choosing branch below has ever run.
        bolt.placed = true;
        bolt.x = Canvas(800);
        bolt.mirror = -1;
    }
    // The bolt and the flash share this reading. Both tests are strict, so at exactly 0 neither
    // shows.
    const double e = Elapsed(ThunderCycle);
    if (e > 0 && e < 100) {
        // Wrapping lets a texture coordinate run from 0 to -1, which shows the picture mirrored;
        // clamping would smear its edge instead.
        device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
        layers::FadeSetUp(*device);
        device->SetTexture(0, textures.GetTexture("flash"));
        const ScreenQuad quad = ScreenQuad::FromRect(bolt.x, 0, bolt.x + Canvas(200), Canvas(200))
                                    .Coords(0, bolt.mirror, 0, 1);
        DrawScreenQuad(*device, D3DFVF_XYZRHW | D3DFVF_TEX1, quad);
    } else {
        // The left edge falls on canvas pixel 200 to 799, so the 200 pixel wide bolt ends at 999
        // at most, inside the 1024 pixel canvas. Both draws are made on each frame without a bolt,
        // so the number of such frames shapes the random sequence.
        bolt.x = Canvas(Rand() % 600 + 200);
        bolt.mirror = Rand() % 2 == 1 ? 1.0f : -1.0f;
    }

    if (Remaining(ExitInput) > 0 || Remaining(ExitFade) > 0) DrawExitVisitor();

    // The flash multiplies every pixel by up to two and dies away
    // quadratically over 300 ms.
    if (e > 0 && e < 300) {
        const double k = e / 300.0;
        // Halfway, at 150 ms, k is 0.5 and g is 0.75 * 255, cut to 191.
        const auto g = static_cast<std::uint32_t>((1.0 - k * k) * 255.0);
        // These factors give picture * colour + picture: a grey of 255 doubles a pixel, 191
        // multiplies it by about 1.75, and 0 leaves it alone.
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTexture(0, nullptr);
        const ScreenQuad quad = ScreenQuad::FromRect(0, 0, static_cast<float>(width), static_cast<float>(height))
                                    .Color((g << 16) | (g << 8) | g);
        DrawScreenQuad(*device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, quad);
    }

    // Drawn last, so the fade also covers the visitor and the flash.
    DrawExitFade();
    const HRESULT hr = device->EndScene();
    if (FAILED(hr)) return LogFailure("ERROR: can't end scene redrawing", hr);
    return S_OK;
}
