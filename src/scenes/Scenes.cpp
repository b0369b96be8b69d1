// The three scenes. For now each shows its painted background, the rain and
// the exit fade; their layers, bats and effects come with the scene code.
#include "scenes/ExitFade.h"
#include "scenes/SaverApp.h"

HRESULT CSaverApp::DrawBackground(const char* key) {
    Surface* background = textures.GetSurface(key);
    if (background != nullptr) {
        const Rect whole{0, 0, width, height};
        const HRESULT hr = backBuffer->Blt(&whole, background, nullptr, DDBLT_WAIT);
        if (FAILED(hr)) return hr;
    }
    if (FAILED(device->BeginScene())) return S_OK;
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    if (optRain != 0) DrawRain();
    const HRESULT hr = DrawExitFade();
    device->EndScene();
    return hr;
}

HRESULT CSaverApp::DrawGraveyard() { return DrawBackground("01_bg"); }
HRESULT CSaverApp::DrawCrypt() { return DrawBackground("02_bg"); }
HRESULT CSaverApp::DrawWitchHouse() { return DrawBackground("03_bg"); }

HRESULT CSaverApp::DrawExitFade() {
    const std::uint32_t color = ExitFadeColor(ElapsedFraction(ExitFade));
    if (color == 0) return S_OK;
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTexture(0, nullptr);
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t color;
    };
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Vertex quad[4] = {{0, h, 0, 1, color}, {0, 0, 0, 1, color}, {w, h, 0, 1, color}, {w, 0, 0, 1, color}};
    return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, quad, 4, D3DDP_WAIT);
}
