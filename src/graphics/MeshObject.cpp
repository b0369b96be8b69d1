/*
 * Builds a frame tree from parsed X-file objects, draws it, and lends out the first mesh's arrays.
 * Load fills the root that Render and GetMeshGeometry read. Until it succeeds, Render draws
 * nothing and still returns S_OK, while GetMeshGeometry fails.
 */
#include "graphics/MeshObject.h"

#include <vector>

#include "graphics/XFileReader.h"

HRESULT CMeshObject::Load(const std::uint8_t* bytes, std::uint32_t size) {
    if (root) return E_FAIL;
    std::vector<XFileObject> objects;
    if (!ReadXFile(bytes, size, &objects)) return E_FAIL;
    // The tree grows in a local and reaches root only when complete. Other top-level object types,
    // and objects FromObject returns null for, are skipped without failing the load.
    auto tree = std::make_unique<CXFileFrame>("root");
    for (const XFileObject& object : objects) {
        if (object.type == "Frame") {
            if (auto frame = CXFileFrame::FromObject(object)) tree->Attach(std::move(frame));
        } else if (object.type == "Mesh") {
            if (auto mesh = CXFileMesh::FromObject(object)) tree->Attach(std::move(mesh));
        }
    }
    root = std::move(tree);
    return S_OK;
}

HRESULT CMeshObject::Render(Device3D* device) {
    if (!root) return S_OK;
    // Borrowed: the device's texture stays owned by whoever set it.
    Surface* texture = nullptr;
    device->GetTexture(0, &texture);
    D3DMATRIX world{};
    for (int i = 0; i < 4; ++i) world.m[i][i] = 1.0f;
    device->GetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    root->Draw(device);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
    device->SetTexture(0, texture);
    return S_OK;
}

HRESULT CMeshObject::GetMeshGeometry(const char*, D3DVERTEX** vertices, std::uint32_t* vertexCount,
                                     std::uint16_t** indices, std::uint32_t* indexCount) {
    *vertices = nullptr;
    *vertexCount = 0;
    *indices = nullptr;
    *indexCount = 0;
    // The pointers lead into the mesh's own arrays, so they must not outlive this object.
    CXFileMesh* mesh = root ? root->FindFirstMesh() : nullptr;
    if (mesh == nullptr) return E_FAIL;
    *vertices = mesh->Vertices().data();
    *vertexCount = static_cast<std::uint32_t>(mesh->Vertices().size());
    *indices = mesh->Indices().data();
    *indexCount = static_cast<std::uint32_t>(mesh->Indices().size());
    return S_OK;
}
