// Meshes read from X files: what the tree holds, how it is drawn, and what
// damaged files do. The same description of a file is written in every
// encoding the reader accepts, so each behaviour is checked on all of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/MeshObject.h"
#include "graphics/XFileReader.h"
#include "platform/DisplayFormats.h"
#include "platform/fake/FakePlatform.h"
#include "support/FakeDevice.h"
#include "support/XFileFixtures.h"

using namespace xfixture;

namespace {

// Passes the byte count along, so zero bytes inside binary files survive. Many callers hand in a
// temporary string and read the mesh afterwards, so the loaded tree must not depend on these bytes
// once Load has returned.
HRESULT LoadBytes(CMeshObject& mesh, const std::string& bytes) {
    return mesh.Load(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
}

// The outcome of one geometry query. The pointers lead into the mesh object's own arrays, as the
// write test further down relies on, so a Geometry must not be used after its CMeshObject is gone.
struct Geometry {
    HRESULT result = S_OK;
    D3DVERTEX* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint16_t* indices = nullptr;
    std::uint32_t indexCount = 0;

    // Copies the indices out so that they compare with a literal list. A null pointer gives an
    // empty list whatever the count says.
    std::vector<std::uint16_t> IndexList() const {
        return indices ? std::vector<std::uint16_t>(indices, indices + indexCount) : std::vector<std::uint16_t>{};
    }
};

// Returns the result code together with the four outputs, so a test can check the failure contract
// as well as the data. A count still at 77 means the call never wrote it.
Geometry GeometryOf(CMeshObject& mesh) {
    Geometry g;
    // Outputs start as garbage so that a search that finds nothing must clear them.
    g.vertices = reinterpret_cast<D3DVERTEX*>(&g);
    g.vertexCount = 77;
    g.indices = reinterpret_cast<std::uint16_t*>(&g);
    g.indexCount = 77;
    g.result = mesh.GetMeshGeometry("", &g.vertices, &g.vertexCount, &g.indices, &g.indexCount);
    return g;
}

// The program's device on the fake display, with a 2 x 2 texture to draw with.
struct TexturedDevice : FakeDevice {
    // Builds on the device that the FakeDevice base has already set up by the time this body runs.
    TexturedDevice() {
        SurfaceDesc textureDesc;
        // In DirectDraw the flags say which members of the description are valid, so a field
        // filled in below needs its flag here.
        textureDesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        textureDesc.caps = DDSCAPS_TEXTURE;
        textureDesc.width = textureDesc.height = 2;
        // Sixteen bits per pixel with four masks of four bits each, which do not overlap and
        // together cover the whole pixel.
        textureDesc.pixelFormat = RgbPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        display4->CreateSurface(textureDesc, &texture);
        // Creating the texture must not show up in the call lists the tests compare; one of them
        // expects an empty log right after construction.
        fake.log.Clear();
    }
    // Members of the derived struct are destroyed before the base, so the surface goes while the
    // display that created it still exists.
    std::unique_ptr<Surface> texture;
};

// Direct3D multiplies row vectors from the left, so the offset belongs in the fourth row, not the
// fourth column.
D3DMATRIX TranslationMatrix(float x, float y, float z) {
    D3DMATRIX m = IdentityMatrix();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Multiplies the row vector (x, y, z, 1) by the matrix. The fourth element of p is not used and
// nothing is divided by w, so this suits scaling, rotation and translation but not a projection.
Vec3 Transform(const std::array<float, 4>& p, const D3DMATRIX& m) {
    Vec3 r{};
    for (int c = 0; c < 3; ++c) r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return r;
}

void ExpectMatrixEq(const D3DMATRIX& a, const D3DMATRIX& b) {
    // Element i is row i / 4, column i % 4, so a failure at element 12 means the x offset in
    // m[3][0]. The comparison allows a few units of rounding.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.m[i / 4][i % 4], b.m[i / 4][i % 4]) << "element " << i;
}

// Both shapes lie in the plane z = 0 and run from x towards y, so the computed normal is (1,0,0) x
// (1,1,0) = (0,0,1). Their vertex counts, 4 and 3, are how later tests tell which mesh they were
// given.
const std::vector<Vec3> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Vec3> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Each TEST_P on this fixture runs once per encoding listed in the instantiation below, with the
// encoding as its parameter.
class MeshEncodings : public testing::TestWithParam<Encoding> {
protected:
    // Loads the objects written in this test's encoding; the load must succeed.
    void Load(CMeshObject& mesh, const std::vector<Object>& top) {
        // A fatal failure in a helper returns from the helper alone and the test carries on. Tests
        // that index into the result therefore assert its size or pointer first.
        ASSERT_EQ(LoadBytes(mesh, Encode(top, GetParam())), S_OK);
    }
};

// The last argument turns the encoding into the test name's suffix. Google Test needs these
// suffixes to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(AllForms, MeshEncodings,
                         testing::Values(Encoding::Text, Encoding::Binary32, Encoding::Binary64,
                                         Encoding::TextZip, Encoding::BinaryZip),
                         [](const testing::TestParamInfo<Encoding>& info) { return EncodingName(info.param); });

// A face with corners c0, c1, ... becomes the triangles (c0, ci, ci+1), so n corners give n - 2
// triangles: the pentagon gives 3 triangles and 9 indices. Fewer than three corners give none.
TEST_P(MeshEncodings, FacesBecomeFansAroundTheirFirstCornerAndUndrawableFacesAreLeftOut) {
    struct Case {
        const char* name;
        std::vector<Face> faces;
        std::vector<std::uint16_t> indices;
    };
    // One bad corner costs the whole face. With six vertices the valid corners are 0 to 5, so {0,
    // 1, 6} disappears and the next face alone supplies 0, 4, 5, 0, 5, 3.
    const Case cases[] = {
        {"triangle", {{2, 1, 0}}, {2, 1, 0}},
        {"quad", {{0, 1, 2, 3}}, {0, 1, 2, 0, 2, 3}},
        {"pentagon", {{0, 1, 2, 3, 4}}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"faces keep file order", {{3, 4, 5, 0}, {5, 1, 2}}, {3, 4, 5, 3, 5, 0, 5, 1, 2}},
        {"two corners", {{0, 1}, {1, 2, 3}}, {1, 2, 3}},
        {"no corners", {{}, {1, 2, 3}}, {1, 2, 3}},
        {"corner past the vertices", {{0, 1, 6}, {0, 4, 5, 3}}, {0, 4, 5, 0, 5, 3}},
        {"no faces", {}, {}},
    };
    // The coordinates are sums of powers of two, so they come through text, 32-bit and 64-bit
    // floats unchanged and can be compared exactly below.
    const std::vector<Vec3> hexagon = {{1, 0, 0}, {0.5f, 0.75f, 0}, {-0.5f, 0.75f, 0},
                                       {-1, 0, 0}, {-0.5f, -0.75f, 0}, {0.5f, -0.75f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshObject mesh;
        Load(mesh, {Mesh("m", hexagon, c.faces)});
        const Geometry g = GeometryOf(mesh);
        ASSERT_EQ(g.result, S_OK);
        // Stays 6 in each case, including the one without faces: leaving out a face neither
        // removes nor renumbers vertices.
        ASSERT_EQ(g.vertexCount, 6u);
        for (std::size_t i = 0; i < hexagon.size(); ++i) {
            EXPECT_EQ(g.vertices[i].x, hexagon[i][0]);
            EXPECT_EQ(g.vertices[i].y, hexagon[i][1]);
            EXPECT_EQ(g.vertices[i].z, hexagon[i][2]);
        }
        EXPECT_EQ(g.IndexList(), c.indices);
    }
}

// The file's normal (0, 2, 0) differs from the computed (0, 0, 1) in both direction and length, so
// the values read back show which source was used and whether the reader rescaled them.
TEST_P(MeshEncodings, NormalsComeFromTheFileOnlyWhenTheirCountMatches) {
    struct Case {
        const char* name;
        std::vector<Object> children;
        Vec3 expected;  // for every vertex of the quad
    };
    // A count that is off by one in either direction discards the file's list as a whole and
    // computes the normals, but the mesh itself still loads.
    const Case cases[] = {
        // Taken unchanged: not normalised, not recomputed.
        {"matching count", {Normals({{0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}})}, {0, 2, 0}},
        {"fewer normals", {Normals({{0, 2, 0}, {0, 2, 0}, {0, 2, 0}})}, {0, 0, 1}},
        {"more normals", {Normals({{0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}})}, {0, 0, 1}},
        {"no normals", {}, {0, 0, 1}},
        {"texture coordinates only", {TexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object quad = Mesh("quad", kQuad, {{0, 1, 2, 3}});
        for (const Object& child : c.children) quad.With(child);
        CMeshObject mesh;
        Load(mesh, {quad});
        const Geometry g = GeometryOf(mesh);
        ASSERT_EQ(g.vertexCount, 4u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(g.vertices[i].nx, c.expected[0]) << "vertex " << i;
            EXPECT_FLOAT_EQ(g.vertices[i].ny, c.expected[1]) << "vertex " << i;
            EXPECT_FLOAT_EQ(g.vertices[i].nz, c.expected[2]) << "vertex " << i;
        }
    }
}

TEST_P(MeshEncodings, ComputedNormalsAverageTheFacesAroundAVertex) {
    // Two faces at a right angle share the edge 0-1; vertex 4 belongs to no
    // face and the last face has no area, so neither may produce NaNs.
    const std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}, {2, 0, 0}};
    // Face 0,1,2 has the normal (0,0,1) and face 0,3,1 has (0,0,1) x (1,0,0) = (0,1,0). In face
    // 0,1,5 the three points lie on one line, so its cross product is zero and adds nothing to
    // vertices 0 and 1.
    CMeshObject mesh;
    Load(mesh, {Mesh("corner", positions, {{0, 1, 2}, {0, 3, 1}, {0, 1, 5}})});
    const Geometry g = GeometryOf(mesh);
    ASSERT_EQ(g.vertexCount, 6u);
    // Vertices 0 and 1 sum to (0, 1, 1), of length sqrt(2); normalised, each component is 1 /
    // sqrt(2) = sqrt(0.5), about 0.7071. Both faces have the same area, so this test does not
    // settle whether larger faces weigh more.
    const float h = std::sqrt(0.5f);
    // Vertices 4 and 5 have a zero sum. They must stay (0, 0, 0), since dividing by their length
    // would be 0 / 0.
    const Vec3 expected[] = {{0, h, h}, {0, h, h}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}};
    for (std::uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(g.vertices[i].nx, expected[i][0], 1e-6);
        EXPECT_NEAR(g.vertices[i].ny, expected[i][1], 1e-6);
        EXPECT_NEAR(g.vertices[i].nz, expected[i][2], 1e-6);
    }
}

// Unlike normals, coordinates have no computed substitute, so a list of the wrong length leaves
// each pair at 0.
TEST_P(MeshEncodings, TextureCoordinatesComeFromTheFileOnlyWhenTheirCountMatches) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> uv;
        bool taken;
    };
    const Case cases[] = {
        {"matching count", {{0.25f, 0.5f}, {1, 0}, {0.75f, 1}, {0, 0.125f}}, true},
        {"fewer pairs", {{0.25f, 0.5f}, {1, 0}, {0.75f, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshObject mesh;
        Load(mesh, {Mesh("quad", kQuad, {{0, 1, 2, 3}}).With(TexCoords(c.uv))});
        const Geometry g = GeometryOf(mesh);
        ASSERT_EQ(g.vertexCount, 4u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            // With three pairs for four vertices even vertex 0 must read 0, not the 0.25 the file
            // gives it. The condition also keeps the test from reading uv[3], which that case does
            // not have.
            EXPECT_EQ(g.vertices[i].tu, c.taken ? c.uv[i][0] : 0.0f) << "vertex " << i;
            EXPECT_EQ(g.vertices[i].tv, c.taken ? c.uv[i][1] : 0.0f) << "vertex " << i;
        }
    }
}

TEST_P(MeshEncodings, GeometryIsTheFirstMeshInDepthFirstOrder) {
    struct Case {
        const char* name;
        std::vector<Object> top;
        std::uint32_t vertexCount;  // identifies the mesh found; 0: none
    };
    const Object triangle = Mesh("tri", kTriangle, {{0, 1, 2}});
    const Object quad = Mesh("quad", kQuad, {{0, 1, 2, 3}});
    // In the second case the triangle sits a level deeper than the quad but under an earlier
    // child, so the search has to go down before it goes sideways. A search level by level would
    // report 4.
    const Case cases[] = {
        {"mesh in the second frame", {Frame("empty").With(Translation(1, 2, 3)), Frame("second").With(quad)}, 4},
        {"children before siblings", {Frame("a").With(Frame("a1").With(triangle)).With(quad)}, 3},
        {"mesh under the root", {quad, Frame("later").With(triangle)}, 4},
        {"frames without meshes", {Frame("a").With(Frame("b"))}, 0},
        {"nothing at all", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshObject mesh;
        // Files without a mesh, even with no objects at all, still load successfully; it is the
        // geometry query that reports the failure.
        Load(mesh, c.top);
        const Geometry g = GeometryOf(mesh);
        if (c.vertexCount == 0) {
            // On failure the caller gets E_FAIL and null or 0 in the outputs, replacing the
            // garbage that GeometryOf put there.
            EXPECT_EQ(g.result, E_FAIL);
            EXPECT_EQ(g.vertices, nullptr);
            EXPECT_EQ(g.vertexCount, 0u);
            EXPECT_EQ(g.indices, nullptr);
            EXPECT_EQ(g.indexCount, 0u);
        } else {
            EXPECT_EQ(g.result, S_OK);
            EXPECT_EQ(g.vertexCount, c.vertexCount);
        }
    }
}

TEST_P(MeshEncodings, TemplatesReferencesAndUnknownObjectsAreSkippedAtAnyDepth) {
    // The normals sit between two objects that must be skipped. They point to -z while computed
    // ones would point to +z, so the last check of this test fails if skipping either neighbour
    // swallows them.
    Object quad = Mesh("quad", kQuad, {{0, 1, 2, 3}});
    quad.With(Object{"MeshMaterialList", "", {}}.Ints({1}).Ints({1}).Ints({0}).Ref("Skin").With(Material()))
        .With(Normals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}))
        .With(Object{"XSkinMeshHeader", "", {}}.Ints({1}).Ints({2}).Ints({3}));
    // Holds a reference to the frame Body and nested key data, so skipping it means matching
    // braces at several levels. It is used both inside the frame and at the top level.
    Object animation = Object{"AnimationSet", "Flap", {}}.With(
        Object{"Animation", "", {}}.Ref("Body").With(Object{"AnimationKey", "", {}}.Ints({0, 1}).Floats({1, 0})));
    const std::vector<Object> top = {
        Material(), Frame("Body").Ref("Skin").With(Translation(0, 5, 0)).With(animation).With(quad), animation};
    CMeshObject mesh;
    Load(mesh, top);
    const CXFileFrame* root = mesh.Root();
    ASSERT_NE(root, nullptr);
    // The reader supplies this frame itself; the objects at the top level of the file become its
    // children.
    EXPECT_EQ(root->Name(), "root");
    const CXFileNode* body = root->FirstChild();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Name(), "Body");
    // The material before Body and the animation after it must leave no nodes behind.
    EXPECT_EQ(body->Next(), nullptr);
    ASSERT_NE(body->AsFrame(), nullptr);
    // The transform is folded into the frame's matrix and does not become a child, which is why
    // the mesh is the first child below.
    EXPECT_FLOAT_EQ(body->AsFrame()->Matrix().m[3][1], 5.0f);
    const CXFileNode* child = body->AsFrame()->FirstChild();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->AsMesh(), nullptr);
    EXPECT_EQ(child->Name(), "quad");
    EXPECT_EQ(child->Next(), nullptr);
    const Geometry g = GeometryOf(mesh);
    ASSERT_EQ(g.vertexCount, 4u);
    EXPECT_EQ(g.IndexList(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(g.vertices[2].nz, -1.0f);
}

TEST_P(MeshEncodings, FrameTransformsApplyInnermostFirstThenTheCallersWorld) {
    // A uniform scale by 2. Together with the outer translation it makes the order of
    // multiplication visible, as two translations would not.
    Object inner = Frame("Inner").With(Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}));
    inner.With(Mesh("tri", kTriangle, {{0, 1, 2}}));
    CMeshObject mesh;
    Load(mesh, {Frame("Outer").With(Translation(0, 5, 0)).With(inner)});

    TexturedDevice f;
    const D3DMATRIX world = TranslationMatrix(10, 0, 0);
    f.device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
    f.device->SetTexture(0, f.texture.get());
    // Drops the two calls made just above, so the log compared below holds what Render did.
    f.fake.log.Clear();
    EXPECT_EQ(mesh.Render(f.device.get()), S_OK);

    ASSERT_EQ(f.Draws().size(), 1u);
    const FakeDraw& draw = f.Draws()[0];
    EXPECT_EQ(draw.primitive, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.fvf, D3DFVF_VERTEX);
    EXPECT_EQ(draw.vertexCount, 3u);
    EXPECT_EQ(draw.indices, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(draw.textures[0], f.texture.get());
    // Scaled by the inner frame, then lifted by the outer one, then moved by the caller.
    const Vec3 expected[] = {{10, 5, 0}, {12, 5, 0}, {10, 7, 0}};
    // Vertex 1 goes from (1,0,0) to (2,0,0) in the inner frame, to (2,5,0) in the outer one and to
    // (12,5,0) in the caller's world. Lifting before scaling would give y = 10.
    for (std::size_t i = 0; i < 3; ++i) {
        const Vec3 p = Transform(draw.positions[i], draw.world);
        EXPECT_FLOAT_EQ(p[0], expected[i][0]) << "vertex " << i;
        EXPECT_FLOAT_EQ(p[1], expected[i][1]) << "vertex " << i;
        EXPECT_FLOAT_EQ(p[2], expected[i][2]) << "vertex " << i;
    }
    // Each frame with children sets and restores the world; Render restores
    // the caller's world and texture at the end.
    const std::vector<std::string> calls = {
        "SetTransform 1", "SetTransform 1", "SetTransform 1", "DrawIndexedPrimitive 4 0x112 3 3 1",
        "SetTransform 1", "SetTransform 1", "SetTransform 1", "SetTransform 1", "SetTexture 0 texture"};
    // The root, Outer and Inner each have children, which gives three sets before the draw. After
    // it come three restores and Render's own final one, hence four. A change in how frames save
    // the world has to change this list.
    EXPECT_EQ(f.fake.log.calls, calls);
    // The caller must find its world matrix and texture as they were, so that whatever it draws
    // next is not affected by the mesh.
    ExpectMatrixEq(f.World(), world);
    EXPECT_EQ(f.fake.display.state.textures[0], f.texture.get());
}

TEST_P(MeshEncodings, AMeshUnderTheRootIsDrawnWithTheCallersWorldAlone) {
    CMeshObject mesh;
    Load(mesh, {Mesh("quad", kQuad, {{0, 1, 2, 3}})});
    TexturedDevice f;
    const D3DMATRIX world = TranslationMatrix(0, 0, 7);
    f.device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
    EXPECT_EQ(mesh.Render(f.device.get()), S_OK);
    ASSERT_EQ(f.Draws().size(), 1u);
    // The root frame must contribute an identity transform; anything else would show here as a
    // difference from the caller's matrix.
    ExpectMatrixEq(f.Draws()[0].world, world);
    EXPECT_EQ(f.Draws()[0].indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    ExpectMatrixEq(f.World(), world);
}

TEST(MeshObject, TextSpellingsExportersUseReadAlike) {
    struct Case {
        const char* name;
        std::string body;
    };
    // Each body describes the points (0,0,0), (2,0,0), (0,0.5,0) and one face. In the last row
    // 1e-999 has to read as 0, and the extra frame, whose matrix holds a lone 1e999, must not fail
    // the load.
    const Case cases[] = {
        {"spaced out", "Mesh m {\n 3;\n 0.0;0.0;0.0;,\n 2.0;0.0;0.0;,\n 0.0;0.5;0.0;;\n 1;\n 3;0,1,2;;\n}\n"},
        {"no spaces at all", "Mesh m{3;0;0;0;,2;0;0;,0;0.5;0;;1;3;0,1,2;;}"},
        {"windows line ends and comments",
         "// made by hand\r\nMesh m { # three corners\r\n3; 0;0;0;, 2;0;0;, 0;.5;0;; // positions\r\n1; 3;0,1,2;; }\r\n"},
        {"exponents and signs", "Mesh m { 3; -0e0;+0;0;, 2e0;0;0.0e+1;, 0;5E-1;-0.0;; 1; 3;0,1,2;; }"},
        {"class id after the brace", "Mesh m { <3D82AB44-62DA-11CF-AB39-0020AF71E433> 3; 0;0;0;, 2;0;0;, 0;0.5;0;; 1; 3;0,1,2;; }"},
        {"name made of digits inside a frame", "Frame 01 { Mesh 2 { 3; 0;0;0;, 2;0;0;, 0;0.5;0;; 1; 3;0,1,2;; } }"},
        {"no name, tiny and huge exponents",
         "Mesh { 3; 0;0;1e-999;, 2;0;0;, 0;0.5;0;; 1; 3;0,1,2;; } Frame { FrameTransformMatrix { 1e999; } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshObject mesh;
        // The header is exactly 16 bytes and the body follows with no line break, so the reader
        // has to start right behind it.
        ASSERT_EQ(LoadBytes(mesh, "xof 0303txt 0032" + c.body), S_OK);
        const Geometry g = GeometryOf(mesh);
        ASSERT_EQ(g.vertexCount, 3u);
        // Using 2 and 0.5 on different axes exposes a value that was split, dropped or shifted by
        // a separator.
        EXPECT_EQ(g.vertices[1].x, 2.0f);
        EXPECT_EQ(g.vertices[2].y, 0.5f);
        EXPECT_EQ(g.vertices[0].z, 0.0f);
        EXPECT_EQ(g.IndexList(), (std::vector<std::uint16_t>{0, 1, 2}));
    }
}

TEST(MeshObject, BinarySpellingsExportersUseReadAlike) {
    // The same triangle with its values split into lists differently and a
    // string whose terminator is a 16-bit or a 32-bit field.
    auto file = [](bool perVertexLists, bool shortTerminator) {
        BinaryWriter w;
        w.out = "xof 0303bin 0032";
        w.Name("Mesh");
        w.Tok(kOBrace);
        w.Tok(kIntegerList);
        // A binary list is its token, a 32-bit count and then the values: here one integer, the 3
        // that gives the vertex count.
        w.U32(1);
        w.U32(3);
        const std::vector<double> xyz = {0, 0, 0, 2, 0, 0, 0, 0.5, 0};
        // Writes either one list of nine floats at v = 0 or three lists of three. The reader must
        // treat neighbouring lists as one run of numbers, since the file format does not tie lists
        // to vertices.
        for (std::size_t v = 0; v < 3; ++v) {
            if (perVertexLists || v == 0)
                w.Data({Item::Floats, perVertexLists ? std::vector<double>(xyz.begin() + 3 * v, xyz.begin() + 3 * v + 3) : xyz, {}, nullptr});
        }
        w.Tok(kSemicolon);
        // One list carries the face count 1, the corner count 3 and the corners 0, 1, 2, so a list
        // boundary does not mark the end of a field either.
        w.Data({Item::Integers, {1, 3, 0, 1, 2}, {}, nullptr});
        // An object of a type the mesh does not use, placed inside it. It must be skipped, but its
        // string still has to be measured correctly for the braces after it to be found.
        w.Name("Note");
        w.Tok(kOBrace);
        w.Tok(kString);
        w.U32(2);
        w.out += "hi";
        // If the reader assumes the wrong width here, it is two bytes off for the closing braces
        // and the load fails.
        if (shortTerminator) w.Tok(kSemicolon); else w.U32(kSemicolon);
        w.Tok(kCBrace);
        w.Tok(kCBrace);
        return w.out;
    };
    for (bool perVertex : {false, true}) {
        for (bool shortTerminator : {false, true}) {
            SCOPED_TRACE(std::string(perVertex ? "per-vertex lists" : "one list") +
                         (shortTerminator ? ", 16-bit terminator" : ", 32-bit terminator"));
            CMeshObject mesh;
            ASSERT_EQ(LoadBytes(mesh, file(perVertex, shortTerminator)), S_OK);
            const Geometry g = GeometryOf(mesh);
            ASSERT_EQ(g.vertexCount, 3u);
            EXPECT_EQ(g.vertices[1].x, 2.0f);
            EXPECT_EQ(g.vertices[2].y, 0.5f);
            EXPECT_EQ(g.IndexList(), (std::vector<std::uint16_t>{0, 1, 2}));
        }
    }
}

// Covers two promises of GetMeshGeometry: the arrays it hands out are the ones that get drawn, and
// two objects loaded from the same bytes share nothing.
TEST(MeshObject, WritesIntoTheGeometryAreDrawnAndStayWithTheirObject) {
    const std::string file = TextFile({Frame("f").With(Mesh("quad", kQuad, {{0, 1, 2, 3}}))});
    CMeshObject first, second;
    ASSERT_EQ(LoadBytes(first, file), S_OK);
    ASSERT_EQ(LoadBytes(second, file), S_OK);
    Geometry a = GeometryOf(first);
    const Geometry b = GeometryOf(second);
    ASSERT_EQ(a.vertexCount, 4u);
    ASSERT_NE(a.vertices, b.vertices);
    // Vertex 1 of the quad has y = 0 in the file, so 9 in the draw and 0 in the second object can
    // be told apart.
    a.vertices[1].y = 9;
    EXPECT_EQ(b.vertices[1].y, 0.0f);

    TexturedDevice f;
    first.Render(f.device.get());
    ASSERT_EQ(f.Draws().size(), 1u);
    EXPECT_EQ(f.Draws()[0].positions[1][1], 9.0f);
}

TEST(MeshObject, ASecondLoadFailsAndKeepsTheFirstTree) {
    CMeshObject mesh;
    ASSERT_EQ(LoadBytes(mesh, TextFile({Mesh("tri", kTriangle, {{0, 1, 2}})})), S_OK);
    const Geometry before = GeometryOf(mesh);
    EXPECT_EQ(LoadBytes(mesh, TextFile({Mesh("quad", kQuad, {{0, 1, 2, 3}})})), E_FAIL);
    const Geometry after = GeometryOf(mesh);
    // Compares addresses: pointers handed out before the refused load must still be the current
    // ones, not just lead to equal data.
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.vertexCount, 3u);
}

TEST(MeshObject, AnEmptyObjectDrawsNothingAndHasNoGeometry) {
    CMeshObject mesh;
    TexturedDevice f;
    // An unloaded object is not an error for Render. It returns before making any logged call, so
    // not even a save and restore of the world appears.
    EXPECT_EQ(mesh.Render(f.device.get()), S_OK);
    EXPECT_TRUE(f.fake.log.calls.empty());
    EXPECT_EQ(GeometryOf(mesh).result, E_FAIL);
    EXPECT_EQ(GeometryOf(mesh).vertices, nullptr);
}

TEST(MeshObject, NodesWithNamesLongerThan79CharactersAreLeftOut) {
    struct Case {
        const char* name;
        std::size_t length;
        bool kept;
    };
    const Case cases[] = {{"79 characters", 79, true}, {"80 characters", 80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name(c.length, 'n');
        CMeshObject mesh;
        // At 80 characters the frame goes together with its quad, and so does the mesh beside it.
        // One node and the triangle's 3 vertices remain. At 79 there are three nodes, and the quad
        // comes first with 4. The load succeeds both times.
        ASSERT_EQ(LoadBytes(mesh, TextFile({Frame(name).With(Mesh("quad", kQuad, {{0, 1, 2, 3}})),
                                            Mesh(name, kTriangle, {{0, 1, 2}}),
                                            Frame("kept").With(Mesh("tri", kTriangle, {{0, 1, 2}}))})),
                  S_OK);
        int nodes = 0;
        // Counts the root's direct children; the meshes inside the frames are not included.
        for (const CXFileNode* n = mesh.Root()->FirstChild(); n != nullptr; n = n->Next()) ++nodes;
        EXPECT_EQ(nodes, c.kept ? 3 : 1);
        EXPECT_EQ(GeometryOf(mesh).vertexCount, c.kept ? 4u : 3u);
    }
}

TEST(MeshObject, DamagedMeshesAreLeftOutAndTheRestOfTheFileLoads) {
    // Puts raw items into a mesh object one by one, so the counts in it can contradict the data.
    // The Mesh helper takes faces and positions and is used where a sound mesh gets a bad child.
    auto triangleWith = [](std::vector<Item> items) {
        Object o{"Mesh", "bad", {}};
        for (Item& item : items) o.Add(std::move(item));
        return o;
    };
    auto ints = [](std::vector<double> v) { return Item{Item::Integers, std::move(v), {}, nullptr}; };
    auto floats = [](std::vector<double> v) { return Item{Item::Floats, std::move(v), {}, nullptr}; };
    const std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    struct Case {
        const char* name;
        Object mesh;
    };
    // Counts must be whole, not negative and covered by the values that follow: {4, 0, 1, 2}
    // announces four corners but brings three. In the last two rows the mesh itself is sound, yet
    // normals or coordinates that run out of data cost the whole mesh. That differs from a
    // complete list of the wrong length, which is merely ignored.
    const Case cases[] = {
        {"more vertices than values", triangleWith({ints({4}), floats(xyz), ints({1}), ints({3, 0, 1, 2})})},
        {"more faces than values", triangleWith({ints({3}), floats(xyz), ints({2}), ints({3, 0, 1, 2})})},
        {"more corners than values", triangleWith({ints({3}), floats(xyz), ints({1}), ints({4, 0, 1, 2})})},
        {"no face count", triangleWith({ints({3}), floats(xyz)})},
        {"negative count", triangleWith({ints({-3}), floats(xyz), ints({1}), ints({3, 0, 1, 2})})},
        {"fractional count", triangleWith({floats({2.5}), floats(xyz), ints({1}), ints({3, 0, 1, 2})})},
        {"string among the data",
         triangleWith({ints({3}), floats(xyz), ints({1}), ints({3, 0, 1, 2}), Item{Item::Text, {}, "x", nullptr}})},
        {"normals beyond their data", Mesh("bad", kQuad, {{0, 1, 2, 3}}).With(Object{"MeshNormals", "", {}}.Ints({4}).Floats({0, 0, 1}))},
        {"coordinates beyond their data",
         Mesh("bad", kQuad, {{0, 1, 2, 3}}).With(Object{"MeshTextureCoords", "", {}}.Ints({4}).Floats({0, 0}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshObject mesh;
        ASSERT_EQ(LoadBytes(mesh, TextFile({Frame("a").With(c.mesh), Frame("b").With(Mesh("ok", kTriangle, {{0, 1, 2}}))})),
                  S_OK);
        const CXFileNode* a = mesh.Root()->FirstChild();
        ASSERT_NE(a, nullptr);
        // The damaged mesh leaves no node, but its frame stays as an empty one, and reading
        // resumes correctly at the next object.
        EXPECT_EQ(a->AsFrame()->FirstChild(), nullptr);
        ASSERT_NE(a->Next(), nullptr);
        EXPECT_EQ(a->Next()->Name(), "b");
        // The first mesh in depth-first order is now the one in frame b, so callers get it as if
        // the damaged mesh had never been there.
        const Geometry g = GeometryOf(mesh);
        EXPECT_EQ(g.vertexCount, 3u);
        EXPECT_EQ(g.IndexList(), (std::vector<std::uint16_t>{0, 1, 2}));
    }
}

TEST(MeshObject, FacesNamingVerticesBeyondSixteenBitsAreLeftOut) {
    // Gives vertices 0 to 65536. The last one does not fit a 16-bit index; cut down to 16 bits it
    // would become 0 and the face would silently use the wrong corner.
    std::vector<Vec3> positions(65537, Vec3{0, 0, 0});
    positions[65536] = {3, 3, 3};
    positions[1] = {1, 0, 0};
    positions[2] = {0, 1, 0};
    CMeshObject mesh;
    ASSERT_EQ(LoadBytes(mesh, BinaryFile({Mesh("big", positions, {{0, 1, 65536}, {0, 1, 2}})}, false)), S_OK);
    const Geometry g = GeometryOf(mesh);
    // The vertex stays in the array although no index can reach it. Just the face that names it is
    // left out.
    EXPECT_EQ(g.vertexCount, 65537u);
    EXPECT_EQ(g.IndexList(), (std::vector<std::uint16_t>{0, 1, 2}));
}

TEST(MeshObject, ManySiblingsLoadDrawAndGoWithoutDeepRecursion) {
    // As many siblings as the reader takes: destroying or walking the chain
    // with one stack frame per sibling overflows the stack.
    constexpr int kSiblings = static_cast<int>(XFileLimits::kMaxObjects) - 4;
    BinaryWriter w;
    w.out = "xof 0303bin 0032";
    w.Name("Frame");
    w.Name("holder");
    w.Tok(kOBrace);
    // Unnamed empty frames, so each costs the file few bytes but still becomes a link in the
    // chain. The holder and the final mesh come on top, and the total stays below kMaxObjects.
    for (int i = 0; i < kSiblings; ++i) {
        w.Name("Frame");
        w.Tok(kOBrace);
        w.Tok(kCBrace);
    }
    // Being last, the mesh forces both the geometry search and the draw to pass all the siblings
    // before it.
    w.Write(Mesh("last", kTriangle, {{0, 1, 2}}));
    w.Tok(kCBrace);
    {
        // Declared inside its own block, so the destructor that releases the long chain runs as
        // part of the test.
        CMeshObject mesh;
        ASSERT_EQ(LoadBytes(mesh, w.out), S_OK);
        EXPECT_EQ(GeometryOf(mesh).vertexCount, 3u);
        TexturedDevice f;
        mesh.Render(f.device.get());
        EXPECT_EQ(f.Draws().size(), 1u);
    }
}

TEST(MeshObject, NestingUpToTheLimitLoads) {
    Object nested = Mesh("deep", kTriangle, {{0, 1, 2}});
    // Starting at 1 wraps the mesh in kMaxDepth - 1 frames, which puts the mesh itself exactly on
    // level kMaxDepth. The malformed cases use one level more than the limit allows.
    for (int depth = 1; depth < XFileLimits::kMaxDepth; ++depth) nested = Frame("f").With(nested);
    CMeshObject mesh;
    ASSERT_EQ(LoadBytes(mesh, TextFile({nested})), S_OK);
    EXPECT_EQ(GeometryOf(mesh).vertexCount, 3u);
}

TEST(MeshObject, ZipFormWithoutTheLeadingTotalSizeLoads) {
    std::string zipped = Zipped(TextFile({Mesh("quad", kQuad, {{0, 1, 2, 3}})}), kSmallBlock);
    // Removes the four bytes of total size after the 16-byte header, so the first block starts at
    // 16 instead of 20. The reader has to recognise both layouts.
    zipped.erase(16, 4);
    CMeshObject mesh;
    ASSERT_EQ(LoadBytes(mesh, zipped), S_OK);
    EXPECT_EQ(GeometryOf(mesh).indexCount, 6u);
}

// A compressed body that inflates past the cap: one block of 65535 spaces
// (valid whatever the dictionary) repeated.
std::string InflatesTooFar() {
    const std::string block(65535, ' ');
    // Cuts off the 16-byte header and the 4-byte total size, leaving a compressed block that can
    // be repeated.
    std::string packed = Zipped("xof 0303txt 0032" + block, 65535).substr(20);
    std::string out = "xof 0303tzip0032";
    out += std::string(4, '\0');
    // The division rounds down and the loop includes its end value, so there is one block more
    // than fits: (n + 1) * 65535 is greater than kMaxInflated whatever the remainder.
    for (std::size_t i = 0; i <= XFileLimits::kMaxInflated / 65535; ++i) out += packed;
    return out;
}

// Where a damaged mesh costs only itself, damage to the file's structure costs the whole load. No
// partial tree may remain, and the object must still accept a good file.
TEST(MeshObject, MalformedFilesFailTheLoadAndLeaveTheObjectEmpty) {
    const std::vector<Object> good = {Frame("f").With(Mesh("quad", kQuad, {{0, 1, 2, 3}}))};
    const std::string text = TextFile(good, false);
    const std::string binary = BinaryFile(good, false, false);
    const std::string zipped = Zipped(text, kSmallBlock);
    // Overwrites as many bytes as it is given, so the file length and later offsets stay the same.
    // Replacements that contain a zero byte need an explicit length in the table, because a plain
    // literal would end at the zero.
    auto with = [](std::string s, std::size_t at, const std::string& bytes) { return s.replace(at, bytes.size(), bytes); };
    auto cut = [](const std::string& s, std::size_t drop) { return s.substr(0, s.size() - drop); };
    std::string tooDeep = "xof 0303txt 0032\n";
    // Opens kMaxDepth + 1 frames and closes the same number, so the braces balance and the depth
    // is the sole reason to refuse the file.
    for (int i = 0; i <= XFileLimits::kMaxDepth; ++i) tooDeep += "Frame {";
    for (int i = 0; i <= XFileLimits::kMaxDepth; ++i) tooDeep += "}";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The offsets follow the layout. In the header, the magic is at 0, the version at 4, the
    // format at 8 and the float size at 12. In the binary file, the first token is at 16 and its
    // name length at 18. In the zipped file, the block's inflated size is at 20, its packed size
    // at 22, the letters CK at 24 and the data from 26. Changing the header or the good file moves
    // what these cases hit.
    const Case cases[] = {
        {"empty", ""},
        {"header cut short", "xof 0303txt 003"},
        {"wrong magic", with(text, 0, "xog ")},
        {"unknown version", with(text, 4, "0301")},
        {"unknown format", with(text, 8, "txz ")},
        {"unknown float size", with(text, 12, "0016")},
        {"text missing its last brace", cut(text, 2)},
        {"text with an unterminated string", text + "Material { \"skin.png; }"},
        {"text with an unterminated guid", text + "Mesh { <1234 }"},
        {"text with a stray closing brace", text + "}"},
        {"text with a value outside any object", text + "1;"},
        {"text with an unclosed template", "xof 0303txt 0032 template Vector { <1> FLOAT x;"},
        {"text with a reference holding a string", text + "Frame { { name \"x\" } }"},
        {"binary cut in a float list", cut(binary, 60)},
        {"binary cut in a token", cut(binary, 1)},
        {"binary name longer than the file", with(binary, 18, "\xff\xff\xff\x7f")},
        {"binary list longer than the file", binary + std::string("\x07\x00\xff\xff\xff\xff", 6)},
        {"binary unknown token", with(binary, 16, std::string("\x09\x00", 2))},
        {"nesting too deep", tooDeep},
        {"zip block without CK", with(zipped, 24, "CX")},
        {"zip block longer than the file", with(zipped, 22, "\xff\xff")},
        {"zip block larger than announced", with(zipped, 20, std::string("\x05\x00", 2))},
        {"zip block smaller than announced", with(zipped, 20, std::string("\xff\x00", 2))},
        {"zip block damaged", with(zipped, 26, "\xff\xff\xff\xff")},
        {"zip cut inside a block", cut(zipped, 3)},
        {"zip inflating past the cap", InflatesTooFar()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshObject mesh;
        EXPECT_EQ(LoadBytes(mesh, c.bytes), E_FAIL);
        // Objects read before the damage was reached must be gone too, so a caller can take a null
        // root to mean that nothing is loaded.
        EXPECT_EQ(mesh.Root(), nullptr);
        EXPECT_EQ(GeometryOf(mesh).result, E_FAIL);
        // Still empty, so a good file loads afterwards.
        EXPECT_EQ(LoadBytes(mesh, text), S_OK);
    }
}

}  // namespace
