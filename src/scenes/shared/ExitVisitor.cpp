#include "scenes/shared/ExitVisitor.h"

#include <cmath>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/Random.h"
#include "scenes/Transforms.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

namespace {
const char* const kPictures[5] = {"witch", "skull", "vampire", "mask", "bat_full"};
}  // namespace

const char* ExitVisitor::Picture(std::int32_t creature) {
    return kPictures[creature >= 0 && creature < 5 ? creature : 0];
}

bool ExitVisitor::IsPicture(const char* key) {
    for (const char* picture : kPictures)
        if (std::strcmp(picture, key) == 0) return true;
    return false;
}

void ExitVisitor::Scatter() {
    for (Point3& bat : swarm) {
        // Depth runs from 0.5 to 5.495 and the other two from -0.25 to just under 0.25, so bats
        // start in a narrow tunnel ahead of the lens.
        bat.z = static_cast<float>((Rand() % 1000) * 0.005 + 0.5);
        bat.y = static_cast<float>((Rand() % 1000) * 0.0005 - 0.25);
        bat.x = static_cast<float>((Rand() % 1000) * 0.0005 - 0.25);
    }
}

void ExitVisitor::Step(const SceneContext& c, std::int32_t creature) {
    if (creature != kBigBat) return;
    // A frameTime of 20 brings each bat 0.2 nearer. Nothing stops a bat at 0: it flies on behind
    // the lens and is clipped away.
    for (Point3& bat : swarm) bat.z = static_cast<float>(bat.z - c.frameTime * 0.01);
}

void ExitVisitor::DrawSwarm(SceneContext& c, CMeshObject* batMesh) const {
    Device3D& device = c.device;
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    layers::Stage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    layers::StageOff(device, 1);
    layers::Blend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device.SetTexture(0, c.Picture("bat"));
    device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);

    // A camera of its own at the origin, with a near plane close enough for
    // bats that brush past the lens; the next frame's camera set-up puts the
    // scene's back.
    c.camera.view = ToD3D(glm::lookAtLH(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    device.SetTransform(D3DTRANSFORMSTATE_VIEW, c.camera.view);
    c.camera.projection =
        ToD3D(glm::perspectiveLH_ZO(c.canvas.FieldOfView(), c.canvas.Aspect(), 0.01f, 1000.0f));
    device.SetTransform(D3DTRANSFORMSTATE_PROJECTION, c.camera.projection);

    // The y turn applies first in row-vector order, so it stands rightmost
    // in the column-vector product.
    const glm::mat4 turnY = glm::rotate(glm::mat4(1.0f), 1.57075f, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 turnX = glm::rotate(glm::mat4(1.0f), 1.0471667f, glm::vec3(1.0f, 0.0f, 0.0f));
    const D3DMATRIX pose = ToD3D(turnX * turnY);
    for (const Point3& p : swarm) {
        D3DMATRIX world = pose;
        world.m[3][0] = p.x;
        world.m[3][1] = p.y;
        world.m[3][2] = p.z;
        device.SetTransform(D3DTRANSFORMSTATE_WORLD, world);
        if (batMesh) batMesh->Render(&device);
    }
    device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
}

HRESULT ExitVisitor::Draw(SceneContext& c, std::int32_t creature, CMeshObject* batMesh) const {
    const bool bigBat = creature == kBigBat;
    if (bigBat) DrawSwarm(c, batMesh);

    Device3D& device = c.device;
    device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    layers::FadeSetUp(device);
    layers::StageOff(device, 1);
    layers::Blend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device.SetTexture(0, c.Picture(Picture(creature)));

    double h = c.events.ElapsedFraction(ExitInput);
    if (h < 0) h = 1;
    const double l = 1 - h;
    const double m = (1 - l * l) * 384;
    std::uint32_t alpha;
    if (!bigBat) alpha = static_cast<std::uint32_t>(h * 255);
    else if (h < 0.8) alpha = static_cast<std::uint32_t>(h * 1.25 * 255);
    else alpha = static_cast<std::uint32_t>(l * 5 * 255);

    const CanvasMap& canvas = c.canvas;
    ScreenQuad quad = ScreenQuad::FromRect(canvas.X(512 - m), canvas.Y(384 - m), canvas.X(512 + m), canvas.Y(384 + m));
    quad.Color(alpha << 24);
    if (bigBat) {
        // The big bat tilts by up to 45 degrees and drifts right as it comes.
        quad.Turn(canvas.X(512), canvas.Y(384), static_cast<float>(-0.785375 * h));
        const auto drift = static_cast<float>(canvas.Unit() * 150 * h);
        for (float& x : quad.x) x += drift;
    }
    return DrawScreenQuad(device, layers::kDiffuseTex1, quad);
}
