// Checklist of the GL 3-D device:
// - fresh-device defaults on creation (depth test and writes on, LESSEQUAL,
//   no blending, ONE/ZERO, CCW culling, stage 0 = texture x diffuse and
//   texture alpha, stages 1+ off, wrap, point filtering, coordinate set = stage);
// - every render and stage state is kept and read back as set; the ones the
//   renderer draws with are listed in GlRenderer.cpp, others are only kept;
// - textures per stage are borrowed surfaces; only texture surfaces of this
//   backend can be set (anything else: E_INVALIDARG);
// - WORLD, VIEW and PROJECTION transforms; no lighting (vertices without a
//   colour are white, normals are ignored);
// - draws outside BeginScene/EndScene are drawn all the same;
// - the viewport's geometry is kept, but drawing always covers the whole
//   back buffer; Clear2 clears depth and/or colour in its rectangles.
#include <utility>

#include "platform/DisplayFormats.h"
#include "platform/sdl/GlDisplay.h"
#include "platform/sdl/GlObjects.h"
#include "platform/sdl/GlRenderer.h"

namespace {

class GlViewport : public Viewport {
public:
    explicit GlViewport(std::shared_ptr<GlRenderer> renderer) : renderer(std::move(renderer)) {}
    HRESULT SetViewport2(const ViewportDesc& desc) override {
        geometry = desc;
        return S_OK;
    }
    HRESULT Clear2(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                   std::uint32_t) override {
        if (!renderer->HasBackBuffer()) return DDERR_SURFACELOST;
        renderer->Clear(rects, rectCount, flags, color, z);
        return S_OK;
    }

private:
    std::shared_ptr<GlRenderer> renderer;
    ViewportDesc geometry;
};

class GlDevice3D : public Device3D {
public:
    explicit GlDevice3D(std::shared_ptr<GlRenderer> renderer) : renderer(std::move(renderer)) {
        this->renderer->ResetDevice();
    }
    ~GlDevice3D() override { renderer->Flush(); }

    HRESULT AddViewport(Viewport* viewport) override { return viewport != nullptr ? S_OK : E_INVALIDARG; }
    HRESULT SetCurrentViewport(Viewport* viewport) override { return viewport != nullptr ? S_OK : E_INVALIDARG; }

    HRESULT BeginScene() override {
        if (renderer->device.inScene) return E_FAIL;
        renderer->device.inScene = true;
        return S_OK;
    }
    HRESULT EndScene() override {
        if (!renderer->device.inScene) return E_FAIL;
        renderer->device.inScene = false;
        renderer->Flush();
        return S_OK;
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) override {
        if (state >= renderer->device.renderStates.size()) return E_INVALIDARG;
        renderer->device.renderStates[state] = value;
        return S_OK;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) override {
        if (state >= renderer->device.renderStates.size() || value == nullptr) return E_INVALIDARG;
        *value = renderer->device.renderStates[state];
        return S_OK;
    }
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) override {
        if (stage >= kTextureStages || type > kLastTextureStageState) return E_INVALIDARG;
        auto& states = renderer->device.stageStates[stage];
        states[type] = value;
        // The combined address state sets both directions.
        if (type == D3DTSS_ADDRESS) states[D3DTSS_ADDRESSU] = states[D3DTSS_ADDRESSV] = value;
        return S_OK;
    }
    HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) override {
        if (stage >= kTextureStages || type > kLastTextureStageState || value == nullptr) return E_INVALIDARG;
        *value = renderer->device.stageStates[stage][type];
        return S_OK;
    }
    HRESULT SetTexture(std::uint32_t stage, Surface* texture) override {
        if (stage >= kTextureStages) return E_INVALIDARG;
        const GLuint id = texture != nullptr ? GlTextureOf(texture) : 0;
        if (texture != nullptr && id == 0) return E_INVALIDARG;
        renderer->device.textures[stage] = texture;
        renderer->device.textureIds[stage] = id;
        return S_OK;
    }
    HRESULT GetTexture(std::uint32_t stage, Surface** texture) override {
        if (stage >= kTextureStages || texture == nullptr) return E_INVALIDARG;
        *texture = renderer->device.textures[stage];
        return S_OK;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) override {
        if (type < D3DTRANSFORMSTATE_WORLD || type > D3DTRANSFORMSTATE_PROJECTION) return E_INVALIDARG;
        renderer->device.transforms[type] = matrix;
        renderer->MarkTransformChanged();
        return S_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override {
        if (type < D3DTRANSFORMSTATE_WORLD || type > D3DTRANSFORMSTATE_PROJECTION || matrix == nullptr)
            return E_INVALIDARG;
        *matrix = renderer->device.transforms[type];
        return S_OK;
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices, std::uint32_t count,
                          std::uint32_t) override {
        return renderer->Draw(type, fvf, vertices, count, nullptr, 0);
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                                 std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                                 std::uint32_t) override {
        if (indices == nullptr) return E_INVALIDARG;
        return renderer->Draw(type, fvf, vertices, vertexCount, indices, indexCount);
    }
    HRESULT EnumTextureFormats(TextureFormatCallback callback, void* context) override {
        for (PixelFormat format : TypicalTextureFormats())
            if (callback(&format, context) != D3DENUMRET_OK) break;
        return S_OK;
    }

    std::shared_ptr<GlRenderer> renderer;
};

}  // namespace

std::unique_ptr<Device3D> NewGlDevice3D(std::shared_ptr<GlRenderer> renderer) {
    return std::make_unique<GlDevice3D>(std::move(renderer));
}

std::unique_ptr<Viewport> NewGlViewport(std::shared_ptr<GlRenderer> renderer) {
    return std::make_unique<GlViewport>(std::move(renderer));
}

GlRenderer* GlRendererOf(Device3D* device) {
    auto* gl = dynamic_cast<GlDevice3D*>(device);
    return gl != nullptr ? gl->renderer.get() : nullptr;
}
