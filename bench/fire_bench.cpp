// The fire at the witch's house rate (1000 flames a second), burnt in first
// so the flame count is settled:
//   update: one 1/60 s step against a small lid (2 triangles) or a bowl of
//           512 triangles under the flames;
//   draw:   one frame of flames on a device that does nothing, so only the
//           fire's own work is measured.
// The flame count is reported as a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "scenes/witch/ParticleSystem.h"
#include "scenes/Random.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const glm::vec3 kEmitter(-2.2f, -1.5f, 10.0f);

class NullDevice : public Device3D {
public:
    HRESULT AddViewport(Viewport*) override { return S_OK; }
    HRESULT SetCurrentViewport(Viewport*) override { return S_OK; }
    HRESULT BeginScene() override { return S_OK; }
    HRESULT EndScene() override { return S_OK; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, std::uint32_t) override { return S_OK; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, std::uint32_t*) override { return S_OK; }
    HRESULT SetTextureStageState(std::uint32_t, D3DTEXTURESTAGESTATETYPE, std::uint32_t) override { return S_OK; }
    HRESULT GetTextureStageState(std::uint32_t, D3DTEXTURESTAGESTATETYPE, std::uint32_t*) override { return S_OK; }
    HRESULT SetTexture(std::uint32_t, Surface*) override { return S_OK; }
    HRESULT GetTexture(std::uint32_t, Surface**) override { return S_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX& m) override {
        benchmark::DoNotOptimize(m.m[3][0]);
        return S_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return S_OK; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, std::uint32_t, const void* vertices, std::uint32_t,
                          std::uint32_t) override {
        benchmark::DoNotOptimize(vertices);
        return S_OK;
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, std::uint32_t, const void*, std::uint32_t, const std::uint16_t*,
                                 std::uint32_t, std::uint32_t) override {
        return S_OK;
    }
    HRESULT EnumTextureFormats(TextureFormatCallback, void*) override { return S_OK; }
};

// A square grid of cells x cells quads, two triangles each, sagging in the
// middle like the bottom of a bowl, hung over the emitter.
void AddBowl(CParticleSystem& fire, int cells) {
    std::vector<glm::vec3> points;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            const float x = -1.0f + 2.0f * i / cells, z = -1.0f + 2.0f * j / cells;
            points.emplace_back(x, 0.3f * (x * x + z * z), z);
        }
    std::vector<std::uint16_t> indices;
    const auto at = [&](int i, int j) { return static_cast<std::uint16_t>(i * (cells + 1) + j); };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            for (std::uint16_t k : {at(i, j), at(i + 1, j), at(i + 1, j + 1)}) indices.push_back(k);
            for (std::uint16_t k : {at(i, j), at(i + 1, j + 1), at(i, j + 1)}) indices.push_back(k);
        }
    fire.BuildCollider(fire.AddCollider(), kIdentity, kEmitter + glm::vec3(0, 0.6f, 0), points.data(),
                       static_cast<std::uint32_t>(points.size()), indices.data(),
                       static_cast<std::uint32_t>(indices.size() / 3));
}

void Light(CParticleSystem& fire, int cells) {
    SeedRandom(1);
    AddBowl(fire, cells);
    fire.AddEmitter({kEmitter, 1000, 0, 0});
    fire.Update(2.0f);
}

void BM_FireUpdate(benchmark::State& state) {
    CParticleSystem fire;
    Light(fire, static_cast<int>(state.range(0)));
    for (auto _ : state) fire.Update(kStep);
    state.counters["flames"] = static_cast<double>(fire.particles.size());
    state.counters["triangles"] = static_cast<double>(fire.colliders.front().triangleCount);
}
BENCHMARK(BM_FireUpdate)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_FireDraw(benchmark::State& state) {
    NullDevice device;
    CParticleSystem fire;
    Light(fire, 1);
    fire.SetDevice(&device, nullptr);
    for (auto _ : state) fire.Draw();
    state.counters["flames"] = static_cast<double>(fire.particles.size());
}
BENCHMARK(BM_FireDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
