// The fire under the witch's cauldron: the cauldron's own mesh is the
// collider, placed exactly where the scene draws it, and one emitter burns
// below it.
#include <vector>

#include "scenes/SaverApp.h"

void CSaverApp::SetUpFire() {
    particles.SetDevice(device.get(), textures.GetTexture("03_fire"));
    // Device objects can be set up more than once in a run; the fire then
    // keeps its one cauldron and one emitter instead of gaining more.
    const bool first = houseSystem == nullptr;
    if (first) houseSystem = particles.AddCollider();

    D3DVERTEX* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint16_t* indices = nullptr;
    std::uint32_t indexCount = 0;
    if (boilerMesh) boilerMesh->GetMeshGeometry("", &vertices, &vertexCount, &indices, &indexCount);
    std::vector<glm::vec3> points(vertexCount);
    for (std::uint32_t k = 0; k < vertexCount; ++k) points[k] = glm::vec3(vertices[k].x, vertices[k].y, vertices[k].z);
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    particles.BuildCollider(houseSystem, identity, glm::vec3(-2.2f, -0.2f, 10.0f), points.data(), vertexCount,
                            indices, indexCount / 3);

    houseEmitter = ParticleEmitter{glm::vec3(-2.2f, -1.5f, 10.0f), 1000.0f, 0.0f, 0.0f};
    if (first) particles.AddEmitter(houseEmitter);
}
