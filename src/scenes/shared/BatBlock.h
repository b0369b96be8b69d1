#pragma once
// The bats every scene draws at the same point of its frame: the shared mesh
// morphed once, the flock moved, then each bat drawn under its own matrix.
// The exit visitor's swarm flies the same mesh.
#include <memory>
#include <vector>

#include "graphics/MeshObject.h"
#include "scenes/SceneContext.h"
#include "scenes/shared/Bats.h"

class BatBlock {
public:
    // Morphs the wings to the frame's phase, then moves every bat (the
    // flock's random draws). Without a mesh nothing moves.
    void Step(const SceneContext& c);
    // Alpha blending and no depth test, each bat where its step left it.
    void Draw(SceneContext& c) const;

    std::unique_ptr<CMeshObject> frames[3];
    std::unique_ptr<CMeshObject> mesh;  // the working copy every bat is drawn with
    std::unique_ptr<CBatFlock> flock;

private:
    std::vector<D3DMATRIX> placements;
};
