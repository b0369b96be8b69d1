// The creature that rushes at the viewer once the user has asked to leave.
// Which one comes was decided at start-up with the exit sound, so the two
// always belong together.
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/SaverApp.h"
#include "scenes/SceneLayers.h"
#include "scenes/Transforms.h"

namespace {
void DrawBatSwarm(CSaverApp& app) {
    Device3D& device = *app.device;
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    layers::Stage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    layers::StageOff(device, 1);
    layers::Blend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device.SetTexture(0, app.textures.GetTexture("bat"));
    device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);

    // A camera of its own at the origin, with a near plane close enough for
    // bats that brush past the lens; the next frame's camera set-up puts the
    // scene's back.
    const float aspect = static_cast<float>(app.width) / static_cast<float>(app.height);
    app.view = ToD3D(glm::lookAtLH(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    device.SetTransform(D3DTRANSFORMSTATE_VIEW, app.view);
    app.projection = ToD3D(glm::perspectiveLH_ZO(3.141592f / (3.0f * aspect), aspect, 0.01f, 1000.0f));
    device.SetTransform(D3DTRANSFORMSTATE_PROJECTION, app.projection);

    // The y turn applies first in row-vector order, so it stands rightmost
    // in the column-vector product.
    const glm::mat4 turnY = glm::rotate(glm::mat4(1.0f), 1.57075f, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 turnX = glm::rotate(glm::mat4(1.0f), 1.0471667f, glm::vec3(1.0f, 0.0f, 0.0f));
    const D3DMATRIX pose = ToD3D(turnX * turnY);
    for (CSaverApp::Point3& p : app.visitorJitter) {
        p.z = static_cast<float>(p.z - app.frameTime * 0.01);
        D3DMATRIX world = pose;
        world.m[3][0] = p.x;
        world.m[3][1] = p.y;
        world.m[3][2] = p.z;
        device.SetTransform(D3DTRANSFORMSTATE_WORLD, world);
        if (app.batMesh) app.batMesh->Render(&device);
    }
    device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
}
}  // namespace

HRESULT CSaverApp::DrawExitVisitor() {
    if (exitSound == 4) DrawBatSwarm(*this);

    static const char* const kPictures[5] = {"witch", "skull", "vampire", "mask", "bat_full"};
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    layers::FadeSetUp(*device);
    layers::StageOff(*device, 1);
    layers::Blend(*device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    const bool bigBat = exitSound == 4;
    device->SetTexture(0, textures.GetTexture(kPictures[exitSound >= 0 && exitSound < 5 ? exitSound : 0]));

    double h = ElapsedFraction(ExitInput);
    if (h < 0) h = 1;
    const double l = 1 - h;
    const double m = (1 - l * l) * 384;
    std::uint32_t alpha;
    if (!bigBat) alpha = static_cast<std::uint32_t>(h * 255);
    else if (h < 0.8) alpha = static_cast<std::uint32_t>(h * 1.25 * 255);
    else alpha = static_cast<std::uint32_t>(l * 5 * 255);

    ScreenQuad quad = ScreenQuad::FromRect(Canvas(512 - m), Canvas(384 - m), Canvas(512 + m), Canvas(384 + m));
    quad.Color(alpha << 24);
    if (bigBat) {
        // The big bat tilts by up to 45 degrees and drifts right as it comes.
        quad.Turn(0.5f * width, 0.375f * width, static_cast<float>(-0.785375 * h));
        const float drift = static_cast<float>(0.146484375 * width * h);
        for (float& x : quad.x) x += drift;
    }
    DrawScreenQuad(*device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, quad);
    return S_OK;
}
