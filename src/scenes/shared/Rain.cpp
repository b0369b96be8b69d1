#include "scenes/shared/Rain.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "scenes/Transforms.h"

void DrawRain(SceneContext& c, const CRainBox& rain) {
    c.camera.world = ToD3D(glm::rotate(glm::mat4(1.0f), -0.25f, glm::vec3(0.0f, 0.0f, 1.0f)));
    c.device.SetTransform(D3DTRANSFORMSTATE_WORLD, c.camera.world);
    // Rain lies over the whole picture: it neither hides behind nor hides
    // what the depth buffer holds.
    c.device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    c.device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    rain.Draw(c.device);
    c.device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    c.device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
}
