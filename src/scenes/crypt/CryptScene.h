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
    static std::unique_ptr<CSparkSwarm> MakeSparks(std::int32_t width);

    const char* BackgroundKey() const override { return "02_bg"; }
    void Frame(SceneContext& c, BatBlock& bats) override;

    std::unique_ptr<CSparkSwarm> sparks;
    WalkerPath walker;
    float apparitionX = 100, apparitionMirror = 1;
    std::int32_t apparitionChoice = 0;

private:
    void DrawWalker(SceneContext& c, double walk) const;
    void DrawGraves(SceneContext& c) const;
    void DrawWindows(SceneContext& c) const;
    void DrawPumpkin(SceneContext& c) const;
    void ChoosePhantom(const SceneContext& c);
    void DrawPhantom(SceneContext& c, double appear) const;
};
