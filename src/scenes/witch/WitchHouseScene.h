#pragma once
// The witch's house: a fire under a cauldron that is never seen, a swaying
// witch's head, eyes glowing in dark corners, a swinging cage, rising steam,
// light moving inside the pumpkins, the bats, a pumpkin that flashes with the
// thunder and the flickering light of the room.
#include <cstdint>
#include <memory>

#include "graphics/MeshObject.h"
#include "scenes/SceneModule.h"
#include "scenes/witch/ParticleSystem.h"

class WitchHouseScene : public SceneModule {
public:
    const char* BackgroundKey() const override { return "03_bg"; }
    void Frame(SceneContext& c, BatBlock& bats) override;

    // Gives the fire its device and texture, the cauldron as collider, placed
    // exactly where the scene draws it, and one emitter burning below it.
    void SetUpFire(Device3D* device, Surface* fireTexture);

    std::unique_ptr<CMeshObject> boilerMesh;
    CParticleSystem particles;
    ParticleCollider* houseSystem = nullptr;
    ParticleEmitter houseEmitter;

    // Row of the eye-pair table; the first frame falls outside the glow and
    // chooses it.
    std::int32_t eyePair = 0;
    float steamScroll = 0, pumpkinLightScroll = 0;
    std::int32_t flashChoice = 0;

private:
    void DrawCauldron(SceneContext& c) const;
    void DrawHead(SceneContext& c) const;
    void DrawEyes(SceneContext& c, double cycle) const;
    void DrawCageAndFireplace(SceneContext& c) const;
    void DrawSteam(SceneContext& c) const;
    void DrawPumpkinLights(SceneContext& c) const;
    void DrawPumpkinFlash(SceneContext& c, double flash) const;
    void DrawRoomLight(SceneContext& c) const;
};
