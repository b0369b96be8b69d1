/*
 * Builds the graveyard layer by layer, from the clouds to the tree in front. Frame advances what
 * lasts between frames (the fog offset, the walker's path, the places of apparition and bulb) and
 * hands the timers' progress to const drawing methods, which turn it into positions, sizes and
 * alpha. These share one device and leave their states behind, so moving a layer can change how
 * the next one looks.
 */
#include "scenes/graveyard/GraveyardScene.h"

#include "scenes/Random.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

using namespace layers;

std::unique_ptr<CSparkSwarm> GraveyardScene::MakeSparks(std::int32_t width) {
    return MakeSparkBand(20, width, 0.37109375, 0.48828125);
}

void GraveyardScene::Frame(SceneContext& c, BatBlock& bats) {
    Preamble(c.device);
    MaskSetUp(c.device);
    if (c.clouds) DrawClouds(c);

    if (sparks) sparks->Update(c.frameTime);
    DrawSparkLayer(c, sparks.get(), "01_spark");

    fogScroll = Wrap(fogScroll + c.frameTime * 0.00002);
    DrawFog(c);

    const double walk = c.events.ElapsedFraction(Walker);
    if (walk > 0) DrawWalker(c, walk);
    else walker.Choose(c);

    DrawGrave(c);

    bats.Step(c);
    bats.Draw(c);

    // Place and direction are drawn anew on each idle frame; the last draw before the event starts
    // is the one shown until it ends.
    const double appear = c.events.ElapsedFraction(Apparition);
    if (appear > 0) {
        c.sounds.monster[0].Play(0.8f);
        DrawApparition(c, appear);
    } else {
        ChooseApparition(c);
    }

    // A bulb grows for five seconds, then starts again somewhere else.
    const double grown = c.events.Elapsed(Bulb);
    // A negative time means no bulb is growing. Scheduling and placing happen together, so a bulb
    // keeps its spot, 0 to 499 across and 670 to 767 down in canvas units, for its whole life.
    // grown is not read again here, so growth shows from the next frame on.
    if (grown < 0) {
        c.events.Schedule(Bulb, 5000);
        bulbX = c.Canvas(Rand() % 500);
        bulbY = c.Canvas(Rand() % 98 + 670);
    }
    DrawBulb(c, grown);

    DrawTree(c);
}

void GraveyardScene::DrawClouds(SceneContext& c) const {
    c.device.SetTexture(0, c.Picture("01_clouds"));
    c.device.SetTexture(1, c.Picture("01_clouds_bg"));
    // Sideways one texture width per 50 s, upwards one height per 500 s.
    const float u = Wrap(c.sceneTime * 0.00002);
    const float v = Wrap(-c.sceneTime * 0.000002);
    const ScreenQuad clouds =
        ScreenQuad::FromRect(0, 0, static_cast<float>(c.width), c.Canvas(512)).Coords(u, u + 1, v, v + 1);
    DrawScreenQuad(c.device, D3DFVF_XYZRHW | D3DFVF_TEX2, clouds);
}

void GraveyardScene::DrawFog(SceneContext& c) const {
    // The fog picture stays in place while its alpha pattern drifts through it.
    Device3D& d = c.device;
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Address(d, 0, D3DTADDRESS_WRAP);
    Address(d, 1, D3DTADDRESS_WRAP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // Colour comes from the second stage's copy alone, while alpha is the product of both copies:
    // 0.5 times 0.8 gives 0.4, and fog shows only where both have some.
    Stage(d, 1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT);
    d.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    d.SetTexture(0, c.Picture("01_bg_new"));
    d.SetTexture(1, c.Picture("01_bg_new"));
    const auto fog = static_cast<float>(fogScroll);
    // Only v takes the scroll, so the pattern drifts vertically; u is set off by a fixed half
    // texture.
    const ScreenQuad band = ScreenQuad::FromRect(0, c.Canvas(426), static_cast<float>(c.width), c.Canvas(595))
                                .Coords(0.5f, 1.5f, fog, fog + 1);
    DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX2, band);
}

void GraveyardScene::DrawWalker(SceneContext& c, double walk) const {
    WalkerSetUp(c, "01_monster02_1", "01_monster02_2");
    const auto W = static_cast<float>(c.width);
    // At width 2048, a travel of 100, direction 1 and walk 0.5 put it 100 pixels left of startX.
    const auto left = static_cast<float>(walker.startX - walk * (W * walker.travel / 1024.0 * walker.direction));
    ScreenQuad monster = ScreenQuad::FromRect(left, c.Canvas(356), left + c.Canvas(50), c.Canvas(456))
                             .Coords(0, walker.direction, 0, 1)
                             .Coords2(0, walker.direction, 0, 1);
    monster.Color(static_cast<std::uint32_t>((1 - walk) * 255) << 24);
    DrawScreenQuad(c.device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, monster);
}

void GraveyardScene::DrawGrave(SceneContext& c) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // The fog and the walker use stage 1; left on, it would mix a second texture into the grave.
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetTexture(0, c.Picture("01_grave"));
    DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX1,
                   ScreenQuad::FromRect(c.Canvas(275), c.Canvas(440), c.Canvas(475), c.Canvas(640)));
}

void GraveyardScene::ChooseApparition(const SceneContext& c) {
    // Picked in 1024ths of the width, scaled to pixels and cut: 550 at width 1280 gives 687.
    // DrawApparition takes it as the quad's left edge, not its centre.
    apparitionX = static_cast<std::int32_t>((Rand() % 600 + 200) * static_cast<double>(c.width) / 1024.0);
    apparitionDirection = Rand() % 2 == 1 ? 1 : -1;
}

void GraveyardScene::DrawApparition(SceneContext& c, double appear) const {
    Device3D& d = c.device;
    // With direction -1 u runs from 0 to -1, which mirrors the picture only under wrapping;
    // clamping would smear its edge column.
    Address(d, 0, D3DTADDRESS_WRAP);
    FadeSetUp(d);
    d.SetTexture(0, c.Picture("01_monster01"));
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    const auto x = static_cast<float>(apparitionX);
    ScreenQuad monster = ScreenQuad::FromRect(x, c.Canvas(256), x + c.Canvas(256), c.Canvas(768))
                             .Coords(0, static_cast<float>(apparitionDirection), 0, 1);
    monster.Color(static_cast<std::uint32_t>((1 - appear) * 255) << 24);
    DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, monster);
}

void GraveyardScene::DrawBulb(SceneContext& c, double grown) const {
    Device3D& d = c.device;
    FadeSetUp(d);
    Address(d, 0, D3DTADDRESS_CLAMP);
    d.SetTexture(0, c.Picture("01_bulb"));
    // The factors are 10/1024 and 1/5000, so at width 1024 and 2500 ms h is 5 and the bulb is 10
    // pixels wide.
    const auto h = static_cast<float>(static_cast<float>(c.width) * 0.009765625 * grown * 0.0002);
    DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX1, ScreenQuad::FromRect(bulbX - h, bulbY - h, bulbX + h, bulbY + h));
}

void GraveyardScene::DrawTree(SceneContext& c) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_CLAMP);
    // DrawBulb has just run FadeSetUp. Alpha is set here to the texture's own, while the colour
    // operation stays as it was left.
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTexture(0, c.Picture("01_oldtree"));
    DrawScreenQuad(d, D3DFVF_XYZRHW | D3DFVF_TEX1,
                   ScreenQuad::FromRect(c.Canvas(274), c.Canvas(408), c.Canvas(1024), c.Canvas(758)));
}
