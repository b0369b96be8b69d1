#include "platform/fake/FakeDisplay.h"

#include <stdexcept>

namespace {

class FakeObject {
public:
    FakeObject(FakeDisplayState& state, std::string role) : state(state), role(std::move(role)) {}
    virtual ~FakeObject() { state.log.Record("Release " + role); }

protected:
    HRESULT Call(const std::string& operation, const std::string& detail = "") {
        state.log.Record(detail.empty() ? operation : operation + " " + detail);
        if (state.log.Throws(operation)) throw std::runtime_error(operation + " threw");
        return state.ResultFor(operation, role);
    }

    FakeDisplayState& state;
    std::string role;
};

class FakeSurface : public Surface, FakeObject {
public:
    FakeSurface(FakeDisplayState& state, std::string role, const SurfaceDesc& desc)
        : FakeObject(state, std::move(role)), desc(desc) {}

    HRESULT IsLost() override {
        state.log.Record("IsLost " + role);
        return state.lostSurfaces.count(role) != 0 ? DDERR_SURFACELOST : S_OK;
    }
    HRESULT Restore() override {
        HRESULT hr = Call("Restore", role);
        if (SUCCEEDED(hr)) state.lostSurfaces.erase(role);
        return hr;
    }
    HRESULT GetAttachedSurface(std::uint32_t caps, std::unique_ptr<Surface>* attached) override {
        HRESULT hr = Call("GetAttachedSurface", std::to_string(caps));
        if (FAILED(hr)) return hr;
        attached->reset(new FakeSurface(state, "backbuffer", desc));
        return S_OK;
    }
    HRESULT AddAttachedSurface(Surface*) override { return Call("AddAttachedSurface"); }
    HRESULT Flip(std::uint32_t flags) override { return Call("Flip", std::to_string(flags)); }
    HRESULT GetSurfaceDesc(SurfaceDesc* out) override {
        *out = desc;
        return S_OK;
    }

private:
    SurfaceDesc desc;
};

class FakeViewport : public Viewport, FakeObject {
public:
    explicit FakeViewport(FakeDisplayState& state) : FakeObject(state, "viewport") {}
    HRESULT SetViewport2(const ViewportDesc& desc) override {
        state.lastViewport = desc;
        return Call("SetViewport2", std::to_string(desc.width) + " " + std::to_string(desc.height));
    }
};

class FakeDevice3D : public Device3D, FakeObject {
public:
    explicit FakeDevice3D(FakeDisplayState& state) : FakeObject(state, "device") {}
    HRESULT AddViewport(Viewport*) override { return Call("AddViewport"); }
    HRESULT SetCurrentViewport(Viewport*) override { return Call("SetCurrentViewport"); }
};

class FakeDirect3D : public Direct3D, FakeObject {
public:
    explicit FakeDirect3D(FakeDisplayState& state) : FakeObject(state, "direct3d") {}
    HRESULT EnumZBufferFormats(ZBufferFormatCallback callback, void* context) override {
        HRESULT hr = Call("EnumZBufferFormats");
        if (FAILED(hr)) return hr;
        for (const PixelFormat& format : state.zBufferFormats)
            if (!callback(format, context)) break;
        return S_OK;
    }
    HRESULT CreateDevice(Surface*, std::unique_ptr<Device3D>* device) override {
        HRESULT hr = Call("CreateDevice");
        if (SUCCEEDED(hr)) device->reset(new FakeDevice3D(state));
        return hr;
    }
    HRESULT CreateViewport(std::unique_ptr<Viewport>* viewport) override {
        HRESULT hr = Call("CreateViewport");
        if (SUCCEEDED(hr)) viewport->reset(new FakeViewport(state));
        return hr;
    }
};

std::string RoleOf(const SurfaceDesc& desc) {
    if (desc.caps & DDSCAPS_PRIMARYSURFACE) return "primary";
    if (desc.caps & DDSCAPS_ZBUFFER) return "zbuffer";
    if (desc.caps & DDSCAPS_TEXTURE) return "texture";
    return "plain";
}

class FakeDisplay4 : public Display4, FakeObject {
public:
    explicit FakeDisplay4(FakeDisplayState& state) : FakeObject(state, "display4") {}
    HRESULT CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* surface) override {
        std::string role = RoleOf(desc);
        state.log.Record("CreateSurface " + role);
        HRESULT hr = state.ResultFor("CreateSurface", role);
        if (FAILED(hr)) return hr;
        if (role == "zbuffer") state.lastZBufferDesc = desc;
        surface->reset(new FakeSurface(state, role, desc));
        return S_OK;
    }
    HRESULT QueryDirect3D(std::unique_ptr<Direct3D>* direct3D) override {
        HRESULT hr = Call("QueryDirect3D");
        if (SUCCEEDED(hr)) direct3D->reset(new FakeDirect3D(state));
        return hr;
    }
};

class FakeDisplay : public Display, FakeObject {
public:
    explicit FakeDisplay(FakeDisplayState& state) : FakeObject(state, "display") {}
    HRESULT QueryDisplay4(std::unique_ptr<Display4>* display4) override {
        HRESULT hr = Call("QueryDisplay4");
        if (SUCCEEDED(hr)) display4->reset(new FakeDisplay4(state));
        return hr;
    }
    HRESULT SetCooperativeLevel(WindowHandle, std::uint32_t flags) override {
        return Call("SetCooperativeLevel", std::to_string(flags));
    }
    HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel) override {
        return Call("SetDisplayMode",
                    std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(bitsPerPixel));
    }
    HRESULT RestoreDisplayMode() override { return Call("RestoreDisplayMode"); }
};

}  // namespace

HRESULT FakeDisplayState::ResultFor(const std::string& operation, const std::string& qualifier) const {
    if (!qualifier.empty()) {
        HRESULT specific = log.ResultFor(operation + " " + qualifier);
        if (FAILED(specific)) return specific;
    }
    return log.ResultFor(operation);
}

FakeDisplaySystem::FakeDisplaySystem(CallLog& log) : state(log) { state.zBufferFormats = TypicalZBufferFormats(); }

HRESULT FakeDisplaySystem::CreateDisplay(std::unique_ptr<Display>* display) {
    state.log.Record("CreateDisplay");
    HRESULT hr = state.ResultFor("CreateDisplay");
    if (SUCCEEDED(hr)) display->reset(new FakeDisplay(state));
    return hr;
}

PixelFormat FakeDisplaySystem::DepthFormat(std::uint32_t depthBits, std::uint32_t stencilBits) {
    PixelFormat format;
    format.size = sizeof(PixelFormat);
    format.flags = DDPF_ZBUFFER | (stencilBits != 0 ? DDPF_STENCILBUFFER : 0);
    format.bitCount = depthBits;
    format.redMask = stencilBits;
    format.greenMask = depthBits >= 32 ? 0xFFFFFFFFu : ((1u << (depthBits - stencilBits)) - 1u);
    format.blueMask = stencilBits != 0 ? (((1u << stencilBits) - 1u) << (depthBits - stencilBits)) : 0;
    return format;
}

std::vector<PixelFormat> FakeDisplaySystem::TypicalZBufferFormats() {
    return {DepthFormat(16, 0), DepthFormat(24, 0), DepthFormat(32, 8), DepthFormat(32, 0)};
}
