#pragma once
// The graveyard: clouds behind the hill, fireflies, a band of ground fog, a
// monster walking past a grave, the bats, a monster shown by the lightning,
// bulbs swelling in the grass and the old tree in front of it all.
#include <cstdint>
#include <memory>

#include "scenes/SceneModule.h"
#include "scenes/shared/SparkSwarm.h"
#include "scenes/shared/Walker.h"

class GraveyardScene : public SceneModule {
public:
    // The fireflies' band.
    static std::unique_ptr<CSparkSwarm> MakeSparks(const CanvasMap& canvas);

    const std::vector<TextureEntry>& Textures() const override;
    std::vector<SoundEntry> Sounds(SceneSounds& shared) override;
    void TexturesLoaded(SceneLoading& loading) override;
    void Reshaped(const CanvasMap& canvas) override { sparks = MakeSparks(canvas); }
    const char* BackgroundKey() const override { return "01_bg"; }
    void Frame(SceneContext& c, BatBlock& bats) override;

    // Heard while the lightning shows the monster.
    CSoundBuffer apparitionSound;
    std::unique_ptr<CSparkSwarm> sparks;
    double fogScroll = 0;
    WalkerPath walker;
    std::int32_t apparitionX = 100, apparitionDirection = 1;
    float bulbX = 0, bulbY = 0;

private:
    void DrawClouds(SceneContext& c) const;
    void DrawFog(SceneContext& c) const;
    void DrawGrave(SceneContext& c) const;
    void ChooseApparition(const SceneContext& c);
    void DrawApparition(SceneContext& c, double appear) const;
    void DrawBulb(SceneContext& c, double grown) const;
    void DrawTree(SceneContext& c) const;
};
