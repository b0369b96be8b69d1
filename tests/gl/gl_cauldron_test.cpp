// The witch's house fire on the real backend: the cauldron is never seen, it
// only fills the depth buffer, and the flames behind its front are hidden
// while those below and around it burn.
#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <vector>

#include "assets/ResourceArchive.h"
#include "graphics/MeshObject.h"
#include "gl/GlRig.h"
#include "platform/sdl/PosixFile.h"
#include "scenes/witch/ParticleSystem.h"
#include "scenes/Random.h"
#include "scenes/Transforms.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr std::uint32_t kRoom = 0x302418;

struct CauldronRig {
    CauldronRig() {
        if (!rig.Open(kWidth, kHeight, 32)) return;
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        if (!CResourceArchive::Instance().IsOpen())
            CResourceArchive::Instance().OpenView(MapFileReadOnly(HM_RESOURCE_DAT));
        if (!CResourceArchive::Instance().FindEntry("Scene02/boiler.x", &bytes, &size)) return;
        if (cauldron.Load(bytes, size) != S_OK) return;
        ready = true;
    }

    // The saver's camera, then one frame of the scene's first steps: the
    // cauldron through blending that keeps the picture, then a second of fire.
    std::vector<std::uint32_t> Frame(bool cauldronWritesDepth) {
        Device3D& device = *rig.device;
        rig.Background(kRoom);
        rig.ClearDepth();
        const float aspect = static_cast<float>(kWidth) / kHeight;
        device.SetTransform(D3DTRANSFORMSTATE_PROJECTION,
                            ToD3D(glm::perspectiveLH_ZO(3.141592f / (3.0f * aspect), aspect, 1.0f, 1000.0f)));
        device.SetTransform(D3DTRANSFORMSTATE_VIEW,
                            ToD3D(glm::lookAtLH(glm::vec3(0, 4, -10), glm::vec3(0, 3, 0), glm::vec3(0, 0, 1))));
        device.BeginScene();
        rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 1},
                    {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO},
                    {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE},
                    {D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},
                    {D3DRENDERSTATE_ZWRITEENABLE, cauldronWritesDepth ? 1u : 0u}});
        device.SetTransform(D3DTRANSFORMSTATE_WORLD, ToD3D(glm::translate(glm::mat4(1.0f), {-2.2f, -0.2f, 10.0f})));
        cauldron.Render(&device);
        device.SetTransform(D3DTRANSFORMSTATE_WORLD, ToD3D(glm::mat4(1.0f)));
        afterCauldron = rig.Pixels();

        // The fire exactly as the witch's house sets it up, from a fixed seed.
        CParticleSystem fire;
        fire.SetDevice(&device, rig.SolidTexture(0xFFFFFFFF));
        ParticleCollider* collider = fire.AddCollider();
        D3DVERTEX* vertices = nullptr;
        std::uint16_t* indices = nullptr;
        std::uint32_t vertexCount = 0, indexCount = 0;
        cauldron.GetMeshGeometry("", &vertices, &vertexCount, &indices, &indexCount);
        std::vector<glm::vec3> points;
        for (std::uint32_t k = 0; k < vertexCount; ++k) points.emplace_back(vertices[k].x, vertices[k].y, vertices[k].z);
        const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        fire.BuildCollider(collider, identity, glm::vec3(-2.2f, -0.2f, 10.0f), points.data(), vertexCount, indices,
                           indexCount / 3);
        fire.AddEmitter(ParticleEmitter{glm::vec3(-2.2f, -1.5f, 10.0f), 1000.0f, 0.0f, 0.0f});
        SeedRandom(42);
        fire.Update(1.0f);
        fire.Draw();
        device.EndScene();
        return rig.Pixels();
    }

    glrig::Rig rig;
    CMeshObject cauldron;
    bool ready = false;
    std::vector<std::uint32_t> afterCauldron;
};

int Luma(std::uint32_t argb) { return (glrig::Red(argb) * 3 + glrig::Green(argb) * 6 + glrig::Blue(argb)) / 10; }

TEST(GlCauldron, TheCauldronIsInvisibleAndHidesTheFlamesBehindIt) {
    CauldronRig c;
    ASSERT_TRUE(c.ready);
    const std::vector<std::uint32_t> hidden = c.Frame(true);
    for (std::uint32_t pixel : c.afterCauldron) ASSERT_TRUE(glrig::Near(pixel, kRoom, 1)) << "the cauldron shows";
    const std::vector<std::uint32_t> open = c.Frame(false);
    ASSERT_EQ(hidden.size(), open.size());

    // Same seed, same flames: where the two frames differ, the cauldron's
    // depth hid flames; nowhere may it add light.
    int burning = 0, hiddenPixels = 0, lighter = 0;
    int hiddenTop = kHeight, hiddenBottom = 0;
    for (int i = 0; i < static_cast<int>(open.size()); ++i) {
        const int room = Luma(kRoom);
        if (Luma(hidden[i]) > room + 40) ++burning;
        if (Luma(hidden[i]) > Luma(open[i]) + 2) ++lighter;
        if (Luma(open[i]) > Luma(hidden[i]) + 20) {
            ++hiddenPixels;
            hiddenTop = std::min(hiddenTop, i / kWidth);
            hiddenBottom = std::max(hiddenBottom, i / kWidth);
        }
    }
    EXPECT_GT(burning, 100) << "the fire burns below and around the cauldron";
    EXPECT_GT(hiddenPixels, 100) << "flames behind the cauldron's front are hidden";
    EXPECT_EQ(lighter, 0);
    // The hidden flames lie where the cauldron stands, above the emitter's
    // burning heart, which stays visible.
    int burningBelowHidden = 0;
    for (int y = hiddenBottom + 1; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Luma(hidden[y * kWidth + x]) > Luma(kRoom) + 40) ++burningBelowHidden;
    EXPECT_GT(burningBelowHidden, 20) << "rows " << hiddenTop << " to " << hiddenBottom << " hidden";
}

}  // namespace
