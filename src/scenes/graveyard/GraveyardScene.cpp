#include "scenes/graveyard/GraveyardScene.h"

#include "scenes/Random.h"
#include "scenes/graveyard/GraveyardLayout.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

using namespace layers;
using namespace graveyardlayout;

namespace {
const WalkerLook kWalker{"01_monster02_1", "01_monster02_2", kWalkerTop, kWalkerBottom,
                         kWalkerWidth,     kGround,          kGroundWidest};
}  // namespace

std::unique_ptr<CSparkSwarm> GraveyardScene::MakeSparks(const CanvasMap& canvas) {
    return MakeSparkBand(20, canvas, kSparksTop, kSparksBottom);
}

const std::vector<TextureEntry>& GraveyardScene::Textures() const {
    static const std::vector<TextureEntry> textures = {
        {"01_bg", "Scene01/bg.jpg", true, 2, "Scene01/bg_wide.jpg"},
        {"01_bg_new", "Scene01/bg_new.dds", false, 0},
        {"01_clouds", "Scene01/clouds.dds", false, 0},
        {"01_clouds_bg", "Scene01/clouds_bg.dds", false, 0, "Scene01/clouds_bg_wide.dds"},
        {"01_grave", "Scene01/grave.dds", false, 0},
        {"01_oldtree", "Scene01/oldtree.dds", false, 0},
        {"01_monster01", "Scene01/monster01.dds", false, 0},
        {"01_monster02_1", "Scene01/monster02_1.dds", false, 0},
        {"01_monster02_2", "Scene01/monster02_2.dds", false, 0},
        {"01_bulb", "Scene01/bulb.dds", false, 0},
        {"01_spark", "Scene01/spark.dds", false, 0},
    };
    return textures;
}

std::vector<SoundEntry> GraveyardScene::Sounds(SceneSounds& shared) {
    return {{"scene01/monster01.ogg", &apparitionSound}, {"scene01/monster02.ogg", &shared.walker}};
}

void GraveyardScene::TexturesLoaded(SceneLoading& loading) { sparks = MakeSparks(loading.canvas); }

void GraveyardScene::Frame(SceneContext& c, BatBlock& bats) {
    Preamble(c.device);
    MaskSetUp(c.device);
    if (c.clouds) DrawClouds(c);

    if (sparks) sparks->Update(c.frameTime);
    DrawSparkLayer(c, sparks.get(), "01_spark");

    fogScroll = Wrap(fogScroll + c.frameTime * 0.00002);
    DrawFog(c);

    const double walk = c.events.ElapsedFraction(Walker);
    if (walk > 0) DrawWalker(c, walker, kWalker, walk);
    else walker.Choose(c, kWalker);

    DrawGrave(c);

    bats.Step(c);
    bats.Draw(c);

    const double appear = c.events.ElapsedFraction(Apparition);
    if (appear > 0) {
        apparitionSound.Play(0.8f);
        DrawApparition(c, appear);
    } else {
        ChooseApparition(c);
    }

    // A bulb grows for five seconds, then starts again somewhere else.
    const double grown = c.events.Elapsed(Bulb);
    if (grown < 0) {
        c.events.Schedule(Bulb, 5000);
        const CanvasMap::Span grass = c.canvas.Roam(kGrass, kGrassWidest);
        bulbX = c.canvas.X(Rand() % grass.count + grass.from);
        bulbY = c.canvas.Y(Rand() % kGrassRows + kGrassTop);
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
    // A wider picture shows more of the same sky: the clouds over the
    // layout are the 4:3 picture's, and the mask is the part of the skyline
    // it shows.
    const CanvasMap& m = c.canvas;
    const std::int32_t mask = c.textures.GetWidth("01_clouds_bg");
    const ScreenQuad clouds = ScreenQuad::FromRect(0, 0, static_cast<float>(m.Width()), m.Y(kCloudsBottom))
                                  .Coords(static_cast<float>(u - m.Beside()), static_cast<float>(u + 1 + m.Beside()),
                                          v, v + 1)
                                  .Coords2(m.ShownFrom(mask), m.ShownTo(mask), 0, 1);
    DrawScreenQuad(c.device, kTex2, clouds);
}

void GraveyardScene::DrawFog(SceneContext& c) const {
    // The fog picture stays in place while its alpha pattern drifts through it.
    Device3D& d = c.device;
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Address(d, 0, D3DTADDRESS_WRAP);
    Address(d, 1, D3DTADDRESS_WRAP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Stage(d, 1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT);
    d.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    d.SetTexture(0, c.Picture("01_bg_new"));
    d.SetTexture(1, c.Picture("01_bg_new"));
    const auto fog = static_cast<float>(fogScroll);
    const CanvasMap& m = c.canvas;
    const auto beside = static_cast<float>(m.Beside());
    const ScreenQuad band = ScreenQuad::FromRect(0, m.Y(kFogTop), static_cast<float>(m.Width()), m.Y(kFogBottom))
                                .Coords(0.5f - beside, 1.5f + beside, fog, fog + 1)
                                .Coords2(0.0f - beside, 1 + beside, 0, 1);
    DrawScreenQuad(d, kTex2, band);
}

void GraveyardScene::DrawGrave(SceneContext& c) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetTexture(0, c.Picture("01_grave"));
    DrawScreenQuad(d, kTex1, ScreenQuad::At(c.canvas, kGrave));
}

void GraveyardScene::ChooseApparition(const SceneContext& c) {
    const CanvasMap::Span ground = c.canvas.Roam(kGround, kApparitionWidest);
    apparitionX = static_cast<std::int32_t>(c.canvas.X(Rand() % ground.count + ground.from));
    apparitionDirection = Rand() % 2 == 1 ? 1 : -1;
}

void GraveyardScene::DrawApparition(SceneContext& c, double appear) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_WRAP);
    FadeSetUp(d);
    d.SetTexture(0, c.Picture("01_monster01"));
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    const auto x = static_cast<float>(apparitionX);
    ScreenQuad monster =
        ScreenQuad::FromRect(x, c.canvas.Y(kApparitionTop), x + c.canvas.Size(kApparitionWidth),
                             c.canvas.Y(kApparitionBottom))
                             .Coords(0, static_cast<float>(apparitionDirection), 0, 1);
    monster.Color(static_cast<std::uint32_t>((1 - appear) * 255) << 24);
    DrawScreenQuad(d, kDiffuseTex1, monster);
}

void GraveyardScene::DrawBulb(SceneContext& c, double grown) const {
    Device3D& d = c.device;
    FadeSetUp(d);
    Address(d, 0, D3DTADDRESS_CLAMP);
    d.SetTexture(0, c.Picture("01_bulb"));
    const auto h = static_cast<float>(c.canvas.Unit() * 10 * grown * 0.0002);
    DrawScreenQuad(d, kTex1, ScreenQuad::FromRect(bulbX - h, bulbY - h, bulbX + h, bulbY + h));
}

void GraveyardScene::DrawTree(SceneContext& c) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_CLAMP);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTexture(0, c.Picture("01_oldtree"));
    DrawScreenQuad(d, kTex1, ScreenQuad::At(c.canvas, kOldTree));
}
