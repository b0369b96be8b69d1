#include "platform/fake/FakeDisplay.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/DisplayFormats.h"
#include "platform/fake/StateNames.h"

namespace {

// Common base of the fakes. It holds a reference to the shared state, so the state must outlive
// every object made from it; even the destructor writes to the log. The role names the object in
// log lines and selects failures meant for that kind of object alone.
class FakeObject {
public:
    FakeObject(FakeDisplayState& state, std::string role) : state(state), role(std::move(role)) {}
    virtual ~FakeObject() { state.log.Record("Release " + role); }

protected:
    // Records before it throws or fails, so the log also shows calls that did not succeed.
    // Throwing is looked up by the bare operation name, while a failure can also be tied to the
    // role: a code set for "Lock texture" fails texture locks and leaves plain surfaces working.
    HRESULT Call(const std::string& operation, const std::string& detail = "") {
        state.log.Record(detail.empty() ? operation : operation + " " + detail);
        if (state.log.Throws(operation)) throw std::runtime_error(operation + " threw");
        return state.ResultFor(operation, role);
    }

    FakeDisplayState& state;
    std::string role;
};

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string RectText(const Rect& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// Only plain and texture surfaces get pixel memory. The others have a description and a log role,
// and an empty pixel vector is what marks them in Lock, GetSurfaceDesc and Pixels.
class FakeSurface : public Surface, FakeObject {
public:
    FakeSurface(FakeDisplayState& state, std::string role, const SurfaceDesc& desc)
        : FakeObject(state, std::move(role)), desc(desc) {
        // Reads the member through this, because the parameter of the same name has already been
        // moved from.
        if (this->role == "plain" || this->role == "texture") {
            // Rounds bits up to whole bytes, so 15 and 16 bits both take 2, and a format without a
            // bit count takes 4. A texture 256 pixels wide at 16 bits gets a pitch of 512, with no
            // padding between rows.
            const std::uint32_t bytes = desc.pixelFormat.bitCount == 0 ? 4 : (desc.pixelFormat.bitCount + 7) / 8;
            pitch = static_cast<std::int32_t>(desc.width * bytes);
            pixels.assign(static_cast<std::size_t>(desc.width) * desc.height * bytes, 0);
        }
    }
    ~FakeSurface() override {
        // The device keeps bound textures as plain pointers, so a dying surface must remove itself
        // from every stage or GetTexture would hand out a dangling pointer.
        for (Surface*& bound : state.textures)
            if (bound == this) bound = nullptr;
    }

    HRESULT IsLost() override {
        state.log.Record("IsLost " + role);
        // Loss is kept by role, not by object: every surface with the same role is lost together
        // and recovered by one successful Restore. The answer comes from this set alone, not from
        // the failures chosen in the log.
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
        // The back buffer starts from a copy of this surface's description, and the caller owns
        // the new object. Its role gives it no pixel memory.
        attached->reset(new FakeSurface(state, "backbuffer", desc));
        return S_OK;
    }
    HRESULT AddAttachedSurface(Surface*) override { return Call("AddAttachedSurface"); }
    HRESULT Flip(std::uint32_t flags) override { return Call("Flip", std::to_string(flags)); }
    HRESULT GetSurfaceDesc(SurfaceDesc* out) override {
        *out = desc;
        // Screen surfaces report the mode as it is now, so a SetDisplayMode made after their
        // creation shows up here too. Pitch is reported only for surfaces that have memory.
        if (role == "primary" || role == "backbuffer") {
            out->flags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
            out->width = state.modeWidth;
            out->height = state.modeHeight;
            out->pixelFormat = BackBufferPixelFormat(state.modeBits);
        } else if (!pixels.empty()) {
            out->flags |= DDSD_PITCH;
            out->pitch = pitch;
        }
        return S_OK;
    }
    HRESULT Lock(const Rect* rect, SurfaceDesc* out, std::uint32_t flags) override {
        // A failure chosen by the test wins over the fake's own checks. After it come E_NOTIMPL
        // for a surface without memory and DDERR_SURFACEBUSY for a second lock, since one lock at
        // a time is allowed, whatever the rectangle.
        HRESULT hr = Call("Lock", role + " " + Hex(flags));
        if (FAILED(hr)) return hr;
        if (pixels.empty()) return E_NOTIMPL;
        if (locked) return DDERR_SURFACEBUSY;
        std::size_t offset = 0;
        if (rect != nullptr) {
            // The rectangle must lie inside the surface and must not be empty. Right and bottom
            // are exclusive, so they may equal the width and height.
            if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<std::int32_t>(desc.width) ||
                rect->bottom > static_cast<std::int32_t>(desc.height) || rect->left >= rect->right ||
                rect->top >= rect->bottom)
                return DDERR_INVALIDRECT;
            // Pitch divided by width gives the bytes per pixel. With pitch 512 and width 256, a
            // rectangle at left 10, top 2 starts at 2 * 512 + 10 * 2 = 1044. The width cannot be 0
            // here, because the pixel vector is not empty.
            offset = static_cast<std::size_t>(rect->top) * static_cast<std::size_t>(pitch) +
                     static_cast<std::size_t>(rect->left) * (static_cast<std::size_t>(pitch) / desc.width);
        }
        GetSurfaceDesc(out);
        out->surface = pixels.data() + offset;
        locked = true;
        return S_OK;
    }
    HRESULT Unlock(const Rect*) override {
        HRESULT hr = Call("Unlock", role);
        // A failed unlock leaves the surface locked, so the next Lock answers DDERR_SURFACEBUSY.
        if (FAILED(hr)) return hr;
        if (!locked) return DDERR_NOTLOCKED;
        locked = false;
        return S_OK;
    }
    // Moves no pixels; it only logs the roles, both rectangles and the flags. A null rectangle is
    // written out as the whole surface, so at 800 by 600 a fill of the back buffer without a
    // source logs "backbuffer none 0 0 800 600 0 0 0 0" and then the flags.
    HRESULT Blt(const Rect* destRect, Surface* source, const Rect* sourceRect, std::uint32_t flags) override {
        auto* from = dynamic_cast<FakeSurface*>(source);
        SurfaceDesc target;
        GetSurfaceDesc(&target);
        Rect dest = destRect != nullptr ? *destRect
                                        : Rect{0, 0, static_cast<std::int32_t>(target.width),
                                               static_cast<std::int32_t>(target.height)};
        Rect src;
        if (sourceRect != nullptr) {
            src = *sourceRect;
        } else if (from != nullptr) {
            SurfaceDesc sourceDesc;
            from->GetSurfaceDesc(&sourceDesc);
            src = Rect{0, 0, static_cast<std::int32_t>(sourceDesc.width), static_cast<std::int32_t>(sourceDesc.height)};
        }
        return Call("Blt", role + " " + (from != nullptr ? from->role : std::string("none")) + " " +
                               RectText(dest) + " " + RectText(src) + " " + Hex(flags));
    }

    const std::vector<std::uint8_t>* Pixels() const { return pixels.empty() ? nullptr : &pixels; }

private:
    SurfaceDesc desc;
    std::vector<std::uint8_t> pixels;
    std::int32_t pitch = 0;
    bool locked = false;
};

class FakeViewport : public Viewport, FakeObject {
public:
    explicit FakeViewport(FakeDisplayState& state) : FakeObject(state, "viewport") {}
    HRESULT SetViewport2(const ViewportDesc& desc) override {
        // Stored before the call is judged, so the last viewport is kept even when the test makes
        // this operation fail.
        state.lastViewport = desc;
        return Call("SetViewport2", std::to_string(desc.width) + " " + std::to_string(desc.height));
    }
    HRESULT Clear2(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                   std::uint32_t) override {
        std::string detail = std::to_string(rectCount);
        // With a null array the count is still logged, but no rectangles follow it.
        for (std::uint32_t i = 0; i < rectCount && rects != nullptr; ++i) detail += " " + RectText(rects[i]);
        char depth[32];
        std::snprintf(depth, sizeof depth, "%g", z);
        return Call("Clear2", detail + " " + Hex(flags) + " " + Hex(color) + " " + depth);
    }
};

std::string RoleOfSurface(Surface* surface);

class FakeDevice3D : public Device3D, FakeObject {
public:
    explicit FakeDevice3D(FakeDisplayState& state) : FakeObject(state, "device") {
        // A new device puts the shared state back to its defaults: render states, stage states,
        // textures, transforms and the scene flag. Nothing set through an earlier device carries
        // over, while the draws already collected stay.
        state.renderStates.clear();
        for (D3DRENDERSTATETYPE s : {D3DRENDERSTATE_ZENABLE, D3DRENDERSTATE_ZWRITEENABLE, D3DRENDERSTATE_SRCBLEND,
                                     D3DRENDERSTATE_DESTBLEND, D3DRENDERSTATE_CULLMODE, D3DRENDERSTATE_ZFUNC,
                                     D3DRENDERSTATE_ALPHABLENDENABLE, D3DRENDERSTATE_TEXTUREFACTOR})
            state.renderStates[s] = DefaultRenderState(s);
        state.stageStates.clear();
        for (std::uint32_t stage = 0; stage < kTextureStages; ++stage)
            for (std::uint32_t type = 1; type <= kLastTextureStageState; ++type)
                state.stageStates[{stage, type}] = DefaultTextureStageState(stage, type);
        state.textures.fill(nullptr);
        state.transforms.fill(IdentityMatrix());
        state.inScene = false;
    }
    HRESULT AddViewport(Viewport*) override { return Call("AddViewport"); }
    HRESULT SetCurrentViewport(Viewport*) override { return Call("SetCurrentViewport"); }

    HRESULT BeginScene() override {
        HRESULT hr = Call("BeginScene");
        // Changes only on success; each stored draw copies this flag, which shows whether it was
        // made between BeginScene and EndScene.
        if (SUCCEEDED(hr)) state.inScene = true;
        return hr;
    }
    HRESULT EndScene() override {
        HRESULT hr = Call("EndScene");
        if (SUCCEEDED(hr)) state.inScene = false;
        return hr;
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE type, std::uint32_t value) override {
        HRESULT hr = Call("SetRenderState", RenderStateName(type) + " " + std::to_string(value));
        if (SUCCEEDED(hr)) state.renderStates[type] = value;
        return hr;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE type, std::uint32_t* value) override {
        // Reads are not logged and cannot be made to fail; a state that was never set reads as 0.
        auto found = state.renderStates.find(type);
        *value = found == state.renderStates.end() ? 0 : found->second;
        return S_OK;
    }
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) override {
        HRESULT hr = Call("SetTextureStageState",
                          std::to_string(stage) + " " + StageStateName(type) + " " + std::to_string(value));
        if (FAILED(hr)) return hr;
        // Checked after Call, so an attempt with a stage out of range still appears in the log but
        // changes nothing.
        if (stage >= kTextureStages) return E_INVALIDARG;
        state.stageStates[{stage, type}] = value;
        return S_OK;
    }
    HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) override {
        auto found = state.stageStates.find({stage, type});
        *value = found == state.stageStates.end() ? 0 : found->second;
        return stage < kTextureStages ? S_OK : E_INVALIDARG;
    }
    HRESULT SetTexture(std::uint32_t stage, Surface* texture) override {
        HRESULT hr = Call("SetTexture", std::to_string(stage) + " " + RoleOfSurface(texture));
        if (FAILED(hr)) return hr;
        if (stage >= kTextureStages) return E_INVALIDARG;
        // Keeps the pointer without owning it; the surface's destructor clears the slot.
        state.textures[stage] = texture;
        return S_OK;
    }
    HRESULT GetTexture(std::uint32_t stage, Surface** texture) override {
        if (stage >= kTextureStages) return E_INVALIDARG;
        *texture = state.textures[stage];
        return S_OK;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) override {
        HRESULT hr = Call("SetTransform", std::to_string(type));
        if (FAILED(hr)) return hr;
        // The type is used as an index into the transforms, so anything outside world to
        // projection is refused before the access.
        if (type < D3DTRANSFORMSTATE_WORLD || type > D3DTRANSFORMSTATE_PROJECTION) return E_INVALIDARG;
        state.transforms[type] = matrix;
        return S_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override {
        if (type < D3DTRANSFORMSTATE_WORLD || type > D3DTRANSFORMSTATE_PROJECTION) return E_INVALIDARG;
        *matrix = state.transforms[type];
        return S_OK;
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices, std::uint32_t count,
                          std::uint32_t flags) override {
        HRESULT hr = Call("DrawPrimitive", std::to_string(type) + " " + Hex(fvf) + " " + std::to_string(count) +
                                               " " + std::to_string(flags));
        if (FAILED(hr)) return hr;
        // Only accepted draws are kept; a refused one leaves just its log line.
        Keep(type, fvf, vertices, count, nullptr, 0);
        return S_OK;
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                                 std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                                 std::uint32_t flags) override {
        HRESULT hr = Call("DrawIndexedPrimitive", std::to_string(type) + " " + Hex(fvf) + " " +
                                                      std::to_string(vertexCount) + " " + std::to_string(indexCount) +
                                                      " " + std::to_string(flags));
        if (FAILED(hr)) return hr;
        Keep(type, fvf, vertices, vertexCount, indices, indexCount);
        return S_OK;
    }
    HRESULT EnumTextureFormats(TextureFormatCallback callback, void* context) override {
        HRESULT hr = Call("EnumTextureFormats");
        if (FAILED(hr)) return hr;
        // Iterates by copy because the callback gets a pointer it may write through; the list in
        // the state stays as the test set it.
        for (PixelFormat format : state.textureFormats)
            if (callback(&format, context) != D3DENUMRET_OK) break;
        return S_OK;
    }

private:
    // Copies everything it needs out of the caller's vertex and index arrays, which may be reused
    // after the draw returns. Vertices are stored in array order and the indices beside them, not
    // applied.
    void Keep(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices, std::uint32_t count,
              const std::uint16_t* indices, std::uint32_t indexCount) {
        FakeDraw draw;
        draw.primitive = type;
        draw.fvf = fvf;
        draw.vertexCount = count;
        if (indices != nullptr) draw.indices.assign(indices, indices + indexCount);
        const std::uint32_t stride = VertexStride(fvf);
        const auto* bytes = static_cast<const std::uint8_t*>(vertices);
        // A zero stride or null vertices skips decoding, yet the draw is still stored with its
        // vertex count.
        for (std::uint32_t i = 0; stride != 0 && bytes != nullptr && i < count; ++i) {
            const std::uint8_t* v = bytes + static_cast<std::size_t>(i) * stride;
            // Untransformed vertices fill x, y and z and keep w at 1; with XYZRHW all 16 bytes are
            // copied, so the fourth float is the vertex's own rhw.
            std::array<float, 4> position{0, 0, 0, 1};
            std::memcpy(position.data(), v, (fvf & D3DFVF_XYZRHW) ? 16 : 12);
            draw.positions.push_back(position);
            // Walks the vertex in its fixed field order: position, normal, diffuse, specular,
            // texture coordinates. With XYZ, normal and diffuse, the color is read at 24 and the
            // coordinates start at 28.
            std::size_t offset = (fvf & D3DFVF_XYZRHW) ? 16 : 12;
            if (fvf & D3DFVF_NORMAL) offset += 12;
            if (fvf & D3DFVF_DIFFUSE) {
                std::uint32_t color;
                std::memcpy(&color, v + offset, 4);
                draw.colors.push_back(color);
                offset += 4;
            }
            // Skipped but not stored; without this step the texture coordinates would be read 4
            // bytes too early.
            if (fvf & D3DFVF_SPECULAR) offset += 4;
            std::array<float, 4> uv{};
            const std::uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
            // Each set is taken as two floats, 8 bytes, and at most two sets are kept. One set
            // fills the first two values and leaves the others 0.
            std::memcpy(uv.data(), v + offset, 8 * (sets < 2 ? sets : 2));
            draw.texCoords.push_back(uv);
        }
        // Copies, so later state changes do not alter a draw already stored. Stage states and
        // textures are kept for stages 0 and 1 only.
        draw.renderStates = state.renderStates;
        for (const auto& entry : state.stageStates)
            if (entry.first.first < 2) draw.stageStates.insert(entry);
        draw.textures = {state.textures[0], state.textures[1]};
        draw.world = state.transforms[D3DTRANSFORMSTATE_WORLD];
        draw.inScene = state.inScene;
        state.draws.push_back(std::move(draw));
    }
};

class FakeDirect3D : public Direct3D, FakeObject {
public:
    explicit FakeDirect3D(FakeDisplayState& state) : FakeObject(state, "direct3d") {}
    HRESULT EnumZBufferFormats(ZBufferFormatCallback callback, void* context) override {
        HRESULT hr = Call("EnumZBufferFormats");
        if (FAILED(hr)) return hr;
        // Here a false return ends the enumeration, whereas the texture callback is compared with
        // D3DENUMRET_OK.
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

// Works out the role from the caps the surface reports, so it needs nothing beyond the Surface
// interface. A primary surface or a depth buffer comes out as "surface".
std::string RoleOfSurface(Surface* surface) {
    if (surface == nullptr) return "none";
    SurfaceDesc desc;
    surface->GetSurfaceDesc(&desc);
    if (desc.caps & DDSCAPS_TEXTURE) return "texture";
    if (desc.caps & DDSCAPS_OFFSCREENPLAIN) return "plain";
    return "surface";
}

// The first matching flag decides. A description with none of the three becomes "plain" and so
// gets pixel memory.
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
        // Logs and looks up the result under the new surface's role instead of going through Call,
        // which would use this object's own role. A test can thus fail "CreateSurface zbuffer"
        // while textures are still created.
        state.log.Record("CreateSurface " + role);
        HRESULT hr = state.ResultFor("CreateSurface", role);
        if (FAILED(hr)) return hr;
        // Remembered only when creation succeeds.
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
        HRESULT hr = Call("SetDisplayMode",
                          std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(bitsPerPixel));
        if (SUCCEEDED(hr) && state.widestMode != 0 && width > state.widestMode) hr = DDERR_INVALIDMODE;
        if (SUCCEEDED(hr)) {
            state.modeWidth = width;
            state.modeHeight = height;
            state.modeBits = bitsPerPixel;
        }
        return hr;
    }
    HRESULT RestoreDisplayMode() override { return Call("RestoreDisplayMode"); }
    HRESULT SetFrameRateCap(std::uint32_t framesPerSecond) override {
        return Call("SetFrameRateCap", std::to_string(framesPerSecond));
    }
};

}  // namespace

// Looks for the narrower key first, then the operation alone. With DDERR_OUTOFVIDEOMEMORY set for
// "CreateSurface zbuffer", a texture finds nothing under its own key and falls through to
// "CreateSurface", which is S_OK unless chosen otherwise. A success code under the narrow key does
// not shield the object from a general failure.
HRESULT FakeDisplayState::ResultFor(const std::string& operation, const std::string& qualifier) const {
    if (!qualifier.empty()) {
        HRESULT specific = log.ResultFor(operation + " " + qualifier);
        if (FAILED(specific)) return specific;
    }
    return log.ResultFor(operation);
}

FakeDisplaySystem::FakeDisplaySystem(CallLog& log) : state(log) {
    state.zBufferFormats = TypicalZBufferFormats();
    state.textureFormats = TypicalTextureFormats();
}

// Gives null for a null surface, for one not made by this fake and for one without pixel memory.
// The surface owns the vector, so the pointer is valid only while it lives.
const std::vector<std::uint8_t>* FakeDisplaySystem::PixelsOf(Surface* surface) {
    auto* fake = dynamic_cast<FakeSurface*>(surface);
    return fake != nullptr ? fake->Pixels() : nullptr;
}

std::uint32_t FakeDraw::RenderState(D3DRENDERSTATETYPE state) const {
    auto found = renderStates.find(state);
    return found == renderStates.end() ? 0 : found->second;
}

// Stages from 2 up read as 0 here, because Keep does not copy them.
std::uint32_t FakeDraw::StageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const {
    auto found = stageStates.find({stage, type});
    return found == stageStates.end() ? 0 : found->second;
}

HRESULT FakeDisplaySystem::CreateDisplay(std::unique_ptr<Display>* display) {
    state.log.Record("CreateDisplay");
    HRESULT hr = state.ResultFor("CreateDisplay");
    // On failure the caller's pointer is left untouched.
    if (SUCCEEDED(hr)) display->reset(new FakeDisplay(state));
    return hr;
}

PixelFormat FakeDisplaySystem::DepthFormat(std::uint32_t depthBits, std::uint32_t stencilBits) {
    return DepthPixelFormat(depthBits, stencilBits);
}

// The leading :: picks the free function; without it the member would call itself without end.
std::vector<PixelFormat> FakeDisplaySystem::TypicalZBufferFormats() { return ::TypicalZBufferFormats(); }
