#include "scenes/shared/Lightning.h"

#include <cstdint>

#include "scenes/Random.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

namespace {
bool BoltShows(double thunder) { return thunder > 0 && thunder < 100; }
}  // namespace

double ThunderElapsed(const SceneContext& c) { return c.events.Elapsed(ThunderCycle); }

void StepBolt(const SceneContext& c, BoltState& bolt, double thunder) {
    if (!bolt.placed) {
        bolt.placed = true;
        bolt.x = c.canvas.X(800);
        bolt.mirror = -1;
    }
    if (BoltShows(thunder)) return;
    const CanvasMap::Span sky = c.canvas.Roam(200, 800);
    bolt.x = c.canvas.X(Rand() % sky.count + sky.from);
    bolt.mirror = Rand() % 2 == 1 ? 1.0f : -1.0f;
}

void DrawBolt(SceneContext& c, const BoltState& bolt, double thunder) {
    if (!BoltShows(thunder)) return;
    c.device.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
    layers::FadeSetUp(c.device);
    c.device.SetTexture(0, c.Picture("flash"));
    const ScreenQuad quad =
        ScreenQuad::FromRect(bolt.x, c.canvas.Y(0), bolt.x + c.canvas.Size(200), c.canvas.Y(200))
            .Coords(0, bolt.mirror, 0, 1);
    DrawScreenQuad(c.device, layers::kTex1, quad);
}

void DrawFlash(SceneContext& c, double thunder) {
    if (!(thunder > 0 && thunder < 300)) return;
    const double k = thunder / 300.0;
    const auto g = static_cast<std::uint32_t>((1.0 - k * k) * 255.0);
    c.device.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
    c.device.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // The alpha is left as the layers before set it: the flash's blend reads none.
    layers::VertexColourSetUp(c.device, false);
    c.device.SetTexture(0, nullptr);
    const ScreenQuad quad =
        ScreenQuad::FromRect(0, 0, static_cast<float>(c.canvas.Width()), static_cast<float>(c.canvas.Height()))
            .Color((g << 16) | (g << 8) | g);
    DrawScreenQuad(c.device, layers::kDiffuse, quad);
}
