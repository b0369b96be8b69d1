#include "scenes/witch/WitchHouseScene.h"

#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <vector>

#include "scenes/Random.h"
#include "scenes/Transforms.h"
#include "scenes/witch/WitchLayout.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

using namespace layers;
using namespace witchlayout;

const std::vector<TextureEntry>& WitchHouseScene::Textures() const {
    static const std::vector<TextureEntry> textures = {
        {"03_bg", "Scene02/bg.jpg", true, 2, "Scene02/bg_wide.jpg"},
        {"03_clouds", "Scene01/clouds.dds", false, 0},
        {"03_clouds_bg", "Scene02/clouds_bg.dds", false, 0, "Scene02/clouds_bg_wide.dds"},
        {"03_witch_head", "Scene02/witch_head.dds", false, 0},
        {"03_eye", "Scene02/eye.dds", false, 0},
        {"03_cell", "Scene02/cell.dds", false, 0},
        {"03_pumpkin_light", "Scene02/pumpkin_light.jpg", true, 0},
        {"03_pumpkin_a", "Scene02/pumpkin_a.dds", false, 0},
        {"03_pumpkin_flash", "Scene02/pumpkin_flash.dds", false, 0},
        {"03_fireplace", "Scene02/fireplace.dds", false, 0},
        {"03_steam", "Scene02/steam.dds", false, 0},
        {"03_fire", "Scene02/fire.dds", false, 0},
        {"03_bg_light", "Scene02/bg_light.jpg", true, 0},
    };
    return textures;
}

std::vector<SoundEntry> WitchHouseScene::Sounds(SceneSounds&) {
    return {{"scene02/boiler.ogg", &boilerSound}, {"scene02/witchbla.ogg", &witchSound}};
}

void WitchHouseScene::Start(CEventTimer& events) { events.Schedule(WitchCycle, 0); }

std::unique_ptr<CBatFlock> WitchHouseScene::MakeFlock(std::int32_t bats) const {
    return std::make_unique<CBatFlock>(bats / 3, glm::vec3(0.0f, 0.0f, -10.0f));
}

void WitchHouseScene::TexturesLoaded(SceneLoading& loading) {
    loading.loader.LoadMesh(kBoilerMeshPath, boilerMesh);
    if (boilerMesh) SetUpFire(&loading.device, loading.textures.GetTexture("03_fire"));
}

void WitchHouseScene::OnEvent(CEventTimer& events, std::int32_t id) {
    if (id == WitchCycle) events.Schedule(WitchCycle, 10000);
}

void WitchHouseScene::PlayLoops() {
    witchSound.Play(0.8f);
    boilerSound.Play(0.8f);
}

namespace {
// Whether the picture shows a layout span whole.
bool Shows(const CanvasMap& canvas, float left, float right) {
    return left >= -canvas.Margin() && right <= CanvasMap::kLayoutWidth + canvas.Margin();
}

// How many of a table's rows the picture shows: its first ones (the tables
// stand in the order a widening picture shows them), the 4:3 ones always,
// so a row drawn as Rand() % count is at 4:3 the one it always was.
std::int32_t ShownEyePairs(const CanvasMap& canvas) {
    std::int32_t shown = kEyePairsAt43;
    while (shown < kEyePairCount &&
           Shows(canvas, kEyePairs[shown][0].x - kEyeHalfWidth, kEyePairs[shown][1].x + kEyeHalfWidth))
        ++shown;
    return shown;
}

std::int32_t ShownPumpkins(const CanvasMap& canvas) {
    std::int32_t shown = kPumpkinsAt43;
    while (shown < kPumpkinCount && Shows(canvas, kPumpkinFlashes[shown].left, kPumpkinFlashes[shown].right)) ++shown;
    return shown;
}
}  // namespace

void WitchHouseScene::SetUpFire(Device3D* device, Surface* fireTexture) {
    particles.SetDevice(device, fireTexture);
    // Device objects can be set up more than once in a run; the fire then
    // keeps its one cauldron and one emitter instead of gaining more.
    const bool first = houseSystem == nullptr;
    // The pointer can be kept for later set-ups because a collider's address stays valid as long
    // as the particle system.
    if (first) houseSystem = particles.AddCollider();

    D3DVERTEX* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint16_t* indices = nullptr;
    std::uint32_t indexCount = 0;
    // Without a mesh both counts stay 0 and the collider is built empty: the fire still burns, but
    // nothing deflects it.
    if (boilerMesh) boilerMesh->GetMeshGeometry("", &vertices, &vertexCount, &indices, &indexCount);
    std::vector<glm::vec3> points(vertexCount);
    for (std::uint32_t k = 0; k < vertexCount; ++k) points[k] = glm::vec3(vertices[k].x, vertices[k].y, vertices[k].z);
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Runs on every set-up, refilling the same collider in place. The offset must equal the
    // translation in DrawCauldron, or flames would bounce off a different spot from the one that
    // hides them.
    particles.BuildCollider(houseSystem, identity, glm::vec3(-2.2f, -0.2f, 10.0f), points.data(), vertexCount,
                            indices, indexCount / 3);

    // Same x and z as the cauldron and 1.3 units below its origin, so the flames rise into it.
    houseEmitter = ParticleEmitter{glm::vec3(-2.2f, -1.5f, 10.0f), 1000.0f, 0.0f, 0.0f};
    if (first) particles.AddEmitter(houseEmitter);
}

void WitchHouseScene::Frame(SceneContext& c, BatBlock& bats) {
    Preamble(c.device);
    DrawCauldron(c);

    particles.Update(static_cast<float>(c.frameTime * 0.001));
    particles.Draw();

    c.device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Blend(c.device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    MaskSetUp(c.device);
    if (c.clouds) DrawCloudBand(c, "03_clouds", "03_clouds_bg");

    DrawHead(c);

    // The eyes glow in the last two seconds of the witch's cycle; the pair is
    // chosen anew on every frame outside the glow.
    const double cycle = c.events.ElapsedFraction(WitchCycle);
    if (cycle > 0.8) DrawEyes(c, cycle);
    else eyePair = Rand() % ShownEyePairs(c.canvas);

    DrawCageAndFireplace(c);

    // The steam climbs one texture height every 2 seconds.
    steamScroll = Wrap(steamScroll + c.frameTime * 0.0005);
    DrawSteam(c);

    pumpkinLightScroll = Wrap(pumpkinLightScroll + c.frameTime * 0.00025);
    DrawPumpkinLights(c);

    Stage(c.device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(c.device, 1);
    Blend(c.device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    bats.Step(c);
    bats.Draw(c);

    const double flash = c.events.ElapsedFraction(Apparition);
    if (flash > 0) DrawPumpkinFlash(c, flash);
    else flashChoice = Rand() % ShownPumpkins(c.canvas);

    DrawRoomLight(c);
}

void WitchHouseScene::DrawCauldron(SceneContext& c) const {
    // The cauldron only fills the depth buffer, so the fire burns around it
    // and hides behind it while the painted cauldron shows through.
    Blend(c.device, D3DBLEND_ZERO, D3DBLEND_ONE);
    c.camera.world = ToD3D(glm::translate(glm::mat4(1.0f), glm::vec3(-2.2f, -0.2f, 10.0f)));
    c.device.SetTransform(D3DTRANSFORMSTATE_WORLD, c.camera.world);
    if (boilerMesh) boilerMesh->Render(&c.device);
    // Flame positions are in world units, so the world matrix must be identity again before the
    // particles are drawn.
    c.camera.world = ToD3D(glm::mat4(1.0f));
    c.device.SetTransform(D3DTRANSFORMSTATE_WORLD, c.camera.world);
}

void WitchHouseScene::DrawHead(SceneContext& c) const {
    // Two sines of different speed give a slow, uneven sway of about 2 degrees.
    Device3D& d = c.device;
    const double t = c.timeNow;
    Address(d, 0, D3DTADDRESS_CLAMP);
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    StageOff(d, 1);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d.SetTexture(0, c.Picture("03_witch_head"));
    const auto angle = static_cast<float>(-0.0375 * std::sin(0.0005 * t) * std::sin(0.005 * t));
    const CanvasMap& m = c.canvas;
    DrawScreenQuad(d, kTex1, ScreenQuad::At(m, kHead).Turn(m.X(kHeadPivot.x), m.Y(kHeadPivot.y), angle));
}

void WitchHouseScene::DrawEyes(SceneContext& c, double cycle) const {
    Device3D& d = c.device;
    double a = (cycle - 0.8) * 5;
    if (a > 0.5) a = 1 - a;
    const std::uint32_t color = static_cast<std::uint32_t>(a > 0 ? a * 255 : 0) << 24;
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d.SetTexture(0, c.Picture("03_eye"));
    const CanvasMap& m = c.canvas;
    for (const witchlayout::Point& eye : kEyePairs[eyePair]) {
        const LayoutRect place{eye.x - kEyeHalfWidth, eye.y - kEyeHalfHeight, eye.x + kEyeHalfWidth,
                               eye.y + kEyeHalfHeight};
        DrawScreenQuad(d, kDiffuseTex1, ScreenQuad::At(m, place).Color(color));
    }
}

void WitchHouseScene::DrawCageAndFireplace(SceneContext& c) const {
    // One swing every 2.09 seconds, about 8.6 degrees either way.
    Device3D& d = c.device;
    const double t = c.timeNow;
    Address(d, 0, D3DTADDRESS_WRAP);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTexture(0, c.Picture("03_cell"));
    const CanvasMap& m = c.canvas;
    DrawScreenQuad(d, kTex1,
                   ScreenQuad::At(m, kCage).Coords(0, -1, 0, 1).Turn(m.X(kCageHook.x), m.Y(kCageHook.y),
                                                                     static_cast<float>(-0.15 * std::sin(0.003 * t))));

    d.SetTexture(0, c.Picture("03_fireplace"));
    DrawScreenQuad(d, kTex1, ScreenQuad::At(m, kFireplace));
}

void WitchHouseScene::DrawSteam(SceneContext& c) const {
    // Fading out upwards.
    Device3D& d = c.device;
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d.SetTexture(0, c.Picture("03_steam"));
    ScreenQuad steam = ScreenQuad::At(c.canvas, kSteam).Coords(0, 1, steamScroll, steamScroll + 1);
    steam.color[0] = steam.color[2] = 0x80FFFFFFu;  // bottom corners
    steam.color[1] = steam.color[3] = 0x00FFFFFFu;  // top corners
    DrawScreenQuad(d, kDiffuseTex1, steam);
}

void WitchHouseScene::DrawPumpkinLights(SceneContext& c) const {
    // Light moving through the pumpkins, added where their mask lets it in.
    Device3D& d = c.device;
    Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Stage(d, 1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Address(d, 0, D3DTADDRESS_WRAP);
    Address(d, 1, D3DTADDRESS_WRAP);
    Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    d.SetTexture(0, c.Picture("03_pumpkin_light"));
    d.SetTexture(1, c.Picture("03_pumpkin_a"));
    const std::int32_t shown = ShownPumpkins(c.canvas);
    for (std::int32_t row = 0; row < shown; ++row) {
        const auto& corners = kPumpkinLights[row];
        ScreenQuad light = ScreenQuad().Coords(0, 0.25f, pumpkinLightScroll, pumpkinLightScroll + 0.25f);
        for (int i = 0; i < 4; ++i) {
            light.x[i] = c.canvas.X(corners[i].x);
            light.y[i] = c.canvas.Y(corners[i].y);
        }
        DrawScreenQuad(d, kTex2, light);
    }
}

void WitchHouseScene::DrawPumpkinFlash(SceneContext& c, double flash) const {
    Device3D& d = c.device;
    Address(d, 0, D3DTADDRESS_WRAP);
    FadeSetUp(d);
    d.SetTexture(0, c.Picture("03_pumpkin_flash"));
    DrawScreenQuad(d, kDiffuseTex1,
                   ScreenQuad::At(c.canvas, kPumpkinFlashes[flashChoice])
                       .Color(static_cast<std::uint32_t>((1 - flash) * 255) << 24));
}

void WitchHouseScene::DrawRoomLight(SceneContext& c) const {
    // The room's light flickers by up to three canvas pixels in a slowly
    // turning direction.
    Device3D& d = c.device;
    const double t = c.timeNow;
    Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d.SetTexture(0, c.Picture("03_bg_light"));
    const double r = 2 * std::sin(0.03 * t) - 1;
    const double phi = 0.0017 * t;
    const double left = kRoomLight.x + r * std::sin(phi);
    const double top = kRoomLight.y + r * std::cos(phi);
    const CanvasMap& m = c.canvas;
    DrawScreenQuad(d, kTex1,
                   ScreenQuad::FromRect(m.X(left), m.Y(top), m.X(left + kRoomLightWidth), m.Y(top + kRoomLightHeight)));
}
