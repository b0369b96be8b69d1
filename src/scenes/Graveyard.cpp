// The graveyard: clouds behind the hill, fireflies, a band of ground fog, a
// monster walking past a grave, the bats, a monster shown by the lightning,
// bulbs swelling in the grass and the old tree in front of it all.
#include "scenes/Random.h"
#include "scenes/SaverApp.h"
#include "scenes/SceneLayers.h"

using namespace layers;

// Paints one frame from back to front, so later quads cover or tint earlier ones. Texture stage,
// address and blend settings stay on the device between layers, so moving a block also changes the
// state its neighbours inherit. Places for the walker and the apparition are rolled while their
// countdowns are idle and held while they run; OnEvent starts those two, while the bulb is
// restarted here. When BeginSceneFrame fails, its result is returned and FinishSceneFrame is not
// reached.
HRESULT CSaverApp::DrawGraveyard() {
    HRESULT hr = BeginSceneFrame("01_bg");
    if (FAILED(hr)) return hr;
    Device3D& d = *device;
    GraveyardState& s = graveyard;
    const auto W = static_cast<float>(width);

    Preamble(d);
    MaskSetUp(d);

    if (optClouds != 0) {
        d.SetTexture(0, textures.GetTexture("01_clouds"));
        d.SetTexture(1, textures.GetTexture("01_clouds_bg"));
        // Sideways one texture width per 50 s, upwards one height per 500 s.
        const float c = Wrap(sceneTime * 0.00002);
        const float v = Wrap(-sceneTime * 0.000002);
        const ScreenQuad clouds = ScreenQuad::FromRect(0, 0, W, Canvas(512)).Coords(c, c + 1, v, v + 1);
        DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX2, clouds);
    }

    DrawSparks("01_spark");

    // The fog picture stays in place while its alpha pattern drifts through it.
    s.fogScroll = Wrap(s.fogScroll + frameTime * 0.00002);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Address(d, 0, D3DTADDRESS_WRAP);
    Address(d, 1, D3DTADDRESS_WRAP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // Stage 1 takes its colour from its own texture and multiplies its alpha by the one stage 0
    // hands on, so two alphas of 0.5 give 0.25. Stage 0's colour is dropped, which is why the same
    // picture can be bound twice.
    Stage(d, 1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT);
    d.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    d.SetTexture(0, textures.GetTexture("01_bg_new"));
    d.SetTexture(1, textures.GetTexture("01_bg_new"));
    {
        const auto fog = static_cast<float>(s.fogScroll);
        // Only the first coordinate set drifts. It runs past 1 on both axes, so it needs the wrap
        // addressing set above.
        const ScreenQuad band =
            ScreenQuad::FromRect(0, Canvas(426), W, Canvas(595)).Coords(0.5f, 1.5f, fog, fog + 1);
        DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX2, band);
    }

    // Idle reads as -1 and a countdown just scheduled as 0; both take the else branch.
    const double walk = ElapsedFraction(Walker);
    if (walk > 0) {
        Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
        Stage(d, 1, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTOP_DISABLE, 0);
        d.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        Address(d, 0, D3DTADDRESS_WRAP);
        Address(d, 1, D3DTADDRESS_WRAP);
        Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
        // The two walking frames cross-fade back and forth once a second.
        std::uint32_t p = platform.system.GetTickCount() % 1000;
        // Folds 0..999 into 0..500 so that the alpha stays within a byte: 500 gives 255, and 750
        // becomes 249 and gives 126.
        if (p > 500) p = 999 - p;
        const auto a = static_cast<std::uint32_t>(p * 0.002 * 255);
        d.SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, a << 24);
        d.SetTexture(0, textures.GetTexture("01_monster02_1"));
        d.SetTexture(1, textures.GetTexture("01_monster02_2"));
        // walkerSpeed is the whole distance of one walk in 1024ths of the width. At width 1024,
        // start 600, distance 100 and direction 1, the half-way point is 550; a negative direction
        // walks right.
        const auto left = static_cast<float>(s.walkerStartX - walk * (W * s.walkerSpeed / 1024.0 * s.walkerDirection));
        ScreenQuad monster = ScreenQuad::FromRect(left, Canvas(356), left + Canvas(50), Canvas(456))
                                 .Coords(0, s.walkerDirection, 0, 1)
                                 .Coords2(0, s.walkerDirection, 0, 1);
        monster.Color(static_cast<std::uint32_t>((1 - walk) * 255) << 24);
        DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, monster);
    } else {
        // Rolled again on every idle frame; the last roll stays fixed for the whole walk, so the
        // monster never jumps.
        s.walkerStartX = Canvas(Rand() % 600 + 200);
        s.walkerDirection = RandomSign();
        s.walkerSpeed = static_cast<float>(Rand() % 150 + 50);
    }

    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // Without this, stage 1 would still mix the fog or walker texture into the grave.
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetTexture(0, textures.GetTexture("01_grave"));
    DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX1,
                   ScreenQuad::FromRect(Canvas(275), Canvas(440), Canvas(475), Canvas(640)));

    DrawBatFlock();

    const double appear = ElapsedFraction(Apparition);
    if (appear > 0) {
        monsterSounds[0].Play(0.8f);
        Address(d, 0, D3DTADDRESS_WRAP);
        FadeSetUp(d);
        d.SetTexture(0, textures.GetTexture("01_monster01"));
        Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        const auto x = static_cast<float>(s.apparitionX);
        ScreenQuad monster = ScreenQuad::FromRect(x, Canvas(256), x + Canvas(256), Canvas(768))
                                 .Coords(0, static_cast<float>(s.apparitionDirection), 0, 1);
        // Alpha starts near full and falls with time: a quarter of the way through it is 191.
        monster.Color(static_cast<std::uint32_t>((1 - appear) * 255) << 24);
        DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, monster);
    } else {
        s.apparitionX = static_cast<std::int32_t>((Rand() % 600 + 200) * static_cast<double>(width) / 1024.0);
        s.apparitionDirection = Rand() % 2 == 1 ? 1 : -1;
    }

    // A bulb grows for five seconds, then starts again somewhere else.
    double b = Elapsed(Bulb);
    // OnEvent does not renew this id, so the cycle restarts here. b keeps its -1 for this frame,
    // which makes the bulb far smaller than a pixel.
    if (b < 0) {
        Schedule(Bulb, 5000);
        s.bulbX = Canvas(Rand() % 500);
        s.bulbY = Canvas(Rand() % 98 + 670);
    }
    FadeSetUp(d);
    Address(d, 0, D3DTADDRESS_CLAMP);
    d.SetTexture(0, textures.GetTexture("01_bulb"));
    {
        // Half the bulb's size, reaching 10 pixels at width 1024 after 5000 ms; at 2500 ms it is
        // 5.
        const auto h = static_cast<float>(W * 0.009765625 * b * 0.0002);
        DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX1,
                       ScreenQuad::FromRect(s.bulbX - h, s.bulbY - h, s.bulbX + h, s.bulbY + h));
    }

    Address(d, 0, D3DTADDRESS_CLAMP);
    // The tree's quad has no vertex colour, so its alpha is taken from the texture alone.
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTexture(0, textures.GetTexture("01_oldtree"));
    DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX1,
                   ScreenQuad::FromRect(Canvas(274), Canvas(408), Canvas(1024), Canvas(758)));

    return FinishSceneFrame(s.bolt);
}
