// hmmesh: loads an X file the way the screensaver does and prints its tree.
//
//   hmmesh FILE.x          a file on disk
//   hmmesh ARCHIVE PATH    an entry of a resource.dat archive
//
// One line per node, indented two spaces per level:
//   frame NAME [matrix=m11,m12,...,m44]     (the matrix only when not identity)
//   mesh NAME vertices=N indices=M bounds=MINX,MINY,MINZ,MAXX,MAXY,MAXZ
// A mesh without vertices shows bounds=none.
//
// Exit status: 0 printed; 1 the file, archive or entry is missing or does not
// load, or a frame or mesh in it cannot be read and is left out of the tree
// (which is then not printed); 64 wrong usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "assets/ResourceArchive.h"
#include "graphics/MeshObject.h"
#include "graphics/XFileReader.h"
#include "platform/sdl/PosixFile.h"

namespace {
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 64;

int Usage() {
    std::fprintf(stderr,
                 "usage: hmmesh FILE.x\n"
                 "       hmmesh ARCHIVE PATH\n");
    return kExitUsage;
}

bool IsIdentity(const D3DMATRIX& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

void PrintNode(const CXFileNode* node, int depth) {
    for (; node != nullptr; node = node->Next()) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (const CXFileFrame* frame = node->AsFrame()) {
            std::printf("%sframe %s", indent.c_str(), node->Name().c_str());
            if (!IsIdentity(frame->Matrix())) {
                for (int i = 0; i < 16; ++i)
                    std::printf("%s%g", i == 0 ? " matrix=" : ",", frame->Matrix().m[i / 4][i % 4]);
            }
            std::printf("\n");
            PrintNode(frame->FirstChild(), depth + 1);
        } else if (const CXFileMesh* mesh = node->AsMesh()) {
            const auto& vertices = mesh->Vertices();
            std::printf("%smesh %s vertices=%zu indices=%zu bounds=", indent.c_str(), node->Name().c_str(),
                        vertices.size(), mesh->Indices().size());
            if (vertices.empty()) {
                std::printf("none\n");
                continue;
            }
            float low[3] = {vertices[0].x, vertices[0].y, vertices[0].z};
            float high[3] = {low[0], low[1], low[2]};
            for (const D3DVERTEX& v : vertices) {
                const float p[3] = {v.x, v.y, v.z};
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], p[a]);
                    high[a] = std::max(high[a], p[a]);
                }
            }
            std::printf("%g,%g,%g,%g,%g,%g\n", low[0], low[1], low[2], high[0], high[1], high[2]);
        }
    }
}

// The first frame or mesh of the file that the loader left out (a count it
// cannot hold, a name too long, values that run out), as "mesh NAME"; empty
// when the tree holds them all. Kept nodes stand in file order, so the file's
// objects are matched against them front to back.
std::string FirstDropped(const std::vector<XFileObject>& objects, const CXFileNode* kept) {
    for (const XFileObject& object : objects) {
        const bool frame = object.type == "Frame";
        if (!frame && object.type != "Mesh") continue;
        const bool match = kept != nullptr && kept->Name() == object.name &&
                           (frame ? kept->AsFrame() != nullptr : kept->AsMesh() != nullptr);
        if (!match) return (frame ? "frame \"" : "mesh \"") + object.name + "\"";
        if (frame) {
            const std::string inside = FirstDropped(object.children, kept->AsFrame()->FirstChild());
            if (!inside.empty()) return inside;
        }
        kept = kept->Next();
    }
    return {};
}

// Reads an existing file without creating one where none is.
std::unique_ptr<MappedFile> ReadExisting(const char* path, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *why = "no such file";
        return nullptr;
    }
    return MapFileReadOnly(path, why);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return Usage();
    std::string why;
    std::unique_ptr<MappedFile> file = ReadExisting(argv[1], &why);
    if (!file) {
        std::fprintf(stderr, "hmmesh: %s: cannot be read: %s\n", argv[1], why.c_str());
        return kExitFailed;
    }
    const std::uint8_t* bytes = file->Data();
    std::uint32_t size = 0;
    CResourceArchive archive;
    if (argc == 2) {
        if (file->Size() > UINT32_MAX) {
            std::fprintf(stderr, "hmmesh: %s: too large\n", argv[1]);
            return kExitFailed;
        }
        size = static_cast<std::uint32_t>(file->Size());
    } else {
        if (!archive.OpenView(std::move(file))) {
            std::fprintf(stderr, "hmmesh: %s: not an archive\n", argv[1]);
            return kExitFailed;
        }
        if (!archive.FindEntry(argv[2], &bytes, &size)) {
            std::fprintf(stderr, "hmmesh: %s: no entry \"%s\"\n", argv[1], argv[2]);
            return kExitFailed;
        }
    }
    const char* name = argc == 2 ? argv[1] : argv[2];
    CMeshObject mesh;
    if (FAILED(mesh.Load(bytes, size))) {
        std::fprintf(stderr, "hmmesh: %s: not a loadable X file\n", name);
        return kExitFailed;
    }
    // The loader leaves out what it cannot read and still succeeds; the
    // screensaver would then draw less than the file describes.
    std::vector<XFileObject> objects;
    const std::string dropped =
        ReadXFile(bytes, size, &objects) ? FirstDropped(objects, mesh.Root()->FirstChild()) : "the file";
    if (!dropped.empty()) {
        std::fprintf(stderr, "hmmesh: %s: %s cannot be read and is left out\n", name, dropped.c_str());
        return kExitFailed;
    }
    PrintNode(mesh.Root(), 0);
    return std::fflush(stdout) == 0 ? 0 : kExitFailed;
}
