#pragma once
// Fireflies: small glowing squares that drift through a band of the screen,
// each pulsing on its own phase, and start again somewhere else when their
// life runs out. Screen pixels throughout; nothing scales with the display.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Display.h"

class CSparkSwarm {
public:
    struct Spark {
        float x = 0, y = 0;
        double life = 0;  // milliseconds left
        float vx = 0, vy = 0;
    };

    // Respawns every spark in index order: five draws each.
    CSparkSwarm(int count, float halfSize, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom, float speedX, float speedY);

    // Elapsed milliseconds. A spark whose life is shorter than the frame is
    // born again instead of moving.
    void Update(double elapsed);
    // One quad per spark, grey by its pulse at the given millisecond tick;
    // the caller sets texture and blending.
    void Draw(Device3D& device, std::uint32_t tickCount) const;

    // Grey level 0 to 128 of a spark at a tick: a 4096 ms triangle wave.
    static std::uint32_t Pulse(std::uint32_t tickCount, double life);

    std::vector<Spark> sparks;
    std::int32_t left, top, right, bottom;
    float speedX, speedY;
    float halfSize;

private:
    void Respawn(Spark& spark) const;
};

class CanvasMap;
struct SceneContext;

// A swarm across the whole picture between two layout heights, its sparks
// sized like the rest of the layout: count of them to each layout width.
std::unique_ptr<CSparkSwarm> MakeSparkBand(int count, const CanvasMap& canvas, double top, double bottom);

// The fireflies' layer of the graveyard and the crypt: texture times vertex
// colour, added to the picture. A missing swarm leaves only the set-up.
void DrawSparkLayer(SceneContext& c, const CSparkSwarm* swarm, const char* textureKey);
