/*
 * Turns application time into a wing shape and frame time into one world matrix per bat, which
 * Draw then replays, so Step has to run first in each frame.
 */
#include "scenes/shared/BatBlock.h"

void BatBlock::Step(const SceneContext& c) {
    // Clearing before the mesh check leaves Draw nothing to loop over, so it never reaches a null
    // mesh.
    placements.clear();
    if (!mesh) return;
    CMeshObject* const keys[3] = {frames[0].get(), frames[1].get(), frames[2].get()};
    MorphKeyFrames(*mesh, keys, FlapPhase(c.timeNow));
    if (!flock) return;
    for (const std::unique_ptr<CBat>& bat : flock->bats) placements.push_back(bat->Update(c.frameTime));
}

void BatBlock::Draw(SceneContext& c) const {
    Device3D& d = c.device;
    d.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    d.SetTexture(0, c.Picture("bat"));
    for (const D3DMATRIX& placement : placements) {
        d.SetTransform(D3DTRANSFORMSTATE_WORLD, placement);
        mesh->Render(&d);
    }
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
}
