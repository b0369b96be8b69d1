// The rain block every scene runs at the same point of its frame.
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/RainBox.h"
#include "scenes/SaverApp.h"
#include "scenes/Transforms.h"

HRESULT CSaverApp::DrawRain() {
    if (!rain || !device) return S_OK;
    // Tilted so the streaks fall slanted. The tilt stays until the camera is
    // set up again next frame.
    world = ToD3D(glm::rotate(glm::mat4(1.0f), -0.25f, glm::vec3(0.0f, 0.0f, 1.0f)));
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
