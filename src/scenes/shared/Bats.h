#pragma once
// The bat flock: every bat flies its own smooth random path through a box of
// sky around the flock's centre, leaning towards the centre and now and then
// swooping to the ground. All bats share one mesh whose wings are blended
// between three key frames once a frame.
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "graphics/MeshObject.h"
#include "platform/Display.h"

class CBat {
public:
    // Four random waypoints, a random start on the segment, then two
    // advances so the first segment already turns towards the centre.
    explicit CBat(const glm::vec3& centre);
    // The bat keeps a reference to the centre (its flock's, which may move):
    // a temporary would be gone before the first turn reads it.
    explicit CBat(const glm::vec3&& centre) = delete;

    // Elapsed milliseconds. Moves along the segment (at most one new segment
    // a frame, however long the frame) and answers the world matrix that
    // places the model, nose along +x, at its new position.
    D3DMATRIX Update(double elapsed);

    // Uniform Catmull-Rom through the four waypoints; 0 is P1, 1 is P2.
    glm::vec3 PointAt(float s) const;

    glm::vec3 P0, P1, P2, P3;
    float t = 0;
    const glm::vec3& centre;

private:
    void Advance();
    glm::vec3 RandomBoxPoint() const;
    // Kept for a heading that cannot be normalised (a vertical climb or a
    // waypoint on the centre); the bat then flies on as it was.
    glm::vec3 heading{1, 0, 0};
    glm::vec3 lastDirection{1, 0, 0};
};

class CBatFlock {
public:
    // A count of 0 or less makes an empty flock.
    CBatFlock(int count, const glm::vec3& centre);
    CBatFlock(const CBatFlock&) = delete;
    CBatFlock& operator=(const CBatFlock&) = delete;

    glm::vec3 centre;  // declared first: the bats hold on to it
    int count;
    std::vector<std::unique_ptr<CBat>> bats;
};

// Wing phase 0 to 0.998 from the application time: one beat every 250 ms.
float FlapPhase(double timeNow);

// Writes the blend of two key frames chosen by the phase into the working
// mesh's positions; normals stay as loaded.
void MorphKeyFrames(CMeshObject& working, CMeshObject* const frames[3], float w);
