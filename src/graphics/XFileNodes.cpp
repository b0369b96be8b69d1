/*
 * Turns parsed X file objects into a tree of frames and meshes, and draws that tree. The two
 * FromObject functions build it: a frame recurses into nested frames and attaches what it could
 * read, while a mesh reads its values strictly in order as vertices, faces and then optional child
 * lists. Drawing walks the same tree, with each frame putting its matrix in front of the world
 * transform for its children and restoring it afterwards. Meshes without usable normals get them
 * computed from their triangles.
 */
#include "graphics/XFileNodes.h"

#include <cmath>

#include "graphics/XFileReader.h"

namespace {
// 16-bit indices reach only this many vertices; a face that names a vertex
// beyond would be drawn with the wrong one.
constexpr std::uint32_t kAddressableVertices = 65536;

D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Element r[row][col] is row of a times column of b. With Direct3D's row vectors, the product
// applies a first and b second.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][col];
            r.m[row][col] = sum;
        }
    return r;
}

// The flattened values of one object, read front to back. A read fails when
// the values run out or a count is not a whole number in 0..2^32-1.
class Values {
public:
    // Keeps a reference to the object's numbers, so the object must outlive this reader. An object
    // that held strings counts as unreadable, since its numbers alone no longer show where each
    // value stood.
    explicit Values(const XFileObject& object) : numbers(object.numbers), readable(object.strings == 0) {}

    bool Count(std::uint32_t* out) {
        if (!readable || position >= numbers.size()) return false;
        const double value = numbers[position];
        // Written as a negated range test so that NaN fails too. 3.0 passes; 2.5, -1 and
        // 4294967296 do not. A failed read leaves the position where it was.
        if (!(value >= 0 && value <= 4294967295.0) || value != std::floor(value)) return false;
        *out = static_cast<std::uint32_t>(value);
        ++position;
        return true;
    }
    // Callers check Left() for the whole run of floats first.
    float Float() { return static_cast<float>(numbers[position++]); }
    // Zero for an unreadable object, so size checks against it fail for every nonzero count.
    std::size_t Left() const { return readable ? numbers.size() - position : 0; }

private:
    const std::vector<double>& numbers;
    bool readable;
    std::size_t position = 0;
};

bool NameFits(const XFileObject& object) { return object.name.size() <= CXFileNode::kMaxName; }

void Normalize(float& x, float& y, float& z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero-area triangle or a vertex no triangle uses has no direction;
    // leaving the zero vector keeps NaNs out of the lighting.
    if (!(length > 0.0f)) return;
    x /= length;
    y /= length;
    z /= length;
}
}  // namespace

CXFileNode::~CXFileNode() {
    // Unlink the chain first so each sibling is destroyed here, not by its
    // predecessor's destructor.
    std::unique_ptr<CXFileNode> node = std::move(next);
    while (node) {
        // The successor is moved out before the current node is destroyed. By then that node's
        // next is null, so its destructor has no chain left to walk.
        std::unique_ptr<CXFileNode> following = std::move(node->next);
        node = std::move(following);
    }
}

CXFileFrame::CXFileFrame(std::string name) : CXFileNode(std::move(name)), matrix(Identity()) {}

void CXFileFrame::Attach(std::unique_ptr<CXFileNode> child) {
    // The raw pointer is taken before the move empties child. lastChild makes appending constant
    // time and owns nothing; the node belongs to firstChild or to its predecessor's next.
    CXFileNode* added = child.get();
    if (lastChild == nullptr) {
        firstChild = std::move(child);
    } else {
        lastChild->next = std::move(child);
    }
    lastChild = added;
}

void CXFileFrame::Draw(Device3D* device) {
    if (!firstChild) return;
    D3DMATRIX world = Identity();
    device->GetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    // The local matrix goes first, so vertices pass through this frame and then through its
    // parents. Nested frames read this product back as their own starting world.
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, Multiply(matrix, world));
    for (CXFileNode* node = firstChild.get(); node != nullptr; node = node->next.get()) node->Draw(device);
    // Puts back the transform found on entry, so that following siblings don't inherit this
    // frame's matrix.
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
}

CXFileMesh* CXFileFrame::FindFirstMesh() {
    for (CXFileNode* node = firstChild.get(); node != nullptr; node = node->next.get()) {
        // A mesh has no children to search, so it ends the search at once; a frame is searched
        // fully before its next sibling.
        if (CXFileMesh* mesh = node->AsMesh()) return mesh;
        if (CXFileFrame* frame = node->AsFrame()) {
            if (CXFileMesh* mesh = frame->FindFirstMesh()) return mesh;
        }
    }
    return nullptr;
}

std::unique_ptr<CXFileFrame> CXFileFrame::FromObject(const XFileObject& object) {
    if (!NameFits(object)) return nullptr;
    auto frame = std::make_unique<CXFileFrame>(object.name);
    for (const XFileObject& child : object.children) {
        if (child.type == "Frame") {
            // An unreadable child is dropped without failing the frame around it.
            if (auto sub = FromObject(child)) frame->Attach(std::move(sub));
        } else if (child.type == "Mesh") {
            if (auto mesh = CXFileMesh::FromObject(child)) frame->Attach(std::move(mesh));
        } else if (child.type == "FrameTransformMatrix") {
            // Anything but sixteen numbers is not a matrix and leaves identity.
            if (child.strings == 0 && child.numbers.size() == 16) {
                // Sixteen values in row order: number 7 lands in m[1][3]. A later matrix child
                // overwrites an earlier one.
                for (int i = 0; i < 16; ++i) frame->matrix.m[i / 4][i % 4] = static_cast<float>(child.numbers[i]);
            }
        }
    }
    return frame;
}

void CXFileMesh::Draw(Device3D* device) {
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, vertices.data(),
                                 static_cast<std::uint32_t>(vertices.size()), indices.data(),
                                 static_cast<std::uint32_t>(indices.size()), D3DDP_WAIT);
}

std::unique_ptr<CXFileMesh> CXFileMesh::FromObject(const XFileObject& object) {
    if (!NameFits(object)) return nullptr;
    Values values(object);
    std::uint32_t vertexCount = 0;
    // Dividing what is left avoids overflow in vertexCount * 3 and limits the allocation to what
    // the file can fill. With 24 values left, 8 vertices pass and 9 fail.
    if (!values.Count(&vertexCount) || vertexCount > values.Left() / 3) return nullptr;
    auto mesh = std::make_unique<CXFileMesh>(object.name);
    mesh->vertices.assign(vertexCount, D3DVERTEX{});
    for (D3DVERTEX& v : mesh->vertices) {
        v.x = values.Float();
        v.y = values.Float();
        v.z = values.Float();
    }

    std::uint32_t faceCount = 0;
    // Each face takes at least one value, its corner count, so more faces than values cannot be
    // right.
    if (!values.Count(&faceCount) || faceCount > values.Left()) return nullptr;
    std::vector<std::uint32_t> face;
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        std::uint32_t corners = 0;
        if (!values.Count(&corners) || corners > values.Left()) return nullptr;
        face.resize(corners);
        bool drawable = corners >= 3;
        for (std::uint32_t& index : face) {
            // The indices of a face that won't be drawn are still read, because the next face's
            // corner count comes right after them.
            if (!values.Count(&index)) return nullptr;
            if (index >= vertexCount || index >= kAddressableVertices) drawable = false;
        }
        // A face with fewer than three corners or a corner outside the vertex
        // array cannot be drawn; the rest of the mesh still can.
        if (!drawable) continue;
        // Splits the polygon into a fan around its first corner. Corners 4, 5, 6, 7 give triangles
        // 4 5 6 and 4 6 7; a triangle gives just itself.
        for (std::uint32_t k = 1; k + 1 < corners; ++k) {
            mesh->indices.push_back(static_cast<std::uint16_t>(face[0]));
            mesh->indices.push_back(static_cast<std::uint16_t>(face[k]));
            mesh->indices.push_back(static_cast<std::uint16_t>(face[k + 1]));
        }
    }

    bool hasNormals = false;
    for (const XFileObject& child : object.children) {
        const bool normals = child.type == "MeshNormals";
        if (!normals && child.type != "MeshTextureCoords") continue;
        Values list(child);
        const std::size_t width = normals ? 3 : 2;
        std::uint32_t count = 0;
        // A list shorter than its own count fails the whole mesh, unlike the mismatch below, which
        // only skips the list.
        if (!list.Count(&count) || count > list.Left() / width) return nullptr;
        // Entries are matched to vertices by position, so a list of another length cannot be
        // assigned. Whatever follows the entries, such as face indices for normals, is not read.
        if (count != vertexCount) continue;
        for (D3DVERTEX& v : mesh->vertices) {
            if (normals) {
                v.nx = list.Float();
                v.ny = list.Float();
                v.nz = list.Float();
            } else {
                v.tu = list.Float();
                v.tv = list.Float();
            }
        }
        if (normals) hasNormals = true;
    }
    if (!hasNormals) mesh->ComputeNormals();
    return mesh;
}

// Relies on the normals still being zero from the vertex array's initial fill. Unit normals are
// summed, so each triangle counts equally at a shared vertex whatever its area.
void CXFileMesh::ComputeNormals() {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        D3DVERTEX& a = vertices[indices[t]];
        D3DVERTEX& b = vertices[indices[t + 1]];
        D3DVERTEX& c = vertices[indices[t + 2]];
        const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float e2[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
        // Cross product of the edges a to b and b to c, so corner order decides the side. For
        // (0,0,0), (1,0,0), (0,1,0) it is (0,0,1).
        float nx = e1[1] * e2[2] - e1[2] * e2[1];
        float ny = e1[2] * e2[0] - e1[0] * e2[2];
        float nz = e1[0] * e2[1] - e1[1] * e2[0];
        // Skips zero-area triangles and those whose normal came out as NaN, which would spoil
        // every vertex they touch.
        if (!(nx * nx + ny * ny + nz * nz > 0.0f)) continue;
        Normalize(nx, ny, nz);
        for (D3DVERTEX* v : {&a, &b, &c}) {
            v->nx += nx;
            v->ny += ny;
            v->nz += nz;
        }
    }
    for (D3DVERTEX& v : vertices) Normalize(v.nx, v.ny, v.nz);
}
