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
    static constexpr const char* kBoilerMeshPath = "Scene02/boiler.x";

    const std::vector<TextureEntry>& Textures() const override;
    std::vector<const char*> Meshes() const override { return {kBoilerMeshPath}; }
    std::vector<SoundEntry> Sounds(SceneSounds& shared) override;
    void Start(CEventTimer& events) override;
    // A small room: a third of the flock, further back.
    std::unique_ptr<CBatFlock> MakeFlock(std::int32_t bats) const override;
    // The cauldron's mesh, and the fire burning under it.
    void TexturesLoaded(SceneLoading& loading) override;
    void OnEvent(CEventTimer& events, std::int32_t id) override;
    // The bubbling cauldron and the witch's muttering.
    void PlayLoops() override;
    const char* BackgroundKey() const override { return "03_bg"; }
    void Frame(SceneContext& c, BatBlock& bats) override;

    // Gives the fire its device and texture, the cauldron as collider, placed
    // exactly where the scene draws it, and one emitter burning below it.
    void SetUpFire(Device3D* device, Surface* fireTexture);

    CSoundBuffer boilerSound;
    CSoundBuffer witchSound;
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
