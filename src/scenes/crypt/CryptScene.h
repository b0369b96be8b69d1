#pragma once
// The crypt: clouds, fireflies, a monster walking between the graves, two
// crypt windows that light up on their own long cycles, a glowing pumpkin,
// the bats and a phantom that comes with the thunder.
#include <cstdint>
#include <memory>

#include "scenes/SceneModule.h"
#include "scenes/shared/SparkSwarm.h"
#include "scenes/shared/Walker.h"

class CryptScene : public SceneModule {
public:
    // The fireflies' band.
    static std::unique_ptr<CSparkSwarm> MakeSparks(const CanvasMap& canvas);

    const std::vector<TextureEntry>& Textures() const override;
    std::vector<SoundEntry> Sounds(SceneSounds& shared) override;
    void Start(CEventTimer& events) override;
    void TexturesLoaded(SceneLoading& loading) override;
    void Reshaped(const CanvasMap& canvas) override { sparks = MakeSparks(canvas); }
    void OnEvent(CEventTimer& events, std::int32_t id) override;
    const char* BackgroundKey() const override { return "02_bg"; }
    void Frame(SceneContext& c, BatBlock& bats) override;

    // The two phantoms' voices, and the blood window's as it turns red.
    CSoundBuffer phantomSounds[2];
    CSoundBuffer bloodWindowSounds[2];
    std::unique_ptr<CSparkSwarm> sparks;
    WalkerPath walker;
    float apparitionX = 100, apparitionMirror = 1;
    std::int32_t apparitionChoice = 0;

private:
    void DrawGraves(SceneContext& c) const;
    void DrawWindows(SceneContext& c);
    void DrawPumpkin(SceneContext& c) const;
    void ChoosePhantom(const SceneContext& c);
    void DrawPhantom(SceneContext& c, double appear) const;
};
