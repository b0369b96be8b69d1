#pragma once
// One mesh tree read from an X file in memory and drawn with the caller's
// world transform, material and texture. The first mesh's arrays are handed
// out for rewriting (the bat morph) and reading (the fire's collider); the
// next Render draws whatever they hold.
#include <cstdint>
#include <memory>

#include "graphics/XFileNodes.h"
#include "platform/Display.h"
#include "platform/Result.h"

class CMeshObject {
public:
    CMeshObject() = default;
    CMeshObject(const CMeshObject&) = delete;
    CMeshObject& operator=(const CMeshObject&) = delete;

    // E_FAIL when a tree is already held (nothing changes) or the file cannot
    // be parsed (the object stays empty). The bytes are not kept.
    HRESULT Load(const std::uint8_t* bytes, std::uint32_t size);
    // Restores the world transform and the stage-0 texture it found. Always 0.
    HRESULT Render(Device3D* device);
    // The first mesh in depth-first order; name is not looked at. E_FAIL with
    // null/0 outputs when the tree holds no mesh.
    HRESULT GetMeshGeometry(const char* name, D3DVERTEX** vertices, std::uint32_t* vertexCount,
                            std::uint16_t** indices, std::uint32_t* indexCount);

    // The root frame "root", or null while empty.
    const CXFileFrame* Root() const { return root.get(); }

private:
    std::unique_ptr<CXFileFrame> root;
};
