// hmpack: makes, lists and reads resource.dat archives.
//
//   hmpack pack DIR OUT        pack a folder tree (names stored lower-case)
//   hmpack list ARCHIVE        every entry a lookup can reach: "path size"
//   hmpack cat ARCHIVE PATH    one entry's bytes to stdout
//
// Exit status: 0 done; 1 refused, not found or not written; 2 the archive does
// not open, or (list) is damaged: list still prints what a lookup reaches and
// then says where the damage starts; 64 wrong usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/ArchiveWriter.h"
#include "assets/ResourceArchive.h"
#include "platform/sdl/PosixFile.h"

namespace {
constexpr int kExitFailed = 1;
constexpr int kExitNoArchive = 2;
constexpr int kExitUsage = 64;
// Deeper than any path that fits a lookup's 260-byte buffer.
constexpr int kMaxListDepth = 260;

int Usage() {
    std::fprintf(stderr,
                 "usage: hmpack pack DIR OUT\n"
                 "       hmpack list ARCHIVE\n"
                 "       hmpack cat ARCHIVE PATH\n");
    return kExitUsage;
}

int Pack(const char* folder, const char* out) {
    ArchiveWriter writer;
    std::string error;
    if (!PackDirectory(folder, &writer, &error) || !WriteArchiveFile(out, writer.Build(), &error)) {
        std::fprintf(stderr, "hmpack: %s\n", error.c_str());
        return kExitFailed;
    }
    return 0;
}

// Reads an existing archive without creating one where none is.
bool OpenArchive(const char* path, CResourceArchive* archive, const MappedFile** view) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "hmpack: %s: no such archive\n", path);
        return false;
    }
    std::string why;
    std::unique_ptr<MappedFile> file = MapFileReadOnly(path, &why);
    if (!file) {
        std::fprintf(stderr, "hmpack: %s: %s\n", path, why.c_str());
        return false;
    }
    const MappedFile* read = file.get();
    if (!archive->OpenView(std::move(file))) {
        std::fprintf(stderr, "hmpack: %s: not an archive (no root chunk)\n", path);
        return false;
    }
    *view = read;
    return true;
}

// A bounds-checked walk over the chunk tree, independent of the lookup, so
// that list can show what is stored and then ask the lookup what it reaches.
struct Chunk {
    std::uint16_t identifier;
    const std::uint8_t* payload;
    const std::uint8_t* end;
};

// The first place where the tree stops being chunks laid back to back: a cut
// or overwritten file. The lookup treats it as the end of its parent, so what
// lies beyond is lost to the program too.
struct Damage {
    const std::uint8_t* base = nullptr;
    std::string first;

    void Note(const std::uint8_t* at, const std::string& what) { NoteWhole(what + " at offset " + std::to_string(at - base)); }
    void NoteWhole(const std::string& what) {
        if (first.empty()) first = what;
    }
};

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The children of a payload in order, up to the first that is not a chunk;
// anything but an exact fit of whole chunks is noted as damage.
std::vector<Chunk> Children(const std::uint8_t* begin, const std::uint8_t* end, Damage* damage) {
    std::vector<Chunk> children;
    while (begin < end) {
        const auto left = static_cast<std::size_t>(end - begin);
        if (left < 6) {
            damage->Note(begin, std::to_string(left) + " stray bytes, too few for a chunk header,");
            break;
        }
        const std::uint32_t length = ReadU32(begin + 2);
        if (length < 6) {
            damage->Note(begin, "a chunk of length " + std::to_string(length));
            break;
        }
        if (length > left) {
            damage->Note(begin, "a chunk of " + std::to_string(length) + " bytes with only " + std::to_string(left) +
                                    " left in its parent");
            break;
        }
        children.push_back({static_cast<std::uint16_t>(begin[0] | (begin[1] << 8)), begin + 6, begin + length});
        begin += length;
    }
    return children;
}

const Chunk* FirstChild(const std::vector<Chunk>& children, std::uint16_t identifier) {
    for (const Chunk& child : children) {
        if (child.identifier == identifier) return &child;
    }
    return nullptr;
}

bool NameOf(const Chunk& owner, std::string* name, Damage* damage) {
    const std::vector<Chunk> children = Children(owner.payload, owner.end, damage);
    const Chunk* chunk = FirstChild(children, CResourceArchive::kNameChunk);
    if (chunk == nullptr) return false;
    const void* zero = std::memchr(chunk->payload, 0, static_cast<std::size_t>(chunk->end - chunk->payload));
    const auto* stop = zero != nullptr ? static_cast<const std::uint8_t*>(zero) : chunk->end;
    name->assign(reinterpret_cast<const char*>(chunk->payload), static_cast<std::size_t>(stop - chunk->payload));
    return true;
}

void ListFolder(CResourceArchive& archive, const std::uint8_t* begin, const std::uint8_t* end,
                const std::string& prefix, int depth, Damage* damage) {
    if (depth > kMaxListDepth) {
        std::fprintf(stderr, "hmpack: warning: folders nested too deep under \"%s\" are not listed\n", prefix.c_str());
        return;
    }
    for (const Chunk& child : Children(begin, end, damage)) {
        if (child.identifier != CResourceArchive::kFolderChunk && child.identifier != CResourceArchive::kFileChunk) {
            continue;
        }
        const bool isFile = child.identifier == CResourceArchive::kFileChunk;
        std::string name;
        if (!NameOf(child, &name, damage)) {
            std::fprintf(stderr, "hmpack: warning: a %s without a name under \"%s\" ends lookups there\n",
                         isFile ? "file" : "folder", prefix.c_str());
            continue;
        }
        const std::string path = prefix + name;
        if (!isFile) {
            ListFolder(archive, child.payload, child.end, path + "/", depth + 1, damage);
            continue;
        }
        const std::vector<Chunk> parts = Children(child.payload, child.end, damage);
        const Chunk* data = FirstChild(parts, CResourceArchive::kDataChunk);
        const std::uint8_t* found = nullptr;
        std::uint32_t size = 0;
        if (data != nullptr && archive.FindEntry(path.c_str(), &found, &size) && found == data->payload) {
            std::printf("%s %u\n", path.c_str(), static_cast<unsigned>(size));
        } else {
            std::fprintf(stderr, "hmpack: warning: \"%s\" is stored but a lookup does not reach it\n", path.c_str());
        }
    }
}

int List(const char* archivePath) {
    CResourceArchive archive;
    const MappedFile* view = nullptr;
    if (!OpenArchive(archivePath, &archive, &view)) return kExitNoArchive;
    const std::uint8_t* base = view->Data();
    const std::size_t rootLength = ReadU32(base + 2);
    Damage damage;
    damage.base = base;
    // A root that claims more than the file holds is the mark of a cut file;
    // one that ends early leaves bytes no lookup can reach.
    if (rootLength > view->Size()) {
        damage.NoteWhole("the root chunk claims " + std::to_string(rootLength) + " bytes but the file has " +
                         std::to_string(view->Size()));
    } else if (rootLength < view->Size()) {
        damage.Note(base + rootLength, std::to_string(view->Size() - rootLength) + " bytes after the root chunk");
    }
    ListFolder(archive, base + 6, base + std::min(rootLength, view->Size()), "", 0, &damage);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "hmpack: cannot write to standard output\n");
        return kExitFailed;
    }
    if (!damage.first.empty()) {
        std::fprintf(stderr, "hmpack: %s: damaged archive: %s\n", archivePath, damage.first.c_str());
        return kExitNoArchive;
    }
    return 0;
}

int Cat(const char* archivePath, const char* entry) {
    CResourceArchive archive;
    const MappedFile* view = nullptr;
    if (!OpenArchive(archivePath, &archive, &view)) return kExitNoArchive;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    if (!archive.FindEntry(entry, &bytes, &size)) {
        std::fprintf(stderr, "hmpack: %s: no entry \"%s\"\n", archivePath, entry);
        return kExitFailed;
    }
    if (std::fwrite(bytes, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "hmpack: cannot write to standard output\n");
        return kExitFailed;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "cat" && argc == 4) return Cat(argv[2], argv[3]);
    return Usage();
}
