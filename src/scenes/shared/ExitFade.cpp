#include "scenes/shared/ExitFade.h"

#include "scenes/shared/SceneLayers.h"

std::uint32_t ExitFadeColor(double fraction) {
    if (fraction <= 0) return 0;
    // The fraction is held in single precision and the rest worked in double,
    // as the fade always was: that is what puts the alpha at 0.6 at 254 and
    // the red at 0.8 at exactly trunc(0.25 x 176) = 44.
    const float f = static_cast<float>(fraction);
    std::uint32_t alpha, red;
    if (f <= 0.6f) {
        // The constant is a little under 5/3.
        const double d = 1.0 - static_cast<double>(f) * 1.66666;
        alpha = static_cast<std::uint32_t>((1.0 - d * d) * 255.0);
        red = 176;
    } else {
        const double d = 1.0 - static_cast<double>(f - 0.6f) * 2.5;
        alpha = 255;
        red = static_cast<std::uint32_t>(d * d * 176.0);
    }
    return (alpha << 24) | (red << 16);
}

HRESULT DrawExitFade(SceneContext& c) {
    const std::uint32_t color = ExitFadeColor(c.closeRequested ? 1.0 : c.events.ElapsedFraction(ExitFade));
    if (color == 0) return S_OK;
    Device3D& d = c.device;
    d.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    layers::VertexColourSetUp(d);
    d.SetTexture(0, nullptr);
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t color;
    };
    const float w = static_cast<float>(c.canvas.Width()), h = static_cast<float>(c.canvas.Height());
    const Vertex quad[4] = {{0, h, 0, 1, color}, {0, 0, 0, 1, color}, {w, h, 0, 1, color}, {w, 0, 0, 1, color}};
    return d.DrawPrimitive(D3DPT_TRIANGLESTRIP, layers::kDiffuse, quad, 4, D3DDP_WAIT);
}
