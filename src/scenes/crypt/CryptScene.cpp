#include "scenes/crypt/CryptScene.h"

#include "scenes/Random.h"
#include "scenes/crypt/CryptLayout.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

using namespace layers;
using namespace cryptlayout;

namespace {
const WalkerLook kWalker{"02_monster02_1", "02_monster02_2", kWalkerTop, kWalkerBottom,
                         kWalkerWidth,     kGround,          kGroundWidest};

// The value is cut to a whole number and becomes the top byte over black: (1 - 0.25) * 255 =
// 191.25 gives 0xBF000000. It has to lie within 0 to 255, since 256 would shift out to 0.
std::uint32_t Black(double alpha) { return static_cast<std::uint32_t>(alpha) << 24; }

// The blood window in the last second of its cycle: white turning red, then
// the red fading out. Opaque white before that.
std::uint32_t BloodWindowColor(double remaining) {
    if (remaining >= 1000) return 0xFFFFFFFFu;
    const double a = remaining * 0.001;
    // With 750 ms left, green and blue are 127, so 0xFFFF7F7F; at 500 ms they reach 0 and only red
    // is left. With 250 ms left alpha is 127, so 0x7FFF0000.
    if (a >= 0.5) {
        const auto c = static_cast<std::uint32_t>((a - 0.5) * 2 * 255);
        return 0xFFFF0000u | (c << 8) | c;
    }
    // Only a stray -1 (not pending) goes below zero; it is as transparent as 0.
    const auto alpha = static_cast<std::int32_t>(a * 2 * 255);
    return (static_cast<std::uint32_t>(alpha > 0 ? alpha : 0) << 24) | 0x00FF0000u;
}
}  // namespace

std::unique_ptr<CSparkSwarm> CryptScene::MakeSparks(const CanvasMap& canvas) {
    return MakeSparkBand(40, canvas, kSparksTop, kSparksBottom);
}

const std::vector<TextureEntry>& CryptScene::Textures() const {
    // The clouds, the walker and the fireflies are the graveyard's pictures.
    static const std::vector<TextureEntry> textures = {
        {"02_bg", "Scene03/bg.jpg", true, 2, "Scene03/bg_wide.jpg"},
        {"02_clouds", "Scene01/clouds.dds", false, 0},
        {"02_clouds_bg", "Scene03/clouds_bg.dds", false, 0, "Scene03/clouds_bg_wide.dds"},
        {"02_grave01", "Scene03/grave01.dds", false, 0},
        {"02_grave02", "Scene03/grave02.dds", false, 0},
        {"02_grave03", "Scene03/grave03.dds", false, 0},
        {"02_crypt", "Scene03/crypt.dds", false, 0},
        {"02_monster02_1", "Scene01/monster02_1.dds", false, 0},
        {"02_monster02_2", "Scene01/monster02_2.dds", false, 0},
        {"02_phantom01", "Scene03/phantom01.dds", false, 0},
        {"02_phantom02", "Scene03/phantom02.dds", false, 0},
        {"02_window01", "Scene03/window01.dds", false, 0},
        {"02_window02", "Scene03/window02.dds", false, 0},
        {"02_pumpkin", "Scene03/pumpkin.dds", false, 0},
        {"02_spark", "Scene01/spark.dds", false, 0},
    };
    return textures;
}

std::vector<SoundEntry> CryptScene::Sounds(SceneSounds& shared) {
    return {
        {"scene01/monster02.ogg", &shared.walker},
        {"scene03/monster01.ogg", &phantomSounds[0]},
        {"scene03/monster02.ogg", &phantomSounds[1]},
        {"scene03/bloodwindow01.ogg", &bloodWindowSounds[0]},
        {"scene03/bloodwindow02.ogg", &bloodWindowSounds[1]},
    };
}

void CryptScene::Start(CEventTimer& events) {
    events.Schedule(Window1, 0);
    events.Schedule(Window2, 0);
}

void CryptScene::TexturesLoaded(SceneLoading& loading) { sparks = MakeSparks(loading.canvas); }

void CryptScene::OnEvent(CEventTimer& events, std::int32_t id) {
    if (id == Window1 || id == Window2) events.Schedule(id, Rand() % 40000 + 40000);
}

void CryptScene::Frame(SceneContext& c, BatBlock& bats) {
    Preamble(c.device);
    MaskSetUp(c.device);
    if (c.clouds) DrawCloudBand(c, "02_clouds", "02_clouds_bg");

    if (sparks) sparks->Update(c.frameTime);
    DrawSparkLayer(c, sparks.get(), "02_spark");

    const double walk = c.events.ElapsedFraction(Walker);
    if (walk > 0) DrawWalker(c, walker, kWalker, walk);
    else walker.Choose(c, kWalker);

    DrawGraves(c);
    DrawWindows(c);
    DrawPumpkin(c);

    bats.Step(c);
    bats.Draw(c);

    const double appear = c.events.ElapsedFraction(Apparition);
    if (appear > 0) {
        phantomSounds[apparitionChoice == 1 ? 1 : 0].Play(0.8f);
        DrawPhantom(c, appear);
    } else {
        ChoosePhantom(c);
    }
}

void CryptScene::DrawGraves(SceneContext& c) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    struct Layer {
        const char* key;
        const Place& place;
    };
    static const Layer kGraves[] = {
        {"02_grave03", kGrave03},
        {"02_crypt", kCrypt},
        {"02_grave01", kGrave01},
        {"02_grave02", kGrave02},
    };
    for (const Layer& layer : kGraves) {
        d.SetTexture(0, c.Picture(layer.key));
        DrawScreenQuad(d, kTex1, ScreenQuad::At(c.canvas, layer.place));
    }
}

void CryptScene::DrawWindows(SceneContext& c) {
    Device3D& d = c.device;
    const CEventTimer& events = c.events;
    // Lit for the first half of its cycle. Before the first frame with time
    // in it the countdown has a total of 0 and has not begun: its remaining
    // time is still 0 then, which no lit window ever shows.
    if (events.RemainingFraction(Window1) > 0.5 && events.Remaining(Window1) > 0) {
        d.SetTexture(0, c.Picture("02_window01"));
        DrawScreenQuad(d, kTex1, ScreenQuad::At(c.canvas, kWindow01));
    }

    if (events.RemainingFraction(Window2) < 0.5) {
        const double remaining = events.Remaining(Window2);
        if (remaining < 1000 && remaining * 0.001 >= 0.5) bloodWindowSounds[0].Play(0.8f);
        Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d.SetTexture(0, c.Picture("02_window02"));
        DrawScreenQuad(d, kDiffuseTex1, ScreenQuad::At(c.canvas, kWindow02).Color(BloodWindowColor(remaining)));
    }
}

void CryptScene::DrawPumpkin(SceneContext& c) const {
    // An 8.192-second triangle wave of the pumpkin's glow.
    Device3D& d = c.device;
    FadeSetUp(d);
    std::int64_t x = static_cast<std::int64_t>(c.timeNow) % 8192;
    if (x >= 4096) x = 8191 - x;
    d.SetTexture(0, c.Picture("02_pumpkin"));
    DrawScreenQuad(d, kDiffuseTex1,
                   ScreenQuad::At(c.canvas, kPumpkin).Color(static_cast<std::uint32_t>(x / 16) << 24));
}

void CryptScene::ChoosePhantom(const SceneContext& c) {
    const CanvasMap::Span ground = c.canvas.Roam(kGround, kAirWidest);
    apparitionX = c.canvas.X(Rand() % ground.count + ground.from);
    apparitionMirror = RandomSign();
    apparitionChoice = Rand() % 2;
}

void CryptScene::DrawPhantom(SceneContext& c, double appear) const {
    Device3D& d = c.device;
    const bool growing = apparitionChoice == 1;
    Address(d, 0, D3DTADDRESS_WRAP);
    FadeSetUp(d);
    d.SetTexture(0, c.Picture(growing ? "02_phantom02" : "02_phantom01"));
    // The second phantom grows out of a point towards the viewer.
    const CanvasMap& m = c.canvas;
    const float halfWidth = growing ? static_cast<float>(kPhantomGrowth * m.Unit() * appear) : m.Size(kPhantomHalfWidth);
    const float halfHeight = growing ? halfWidth : m.Size(kPhantomHalfHeight);
    const float y = m.Y(kPhantomY);
    ScreenQuad phantom =
        ScreenQuad::FromRect(apparitionX - halfWidth, y - halfHeight, apparitionX + halfWidth, y + halfHeight)
            .Coords(0, apparitionMirror, 0, 1);
    phantom.Color(Black((1 - appear) * 255));
    DrawScreenQuad(d, kDiffuseTex1, phantom);
}
