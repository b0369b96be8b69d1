#pragma once
// The creature that rushes at the viewer once the user has asked to leave.
// Which one comes was decided at start-up with the exit sound, so the two
// always belong together: witch, skull, vampire, mask, or the big bat with a
// swarm of small ones flying into the camera.
#include <cstdint>

#include "graphics/MeshObject.h"
#include "scenes/SceneContext.h"

class ExitVisitor {
public:
    static constexpr std::int32_t kBigBat = 4;

    // The picture key of each creature (any number past them: the first's).
    static const char* Picture(std::int32_t creature);
    // Whether the key is the picture of some creature.
    static bool IsPicture(const char* key);

    // Where each bat of the swarm starts, ahead of the lens: three random
    // draws per bat (depth, height, side).
    void Scatter();
    // The swarm flies towards the lens; only the big bat brings one.
    void Step(const SceneContext& c, std::int32_t creature);
    // The swarm under a camera of its own (left in the context's camera for
    // the rest of the frame), then the creature's picture growing out of the
    // centre; answers the picture's draw.
    HRESULT Draw(SceneContext& c, std::int32_t creature, CMeshObject* batMesh) const;

    Point3 swarm[20];

private:
    void DrawSwarm(SceneContext& c, CMeshObject* batMesh) const;
};
