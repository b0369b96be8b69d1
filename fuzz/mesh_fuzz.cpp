// Loading arbitrary bytes as an X file must stay inside the input, end, and
// leave a tree whose every draw names only vertices its mesh has.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/MeshObject.h"

namespace {
// Checks each indexed draw and keeps the world transform; nothing else.
class CheckingDevice : public Device3D {
public:
    HRESULT AddViewport(Viewport*) override { return S_OK; }
    HRESULT SetCurrentViewport(Viewport*) override { return S_OK; }
    HRESULT BeginScene() override { return S_OK; }
    HRESULT EndScene() override { return S_OK; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, std::uint32_t) override { return S_OK; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, std::uint32_t* value) override {
        *value = 0;
        return S_OK;
    }
    HRESULT SetTextureStageState(std::uint32_t, D3DTEXTURESTAGESTATETYPE, std::uint32_t) override { return S_OK; }
    HRESULT GetTextureStageState(std::uint32_t, D3DTEXTURESTAGESTATETYPE, std::uint32_t* value) override {
        *value = 0;
        return S_OK;
    }
    HRESULT SetTexture(std::uint32_t, Surface*) override { return S_OK; }
    HRESULT GetTexture(std::uint32_t, Surface** texture) override {
        *texture = nullptr;
        return S_OK;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX& matrix) override {
        world = matrix;
        return S_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX* matrix) override {
        *matrix = world;
        return S_OK;
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, std::uint32_t, const void*, std::uint32_t, std::uint32_t) override {
        std::abort();  // meshes are always drawn indexed
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                                 std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                                 std::uint32_t) override {
        if (type != D3DPT_TRIANGLELIST || fvf != D3DFVF_VERTEX || indexCount % 3 != 0) std::abort();
        const auto* v = static_cast<const D3DVERTEX*>(vertices);
        float sink = 0;
        for (std::uint32_t i = 0; i < indexCount; ++i) {
            if (indices[i] >= vertexCount) std::abort();
            sink += v[indices[i]].x;  // the sanitizer sees any read past the array
        }
        touched += sink != 0;
        return S_OK;
    }
    HRESULT EnumTextureFormats(TextureFormatCallback, void*) override { return S_OK; }

    D3DMATRIX world{};
    int touched = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size heap copy, so that any read past the end is caught.
    std::vector<std::uint8_t> bytes(data, data + size);
    CMeshObject mesh;
    const HRESULT loaded = mesh.Load(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (FAILED(loaded) != (mesh.Root() == nullptr)) std::abort();

    D3DVERTEX* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint16_t* indices = nullptr;
    std::uint32_t indexCount = 0;
    if (SUCCEEDED(mesh.GetMeshGeometry("", &vertices, &vertexCount, &indices, &indexCount))) {
        for (std::uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) std::abort();
        if (vertexCount != 0) vertices[vertexCount - 1].x += 1;  // the arrays are writable
    } else if (vertices != nullptr || vertexCount != 0 || indices != nullptr || indexCount != 0) {
        std::abort();
    }
    CheckingDevice device;
    if (mesh.Render(&device) != S_OK) std::abort();
    return 0;
}
