// The exit fade every scene draws last.
#include "scenes/ExitFade.h"
#include "scenes/SaverApp.h"

HRESULT CSaverApp::DrawExitFade() {
    // The fade's event is gone on the frame that asks for the close, and
    // that frame is still shown: it stays black instead of flashing the
    // whole scene back up at the last moment.
    const std::uint32_t color = ExitFadeColor(closeRequested ? 1.0 : ElapsedFraction(ExitFade));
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
