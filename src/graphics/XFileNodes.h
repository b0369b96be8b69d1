#pragma once
// The tree a CMeshObject keeps: frames with their local matrices and meshes
// flattened into one vertex array and one triangle list each. Children keep
// file order. Sibling chains are walked and destroyed in loops, so a frame
// with very many children costs no stack; only nesting recurses, and the
// reader caps that.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

struct XFileObject;

// One lit, textured vertex: position, normal, one texture-coordinate pair.
struct D3DVERTEX {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};
static_assert(sizeof(D3DVERTEX) == 32, "a vertex is eight packed floats");

class CXFileFrame;
class CXFileMesh;

class CXFileNode {
public:
    // Object names longer than this make the node unreadable.
    static constexpr std::size_t kMaxName = 79;

    explicit CXFileNode(std::string name) : name(std::move(name)) {}
    CXFileNode(const CXFileNode&) = delete;
    CXFileNode& operator=(const CXFileNode&) = delete;
    virtual ~CXFileNode();

    // Draws this node and what it holds, not its siblings.
    virtual void Draw(Device3D* device) = 0;
    virtual CXFileFrame* AsFrame() { return nullptr; }
    virtual CXFileMesh* AsMesh() { return nullptr; }
    const CXFileFrame* AsFrame() const { return const_cast<CXFileNode*>(this)->AsFrame(); }
    const CXFileMesh* AsMesh() const { return const_cast<CXFileNode*>(this)->AsMesh(); }

    const std::string& Name() const { return name; }
    const CXFileNode* Next() const { return next.get(); }

private:
    friend class CXFileFrame;
    std::string name;
    std::unique_ptr<CXFileNode> next;
};

class CXFileFrame : public CXFileNode {
public:
    explicit CXFileFrame(std::string name);

    void Draw(Device3D* device) override;
    CXFileFrame* AsFrame() override { return this; }

    // Appends at the end of the children, keeping file order.
    void Attach(std::unique_ptr<CXFileNode> child);
    const CXFileNode* FirstChild() const { return firstChild.get(); }
    const D3DMATRIX& Matrix() const { return matrix; }
    // The first mesh in depth-first order (a node, its children, its
    // following siblings), or null.
    CXFileMesh* FindFirstMesh();

    // Null when the object's name cannot be kept; children that cannot be
    // read are left out.
    static std::unique_ptr<CXFileFrame> FromObject(const XFileObject& object);

private:
    D3DMATRIX matrix;
    std::unique_ptr<CXFileNode> firstChild;
    CXFileNode* lastChild = nullptr;
};

class CXFileMesh : public CXFileNode {
public:
    explicit CXFileMesh(std::string name) : CXFileNode(std::move(name)) {}

    void Draw(Device3D* device) override;
    CXFileMesh* AsMesh() override { return this; }

    std::vector<D3DVERTEX>& Vertices() { return vertices; }
    std::vector<std::uint16_t>& Indices() { return indices; }
    const std::vector<D3DVERTEX>& Vertices() const { return vertices; }
    const std::vector<std::uint16_t>& Indices() const { return indices; }

    // Null when the object's name or data cannot be read.
    static std::unique_ptr<CXFileMesh> FromObject(const XFileObject& object);

private:
    void ComputeNormals();

    std::vector<D3DVERTEX> vertices;
    std::vector<std::uint16_t> indices;
};
