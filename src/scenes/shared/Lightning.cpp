/*
 * Turns the milliseconds since the thunder cycle began into a lightning bolt and a flash over the
 * whole screen. StepBolt and DrawBolt share one test for the bolt's window, so given the same time
 * a visible bolt is never moved. A time of -1, before the first thunder, fails both windows and
 * draws nothing.
 */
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
        bolt.x = c.Canvas(800);
        bolt.mirror = -1;
    }
    // The starting place survives only if the first frame falls inside a bolt; otherwise it is
    // replaced at once below.
    if (BoltShows(thunder)) return;
    bolt.x = c.Canvas(Rand() % 600 + 200);
    bolt.mirror = Rand() % 2 == 1 ? 1.0f : -1.0f;
}

void DrawBolt(SceneContext& c, const BoltState& bolt, double thunder) {
    if (!BoltShows(thunder)) return;
    // A mirror of -1 runs u from 0 to -1, which needs wrapped addressing to show the picture
    // flipped.
    c.device.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
    layers::FadeSetUp(c.device);
    c.device.SetTexture(0, c.Picture("flash"));
    const ScreenQuad quad =
        ScreenQuad::FromRect(bolt.x, 0, bolt.x + c.Canvas(200), c.Canvas(200)).Coords(0, bolt.mirror, 0, 1);
    DrawScreenQuad(c.device, D3DFVF_XYZRHW | D3DFVF_TEX1, quad);
}

void DrawFlash(SceneContext& c, double thunder) {
    if (!(thunder > 0 && thunder < 300)) return;
    const double k = thunder / 300.0;
    // Halfway, at 150 ms, k is 0.5 and the grey 0.75 x 255, cut to 191.
    const auto g = static_cast<std::uint32_t>((1.0 - k * k) * 255.0);
    // The result is picture x grey + picture: white doubles it, black leaves it as it was.
    c.device.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
    c.device.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    c.device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    c.device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    c.device.SetTexture(0, nullptr);
    const ScreenQuad quad =
        ScreenQuad::FromRect(0, 0, static_cast<float>(c.width), static_cast<float>(c.height))
            .Color((g << 16) | (g << 8) | g);
    DrawScreenQuad(c.device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, quad);
}
