// The witch's house: a fire under a cauldron that is never seen, a swaying
// witch's head, eyes glowing in dark corners, a swinging cage, rising steam,
// light moving inside the pumpkins, the bats, a pumpkin that flashes with the
// thunder and the flickering light of the room.
#include <cmath>
#include <cstdint>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/SceneLayers.h"
#include "scenes/Transforms.h"

using namespace layers;

namespace {
constexpr std::uint32_t kTex1 = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr std::uint32_t kDiffuseTex1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Eye {
    int x, y;
};
const Eye kEyePairs[4][2] = {
    {{102, 710}, {128, 708}},
    {{277, 569}, {290, 569}},
    {{506, 558}, {519, 558}},
    {{401, 205}, {416, 204}},
};

struct Corner {
    float x, y;
};
// Strip order: bottom-left, top-left, bottom-right, top-right. The pumpkins
// are drawn slightly askew, so the quads are not rectangles.
const Corner kPumpkinLights[3][4] = {
    {{158, 617}, {158, 554}, {221, 617}, {221, 554}},
    {{835, 546}, {835, 499}, {884, 544}, {884, 497}},
    {{758, 347}, {758, 300}, {807, 345}, {807, 298}},
};

struct Rectangle {
    float left, top, right, bottom;
};
const Rectangle kPumpkinFlashes[3] = {
    {158, 554, 221, 617},
    {757, 300, 806, 346},
    {834, 500, 883, 546},
};

}  // namespace

HRESULT CSaverApp::DrawWitchHouse() {
    HRESULT hr = BeginSceneFrame("03_bg");
    if (FAILED(hr)) return hr;
    Device3D& d = *device;
    WitchHouseState& s = witchHouse;
    const auto t = timeNow;

    Preamble(d);

    // The cauldron only fills the depth buffer, so the fire burns around it
    // and hides behind it while the painted cauldron shows through.
    Blend(d, D3DBLEND_ZERO, D3DBLEND_ONE);
    world = ToD3D(glm::translate(glm::mat4(1.0f), glm::vec3(-2.2f, -0.2f, 10.0f)));
    d.SetTransform(D3DTRANSFORMSTATE_WORLD, world);
    if (boilerMesh) boilerMesh->Render(device.get());
    world = ToD3D(glm::mat4(1.0f));
    d.SetTransform(D3DTRANSFORMSTATE_WORLD, world);

    particles.Update(static_cast<float>(frameTime * 0.001));
    particles.Draw();

    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    MaskSetUp(d);

    if (optClouds != 0) DrawCloudBand(*this, "03_clouds", "03_clouds_bg");

    // Two sines of different speed give a slow, uneven sway of about 2 degrees.
    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetTexture(0, textures.GetTexture("03_witch_head"));
    {
        const auto angle = static_cast<float>(-0.0375 * std::sin(0.0005 * t) * std::sin(0.005 * t));
        DrawScreenQuad(d, kTex1,
                       ScreenQuad::FromRect(Canvas(470), Canvas(341), Canvas(598), Canvas(469))
                           .Turn(Canvas(564), Canvas(448), angle));
    }

    // The eyes glow in the last two seconds of the witch's cycle; the pair is
    // chosen anew on every frame outside the glow.
    const double cycle = ElapsedFraction(WitchCycle);
    if (cycle > 0.8) {
        double a = (cycle - 0.8) * 5;
        if (a > 0.5) a = 1 - a;
        const std::uint32_t color = static_cast<std::uint32_t>(a > 0 ? a * 255 : 0) << 24;
        d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d.SetTexture(0, textures.GetTexture("03_eye"));
        for (const Eye& eye : kEyePairs[s.eyePair]) {
            DrawScreenQuad(d, kDiffuseTex1,
                           ScreenQuad::FromRect(Canvas(eye.x - 20), Canvas(eye.y - 15), Canvas(eye.x + 20),
                                                Canvas(eye.y + 15))
                               .Color(color));
        }
    } else {
        s.eyePair = Rand() % 4;
    }

    // One swing every 2.09 seconds, about 8.6 degrees either way.
    Address(d, 0, D3DTADDRESS_WRAP);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTexture(0, textures.GetTexture("03_cell"));
    DrawScreenQuad(d, kTex1,
                   ScreenQuad::FromRect(Canvas(281), Canvas(246), Canvas(345), Canvas(342))
                       .Coords(0, -1, 0, 1)
                       .Turn(Canvas(306), Canvas(246), static_cast<float>(-0.15 * std::sin(0.003 * t))));

    d.SetTexture(0, textures.GetTexture("03_fireplace"));
    DrawScreenQuad(d, kTex1, ScreenQuad::FromRect(Canvas(337), Canvas(512), Canvas(492), Canvas(576)));

    // The steam climbs one texture height every 2 seconds and fades out upwards.
    s.steamScroll = Wrap(s.steamScroll + frameTime * 0.0005);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d.SetTexture(0, textures.GetTexture("03_steam"));
    {
        ScreenQuad steam = ScreenQuad::FromRect(Canvas(376), Canvas(390), Canvas(459), Canvas(472))
                               .Coords(0, 1, s.steamScroll, s.steamScroll + 1);
        steam.color[0] = steam.color[2] = 0x80FFFFFFu;  // bottom corners
        steam.color[1] = steam.color[3] = 0x00FFFFFFu;  // top corners
        DrawScreenQuad(d, kDiffuseTex1, steam);
    }

    // Light moving through the pumpkins, added where their mask lets it in.
    s.pumpkinLightScroll = Wrap(s.pumpkinLightScroll + frameTime * 0.00025);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Stage(d, 1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Address(d, 0, D3DTADDRESS_WRAP);
    Address(d, 1, D3DTADDRESS_WRAP);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    d.SetTexture(0, textures.GetTexture("03_pumpkin_light"));
    d.SetTexture(1, textures.GetTexture("03_pumpkin_a"));
    for (const auto& corners : kPumpkinLights) {
        ScreenQuad light = ScreenQuad().Coords(0, 0.25f, s.pumpkinLightScroll, s.pumpkinLightScroll + 0.25f);
        for (int i = 0; i < 4; ++i) {
            light.x[i] = Canvas(corners[i].x);
            light.y[i] = Canvas(corners[i].y);
        }
        DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX2, light);
    }

    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    DrawBatFlock();

    const double flash = ElapsedFraction(Apparition);
    if (flash > 0) {
        Address(d, 0, D3DTADDRESS_WRAP);
        FadeSetUp(d);
        d.SetTexture(0, textures.GetTexture("03_pumpkin_flash"));
        const Rectangle& r = kPumpkinFlashes[s.flashChoice];
        DrawScreenQuad(d, kDiffuseTex1,
                       ScreenQuad::FromRect(Canvas(r.left), Canvas(r.top), Canvas(r.right), Canvas(r.bottom))
                           .Color(static_cast<std::uint32_t>((1 - flash) * 255) << 24));
    } else {
        s.flashChoice = Rand() % 3;
    }

    // The room's light flickers by up to three canvas pixels in a slowly
    // turning direction.
    Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d.SetTexture(0, textures.GetTexture("03_bg_light"));
    {
        const double r = 2 * std::sin(0.03 * t) - 1;
        const double phi = 0.0017 * t;
        const double left = 205 + r * std::sin(phi);
        const double top = 222 + r * std::cos(phi);
        DrawScreenQuad(d, kTex1, ScreenQuad::FromRect(Canvas(left), Canvas(top), Canvas(left + 567), Canvas(top + 421)));
    }

    return FinishSceneFrame(s.bolt);
}
