/*
 * Paints the crypt back to front, one textured layer after another. The event timers steer it:
 * while the walker or the phantom is idle it keeps getting new random settings, and once its event
 * runs those settings stay put and the elapsed fraction drives position, size or alpha. Device
 * states carry over from layer to layer, so one that sets few of its own depends on the layer
 * before it.
 */
#include "scenes/crypt/CryptScene.h"

#include "scenes/Random.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

using namespace layers;

namespace {
constexpr std::uint32_t kTex1 = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr std::uint32_t kDiffuseTex1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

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

std::unique_ptr<CSparkSwarm> CryptScene::MakeSparks(std::int32_t width) {
    return MakeSparkBand(40, width, 0.3486328125, 0.537109375);
}

void CryptScene::Frame(SceneContext& c, BatBlock& bats) {
    Preamble(c.device);
    MaskSetUp(c.device);
    if (c.clouds) DrawCloudBand(c, "02_clouds", "02_clouds_bg");

    if (sparks) sparks->Update(c.frameTime);
    DrawSparkLayer(c, sparks.get(), "02_spark");

    // Choose runs on each idle frame, so a walk uses the path from the last idle frame and keeps
    // it to the end.
    const double walk = c.events.ElapsedFraction(Walker);
    if (walk > 0) DrawWalker(c, walk);
    else walker.Choose(c);

    DrawGraves(c);
    DrawWindows(c);
    DrawPumpkin(c);

    bats.Step(c);
    bats.Draw(c);

    const double appear = c.events.ElapsedFraction(Apparition);
    if (appear > 0) {
        // apparitionChoice ties sound to picture: 1 pairs monster[3] with 02_phantom02, otherwise
        // monster[2] goes with 02_phantom01.
        c.sounds.monster[apparitionChoice == 1 ? 3 : 2].Play(0.8f);
        DrawPhantom(c, appear);
    } else {
        ChoosePhantom(c);
    }
}

void CryptScene::DrawWalker(SceneContext& c, double walk) const {
    WalkerSetUp(c, "02_monster02_1", "02_monster02_2");
    const float unit = c.Canvas(1);
    // A positive direction carries it left, a negative one right. The same sign goes into the
    // texture coordinates, where -1 runs u from 0 to -1 and mirrors the picture.
    const auto left = static_cast<float>(walker.startX - walker.travel * unit * walker.direction * walk);
    ScreenQuad monster = ScreenQuad::FromRect(left, c.Canvas(300), left + c.Canvas(75), c.Canvas(456))
                             .Coords(0, walker.direction, 0, 1)
                             .Coords2(0, walker.direction, 0, 1);
    // No stage reads it; the fade is kept for the layout's sake.
    monster.Color(Black((1 - walk) * 255));
    DrawScreenQuad(c.device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, monster);
}

// The first crypt window sets no blending or stages and is drawn with the ones set here, so this
// has to run before DrawWindows.
void CryptScene::DrawGraves(SceneContext& c) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    struct Layer {
        const char* key;
        float left, top, right, bottom;
    };
    // Array order is paint order: 02_grave01 covers the lower right part of 02_crypt.
    static const Layer kGraves[] = {
        {"02_grave03", 43, 340, 563, 610},
        {"02_crypt", 694, 200, 1024, 712},
        {"02_grave01", 768, 512, 1024, 768},
        {"02_grave02", 0, 468, 512, 768},
    };
    for (const Layer& layer : kGraves) {
        d.SetTexture(0, c.Picture(layer.key));
        DrawScreenQuad(d, kTex1,
                       ScreenQuad::FromRect(c.Canvas(layer.left), c.Canvas(layer.top), c.Canvas(layer.right),
                                            c.Canvas(layer.bottom)));
    }
}

void CryptScene::DrawWindows(SceneContext& c) const {
    Device3D& d = c.device;
    const CEventTimer& events = c.events;
    // Lit for the first half of its cycle. Before the first frame with time
    // in it the countdown has a total of 0 and has not begun: its remaining
    // time is still 0 then, which no lit window ever shows.
    if (events.RemainingFraction(Window1) > 0.5 && events.Remaining(Window1) > 0) {
        d.SetTexture(0, c.Picture("02_window01"));
        DrawScreenQuad(d, kTex1, ScreenQuad::FromRect(c.Canvas(366), c.Canvas(170), c.Canvas(430), c.Canvas(234)));
    }

    if (events.RemainingFraction(Window2) < 0.5) {
        const double remaining = events.Remaining(Window2);
        // The sound is asked for only from just under 1000 down to 500 ms left, the stretch in
        // which the window turns from white to red.
        if (remaining < 1000 && remaining * 0.001 >= 0.5) c.sounds.bloodWindow[0].Play(0.8f);
        Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d.SetTexture(0, c.Picture("02_window02"));
        DrawScreenQuad(d, kDiffuseTex1,
                       ScreenQuad::FromRect(c.Canvas(135), c.Canvas(228), c.Canvas(335), c.Canvas(398))
                           .Color(BloodWindowColor(remaining)));
    }
}

void CryptScene::DrawPumpkin(SceneContext& c) const {
    // An 8.192-second triangle wave of the pumpkin's glow.
    Device3D& d = c.device;
    FadeSetUp(d);
    // The fall mirrors the rise, 4096 giving 4095 again and 8191 giving 0, so x / 16 stays within
    // 0 to 255. At 5000 ms x is 3191 and alpha 199.
    std::int64_t x = static_cast<std::int64_t>(c.timeNow) % 8192;
    if (x >= 4096) x = 8191 - x;
    d.SetTexture(0, c.Picture("02_pumpkin"));
    DrawScreenQuad(d, kDiffuseTex1,
                   ScreenQuad::FromRect(c.Canvas(832), c.Canvas(475), c.Canvas(1002), c.Canvas(615))
                       .Color(static_cast<std::uint32_t>(x / 16) << 24));
}

void CryptScene::ChoosePhantom(const SceneContext& c) {
    // This is the phantom's centre, 200 to 799 canvas units across.
    apparitionX = c.Canvas(Rand() % 600 + 200);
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
    const float unit = c.Canvas(1);
    // Halfway through, the growing phantom is a square 358 canvas units wide, and 716 at the end;
    // the other keeps 178 by 358 throughout.
    const float halfWidth = growing ? static_cast<float>(358 * unit * appear) : c.Canvas(89);
    const float halfHeight = growing ? halfWidth : c.Canvas(179);
    const float y = c.Canvas(512);
    ScreenQuad phantom =
        ScreenQuad::FromRect(apparitionX - halfWidth, y - halfHeight, apparitionX + halfWidth, y + halfHeight)
            .Coords(0, apparitionMirror, 0, 1);
    phantom.Color(Black((1 - appear) * 255));
    DrawScreenQuad(d, kDiffuseTex1, phantom);
}
