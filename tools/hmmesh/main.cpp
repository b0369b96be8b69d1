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
// load; 64 wrong usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "assets/ResourceArchive.h"
#include "graphics/MeshObject.h"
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

// Maps an existing file without creating one where none is.
std::unique_ptr<MappedFile> MapExisting(const char* path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    return MapFileReadOnly(path);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return Usage();
    std::unique_ptr<MappedFile> file = MapExisting(argv[1]);
    if (!file) {
        std::fprintf(stderr, "hmmesh: %s: cannot be read\n", argv[1]);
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
    CMeshObject mesh;
    if (FAILED(mesh.Load(bytes, size))) {
        std::fprintf(stderr, "hmmesh: %s: not a loadable X file\n", argc == 2 ? argv[1] : argv[2]);
        return kExitFailed;
    }
    PrintNode(mesh.Root(), 0);
    return std::fflush(stdout) == 0 ? 0 : kExitFailed;
}
