// The rain block every scene runs at the same point of its frame.
#include <cstring>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/RainBox.h"
#include "scenes/SaverApp.h"

HRESULT CSaverApp::DrawRain() {
    if (!rain || !device) return S_OK;
    // Tilted so the streaks fall slanted; GLM's column-major storage is the
    // row-vector matrix in the device's layout. The tilt stays until the
    // camera is set up again next frame.
    const glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), -0.25f, glm::vec3(0.0f, 0.0f, 1.0f));
    std::memcpy(world.m, &tilt[0][0], sizeof world.m);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
    // Rain lies over the whole picture: it neither hides behind nor hides
    // what the depth buffer holds.
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    rain->Update(frameTime);
    rain->Draw(*device);
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    return S_OK;
}
