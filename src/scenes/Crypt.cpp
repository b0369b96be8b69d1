// The crypt: clouds, fireflies, a monster walking between the graves, two
// crypt windows that light up on their own long cycles, a glowing pumpkin,
// the bats and a phantom that comes with the thunder.
#include <cstdint>

#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/SceneLayers.h"

using namespace layers;

namespace {
constexpr std::uint32_t kTex1 = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr std::uint32_t kDiffuseTex1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

std::uint32_t Black(double alpha) { return static_cast<std::uint32_t>(alpha) << 24; }

// The blood window in the last second of its cycle: white turning red, then
// the red fading out. Opaque white before that.
std::uint32_t BloodWindowColor(double remaining) {
    if (remaining >= 1000) return 0xFFFFFFFFu;
    const double a = remaining * 0.001;
    if (a >= 0.5) {
        const auto c = static_cast<std::uint32_t>((a - 0.5) * 2 * 255);
        return 0xFFFF0000u | (c << 8) | c;
    }
    // Only a stray -1 (not pending) goes below zero; it is as transparent as 0.
    const auto alpha = static_cast<std::int32_t>(a * 2 * 255);
    return (static_cast<std::uint32_t>(alpha > 0 ? alpha : 0) << 24) | 0x00FF0000u;
}
}  // namespace

HRESULT CSaverApp::DrawCrypt() {
    HRESULT hr = BeginSceneFrame("02_bg");
    if (FAILED(hr)) return hr;
    Device3D& d = *device;
    CryptState& s = crypt;
    const float unit = Canvas(1);

    Preamble(d);
    MaskSetUp(d);

    if (optClouds != 0) DrawCloudBand(*this, "02_clouds", "02_clouds_bg");

    DrawSparks("02_spark");

    const double walk = ElapsedFraction(Walker);
    if (walk > 0) {
        Address(d, 0, D3DTADDRESS_WRAP);
        Address(d, 1, D3DTADDRESS_WRAP);
        Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
        Stage(d, 1, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTOP_DISABLE, 0);
        d.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
        // The two walking frames cross-fade back and forth once a second.
        std::uint32_t k = platform.system.GetTickCount() % 1000;
        if (k > 500) k = 999 - k;
        d.SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, static_cast<std::uint32_t>(k * 0.002 * 255) << 24);
        d.SetTexture(0, textures.GetTexture("02_monster02_1"));
        d.SetTexture(1, textures.GetTexture("02_monster02_2"));
        const auto left = static_cast<float>(s.walkerStartX - s.walkerTravel * unit * s.walkerDirection * walk);
        ScreenQuad monster = ScreenQuad::FromRect(left, Canvas(300), left + Canvas(75), Canvas(456))
                                 .Coords(0, s.walkerDirection, 0, 1)
                                 .Coords2(0, s.walkerDirection, 0, 1);
        // No stage reads it; the fade is kept for the layout's sake.
        monster.Color(Black((1 - walk) * 255));
        DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, monster);
    } else {
        s.walkerStartX = Canvas(Rand() % 600 + 200);
        s.walkerDirection = RandomSign();
        s.walkerTravel = static_cast<float>(Rand() % 150 + 50);
    }

    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    struct Layer {
        const char* key;
        float left, top, right, bottom;
    };
    static const Layer kGraves[] = {
        {"02_grave03", 43, 340, 563, 610},
        {"02_crypt", 694, 200, 1024, 712},
        {"02_grave01", 768, 512, 1024, 768},
        {"02_grave02", 0, 468, 512, 768},
    };
    for (const Layer& layer : kGraves) {
        d.SetTexture(0, textures.GetTexture(layer.key));
        DrawScreenQuad(d, kTex1,
                       ScreenQuad::FromRect(Canvas(layer.left), Canvas(layer.top), Canvas(layer.right),
                                            Canvas(layer.bottom)));
    }

    // Lit for the first half of its cycle. Before the first frame with time
    // in it the countdown has a total of 0 and has not begun: its remaining
    // time is still 0 then, which no lit window ever shows.
    if (RemainingFraction(Window1) > 0.5 && Remaining(Window1) > 0) {
        d.SetTexture(0, textures.GetTexture("02_window01"));
        DrawScreenQuad(d, kTex1, ScreenQuad::FromRect(Canvas(366), Canvas(170), Canvas(430), Canvas(234)));
    }

    if (RemainingFraction(Window2) < 0.5) {
        const double remaining = Remaining(Window2);
        if (remaining < 1000 && remaining * 0.001 >= 0.5) bloodWindowSounds[0].Play(0.8f);
        Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d.SetTexture(0, textures.GetTexture("02_window02"));
        DrawScreenQuad(d, kDiffuseTex1,
                       ScreenQuad::FromRect(Canvas(135), Canvas(228), Canvas(335), Canvas(398))
                           .Color(BloodWindowColor(remaining)));
    }

    // An 8.192-second triangle wave of the pumpkin's glow.
    FadeSetUp(d);
    std::int64_t x = static_cast<std::int64_t>(timeNow) % 8192;
    if (x >= 4096) x = 8191 - x;
    d.SetTexture(0, textures.GetTexture("02_pumpkin"));
    DrawScreenQuad(d, kDiffuseTex1,
                   ScreenQuad::FromRect(Canvas(832), Canvas(475), Canvas(1002), Canvas(615))
                       .Color(static_cast<std::uint32_t>(x / 16) << 24));

    DrawBatFlock();

    const double appear = ElapsedFraction(Apparition);
    if (appear > 0) {
        const bool growing = s.apparitionChoice == 1;
        monsterSounds[growing ? 3 : 2].Play(0.8f);
        Address(d, 0, D3DTADDRESS_WRAP);
        FadeSetUp(d);
        d.SetTexture(0, textures.GetTexture(growing ? "02_phantom02" : "02_phantom01"));
        // The second phantom grows out of a point towards the viewer.
        const float halfWidth = growing ? static_cast<float>(358 * unit * appear) : Canvas(89);
        const float halfHeight = growing ? halfWidth : Canvas(179);
        const float y = Canvas(512);
        ScreenQuad phantom = ScreenQuad::FromRect(s.apparitionX - halfWidth, y - halfHeight,
                                                  s.apparitionX + halfWidth, y + halfHeight)
                                 .Coords(0, s.apparitionMirror, 0, 1);
        phantom.Color(Black((1 - appear) * 255));
        DrawScreenQuad(d, kDiffuseTex1, phantom);
    } else {
        s.apparitionX = Canvas(Rand() % 600 + 200);
        s.apparitionMirror = RandomSign();
        s.apparitionChoice = Rand() % 2;
    }

    return FinishSceneFrame(s.bolt);
}
