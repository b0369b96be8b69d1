#include "scenes/shared/SparkSwarm.h"

#include "scenes/Random.h"
#include "scenes/SceneContext.h"
#include "scenes/shared/SceneLayers.h"
#include "scenes/shared/ScreenQuad.h"

CSparkSwarm::CSparkSwarm(int count, float halfSize, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom, float speedX, float speedY)
    : sparks(count > 0 ? static_cast<std::size_t>(count) : 0), left(left), top(top), right(right),
      bottom(bottom), speedX(speedX), speedY(speedY), halfSize(halfSize) {
    for (Spark& spark : sparks) Respawn(spark);
}

void CSparkSwarm::Respawn(Spark& spark) const {
    // An empty band (a display too small to hold it) would divide by zero;
    // such a spark sits on the band's edge.
    const auto within = [](std::int32_t from, std::int32_t to) {
        const std::int32_t span = to - from;
        // Drawn before the test, so an empty band uses up as many random numbers as a full one.
        const int r = Rand();
        return span > 0 ? from + r % span : from;
    };
    // Between 3000 and 9999 ms.
    spark.life = Rand() % 7000 + 3000;
    spark.x = static_cast<float>(within(left, right));
    spark.y = static_cast<float>(within(top, bottom));
    spark.vx = static_cast<float>((Rand() % 2000) * 0.001 - 1.0);
    spark.vy = static_cast<float>((Rand() % 2000) * 0.001 - 1.0);
}

void CSparkSwarm::Update(double elapsed) {
    for (Spark& spark : sparks) {
        // Testing before subtracting keeps the remaining life from going below zero.
        if (spark.life < elapsed) {
            Respawn(spark);
            continue;
        }
        // A vx of 1 at speedX 1 covers one pixel in 50 ms. Nothing holds a spark inside the band;
        // it may drift out until its life ends.
        spark.x = static_cast<float>(spark.x + spark.vx * speedX * elapsed * 0.02);
        spark.y = static_cast<float>(spark.y + spark.vy * speedY * elapsed * 0.02);
        spark.life -= elapsed;
    }
}

// Folds the difference into a triangle: 1000 gives 62, 2048 the peak of 128, and 3000 folds to
// 1095 and gives 68. The subtraction may wrap below zero without a jump, because 4096 divides the
// 32-bit range evenly.
std::uint32_t CSparkSwarm::Pulse(std::uint32_t tickCount, double life) {
    // Life runs down while the clock runs up, so the difference walks twice
    // as fast as either and every spark has its own phase.
    std::uint32_t b = (tickCount - static_cast<std::uint32_t>(static_cast<std::int64_t>(life))) % 4096u;
    if (b > 2048) b = 4095 - b;
    return b / 16;
}

void CSparkSwarm::Draw(Device3D& device, std::uint32_t tickCount) const {
    for (const Spark& spark : sparks) {
        const std::uint32_t g = Pulse(tickCount, spark.life);
        ScreenQuad quad = ScreenQuad::FromRect(spark.x - halfSize, spark.y - halfSize, spark.x + halfSize,
                                               spark.y + halfSize);
        quad.Color((g << 16) | (g << 8) | g);
        DrawScreenQuad(device, layers::kDiffuseTex1, quad);
    }
}

std::unique_ptr<CSparkSwarm> MakeSparkBand(int count, const CanvasMap& canvas, double top, double bottom) {
    // As many to a layout width however wide the picture.
    const auto shown = static_cast<int>(count * canvas.Across() + 0.5);
    return std::make_unique<CSparkSwarm>(shown, canvas.Size(3), 0, static_cast<std::int32_t>(canvas.Y(top)),
                                         canvas.Width(), static_cast<std::int32_t>(canvas.Y(bottom)), 1.0f, 0.2f);
}

void DrawSparkLayer(SceneContext& c, const CSparkSwarm* swarm, const char* textureKey) {
    Device3D& d = c.device;
    layers::Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    layers::StageOff(d, 1);
    // Black texels and a pulse of 0 add nothing to the picture. Only the factors are set here;
    // alpha blending itself must already be on.
    layers::Blend(d, D3DBLEND_ONE, D3DBLEND_ONE);
    d.SetTexture(0, c.Picture(textureKey));
    if (swarm) swarm->Draw(d, c.system.GetTickCount());
}
