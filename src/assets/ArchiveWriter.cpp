/*
 * Packs folders and files into one nested run of length-prefixed chunks. PackDirectory walks the
 * disk in sorted order and passes what it finds to AddFile and AddFolder, which both go through
 * Add; Add checks the path, grows the node tree and adds the exact cost in bytes to archiveSize.
 * Build then turns the tree into bytes, relying on that running total for the root length, so the
 * tree and the total must always change together. WriteArchiveFile is independent of the writer
 * and takes the finished bytes.
 */
#include "assets/ArchiveWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "assets/ResourceArchive.h"

// A folder uses children and leaves bytes empty; a file does the reverse. The root node has no
// name, and Build writes only its children.
struct ArchiveWriter::Node {
    std::string name;
    bool isFile = false;
    std::vector<std::uint8_t> bytes;
    std::vector<std::unique_ptr<Node>> children;

    // The kind is part of the match, so a file and a folder may share a name under one parent,
    // just as the reader looks them up by separate chunk identifiers.
    Node* FindChild(const std::string& childName, bool file) const {
        for (const auto& child : children) {
            if (child->isFile == file && child->name == childName) return child.get();
        }
        return nullptr;
    }
};

namespace {
// Widened to 64 bits so that sums of chunk sizes cannot wrap before Add compares them with the
// 32-bit limit.
constexpr std::uint64_t kHeader = CResourceArchive::kHeaderSize;

// Header, characters and the closing zero: "bg.jpg" takes 6 + 6 + 1 = 13 bytes.
std::uint64_t NameChunkSize(const std::string& name) { return kHeader + name.size() + 1; }

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

// The narrowing loses nothing, because Add keeps the whole archive, and so each chunk in it,
// within 32 bits. Bytes go out lowest first whatever the host's order: a length of 300 (0x12C)
// becomes 2C 01 00 00.
void PutHeader(std::vector<std::uint8_t>* out, std::uint16_t identifier, std::uint64_t length) {
    const auto value = static_cast<std::uint32_t>(length);
    const std::uint8_t header[6] = {
        static_cast<std::uint8_t>(identifier), static_cast<std::uint8_t>(identifier >> 8),
        static_cast<std::uint8_t>(value),      static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    out->insert(out->end(), header, header + 6);
}

void PutName(std::vector<std::uint8_t>* out, const std::string& name) {
    PutHeader(out, CResourceArchive::kNameChunk, NameChunkSize(name));
    out->insert(out->end(), name.begin(), name.end());
    out->push_back(0);
}

// Error texts end up on a terminal; a zero byte would cut them short.
std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

// Never returns an empty list: "" gives one empty part, and "a//b" gives "a", "" and "b". Empty
// parts are kept so that CheckName refuses doubled, leading and trailing slashes.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}
}  // namespace

// An archive with nothing in it is still a root header, hence the starting size of 6.
ArchiveWriter::ArchiveWriter() : root(std::make_unique<Node>()), archiveSize(kHeader) {}
// Defined here because destroying the unique_ptr needs the complete Node, which the header only
// declares.
ArchiveWriter::~ArchiveWriter() = default;

bool ArchiveWriter::CheckName(const std::string& name, std::string* error) {
    const char* why = nullptr;
    if (name.empty()) {
        why = "is empty";
    } else if (name == "." || name == "..") {
        // The reader gives these names no special meaning.
        why = "is not a plain name";
    } else if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        // The reader splits paths at both characters, so a stored name holding either could never
        // be matched.
        why = "contains a path separator ('/' or '\\')";
    } else if (name.find('\0') != std::string::npos) {
        why = "contains a zero byte";
    } else if (name.size() >= CResourceArchive::kMaxPath) {
        why = "is longer than 259 bytes";
    }
    if (why == nullptr) return true;
    SetError(error, "name \"" + Shown(name) + "\" " + why);
    return false;
}

std::string ArchiveWriter::LowerName(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Add moves the bytes out only once every check has passed, but they already belong to this call:
// a caller who moved a vector in does not get it back on refusal.
bool ArchiveWriter::AddFile(const std::string& path, std::vector<std::uint8_t> bytes, std::string* error) {
    return Add(path, true, &bytes, error);
}

bool ArchiveWriter::AddFolder(const std::string& path, std::string* error) { return Add(path, false, nullptr, error); }

bool ArchiveWriter::Add(const std::string& path, bool isFile, std::vector<std::uint8_t>* bytes, std::string* error) {
    if (path.size() >= CResourceArchive::kMaxPath) {
        SetError(error, "path \"" + path + "\" is 260 bytes or longer; lookups cannot reach it");
        return false;
    }
    std::vector<std::string> parts = SplitPath(path);
    for (std::string& part : parts) {
        std::string why;
        if (!CheckName(part, &why)) {
            SetError(error, "path \"" + Shown(path) + "\": " + why);
            return false;
        }
        // Lowered before any search, since FindChild compares exactly and the tree holds
        // lower-case names.
        part = LowerName(part);
    }

    // Work out the growth first so that a refusal leaves the tree untouched.
    const std::size_t folderCount = isFile ? parts.size() - 1 : parts.size();
    std::uint64_t growth = 0;
    Node* node = root.get();
    std::size_t existing = 0;
    // Ends with node at the deepest folder already present and existing as the number of parts it
    // covers. For "a/b/c.txt" with only "a" there, existing is 1 and folderCount 2, so just "b"
    // has to be created below node.
    while (existing < folderCount && node != nullptr) {
        Node* child = node->FindChild(parts[existing], false);
        if (child == nullptr) break;
        node = child;
        ++existing;
    }
    for (std::size_t i = existing; i < folderCount; ++i) growth += kHeader + NameChunkSize(parts[i]);
    if (isFile) {
        const std::string& fileName = parts.back();
        // Only when all folders exist is node the file's real parent; otherwise a file of the same
        // name higher up would be taken for a duplicate.
        if (existing == folderCount && node->FindChild(fileName, true) != nullptr) {
            SetError(error, "path \"" + path + "\": a file of that name (in lower case) is already there");
            return false;
        }
        // Must agree with ChunkSize. Adding "scene01/bg.jpg" with 100 bytes to an empty writer
        // costs 20 for the folder and 6 + 13 + 6 + 100 = 125 for the file, taking archiveSize from
        // 6 to 151.
        growth += kHeader + NameChunkSize(fileName) + kHeader + bytes->size();
    }
    if (archiveSize + growth > std::numeric_limits<std::uint32_t>::max()) {
        SetError(error, "path \"" + path + "\": the archive would outgrow 4 GiB");
        return false;
    }

    for (std::size_t i = existing; i < folderCount; ++i) {
        auto folder = std::make_unique<Node>();
        folder->name = parts[i];
        node->children.push_back(std::move(folder));
        // The nodes live on the heap, so this pointer stays good when a children vector
        // reallocates.
        node = node->children.back().get();
    }
    if (isFile) {
        auto file = std::make_unique<Node>();
        file->name = parts.back();
        file->isFile = true;
        file->bytes = std::move(*bytes);
        node->children.push_back(std::move(file));
    }
    archiveSize += growth;
    return true;
}

namespace {
// A template because Node is private to ArchiveWriter: a free function cannot name the type, but
// it can deduce it.
template <typename NodeT>
std::uint64_t ChunkSize(const NodeT& node) {
    if (node.isFile) return kHeader + NameChunkSize(node.name) + kHeader + node.bytes.size();
    std::uint64_t size = kHeader + NameChunkSize(node.name);
    for (const auto& child : node.children) size += ChunkSize(*child);
    return size;
}

// A chunk's length precedes its contents, so each level measures its whole subtree again before
// writing it: the file in "a/b/f" is measured three times.
template <typename NodeT>
void PutChunk(std::vector<std::uint8_t>* out, const NodeT& node) {
    if (node.isFile) {
        PutHeader(out, CResourceArchive::kFileChunk, ChunkSize(node));
        PutName(out, node.name);
        PutHeader(out, CResourceArchive::kDataChunk, kHeader + node.bytes.size());
        out->insert(out->end(), node.bytes.begin(), node.bytes.end());
        return;
    }
    PutHeader(out, CResourceArchive::kFolderChunk, ChunkSize(node));
    PutName(out, node.name);
    for (const auto& child : node.children) PutChunk(out, *child);
}
}  // namespace

std::vector<std::uint8_t> ArchiveWriter::Build() const {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(archiveSize));
    // The root gets a header but no name chunk. Its length is the running total, not a fresh
    // measurement, so a mismatch with PutChunk's output would give a wrong root length.
    PutHeader(&out, rootIdentifier, archiveSize);
    for (const auto& child : root->children) PutChunk(&out, *child);
    return out;
}

namespace {
namespace fs = std::filesystem;

// The reason of the call that just failed, read before anything else can
// change errno.
std::string LastReason() {
    const int code = errno;
    return std::strerror(code);
}

bool ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        SetError(error, "cannot read " + path.string() + ": " + LastReason());
        return false;
    }
    bytes->clear();
    std::uint8_t block[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes->insert(bytes->end(), block, block + got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart. The reason is
    // saved before fclose can change errno.
    const bool failed = std::ferror(in) != 0;
    const std::string reason = failed ? LastReason() : std::string();
    std::fclose(in);
    if (failed) SetError(error, "cannot read " + path.string() + ": " + reason);
    return !failed;
}

// prefix is empty or ends in '/'. A failure does not undo earlier additions, so the writer may be
// left holding part of the folder.
bool PackFolder(const fs::path& folder, const std::string& prefix, ArchiveWriter* writer, std::string* error) {
    struct Item {
        std::string stored;
        std::string onDisk;
        fs::path path;
    };
    std::vector<Item> items;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string why;
        if (!ArchiveWriter::CheckName(name, &why)) {
            SetError(error, it->path().string() + ": " + why);
            return false;
        }
        items.push_back({ArchiveWriter::LowerName(name), name, it->path()});
    }
    // A failed open or increment also ends the loop above, so without this test a partial listing
    // would pass for a complete one.
    if (ec) {
        SetError(error, "cannot list " + folder.string() + ": " + ec.message());
        return false;
    }
    // The spelling on disk breaks ties, so "BG.jpg" comes before "bg.jpg" and the error below
    // names them in a fixed order. Sorting also makes equal stored names neighbours, so comparing
    // adjacent items is enough.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.stored != b.stored ? a.stored < b.stored : a.onDisk < b.onDisk;
    });
    // Two folders would merge silently and two files would shadow each other.
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (items[i].stored == items[i - 1].stored) {
            SetError(error, items[i - 1].path.string() + " and " + items[i].onDisk + " differ only in letter case");
            return false;
        }
    }

    for (const Item& item : items) {
        const std::string archivePath = prefix + item.stored;
        // symlink_status looks at the link itself and status at what it leads to. Their error code
        // is not tested: a failed query or a dangling link yields neither a regular file nor a
        // folder and ends in the refusal below.
        const fs::file_status link = fs::symlink_status(item.path, ec);
        const fs::file_status target = fs::status(item.path, ec);
        if (fs::is_regular_file(target)) {
            std::vector<std::uint8_t> bytes;
            if (!ReadWholeFile(item.path, &bytes, error)) return false;
            std::string why;
            if (!writer->AddFile(archivePath, std::move(bytes), &why)) {
                SetError(error, item.path.string() + ": " + why);
                return false;
            }
        } else if (fs::is_directory(target) && !fs::is_symlink(link)) {
            std::string why;
            // Added explicitly before descending, so that an empty folder is stored too.
            if (!writer->AddFolder(archivePath, &why)) {
                SetError(error, item.path.string() + ": " + why);
                return false;
            }
            if (!PackFolder(item.path, archivePath + "/", writer, error)) return false;
        } else {
            // A linked folder could lead back to an ancestor; anything else has no bytes to pack.
            SetError(error, item.path.string() + ": not a regular file or folder");
            return false;
        }
    }
    return true;
}
}  // namespace

// This test follows links, so the starting folder may itself be a link, unlike the folders below
// it.
bool PackDirectory(const std::filesystem::path& folder, ArchiveWriter* writer, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        SetError(error, folder.string() + ": not a folder");
        return false;
    }
    return PackFolder(folder, "", writer, error);
}

bool WriteArchiveFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    fs::path partial = path;
    // Appends to the file name rather than adding a path component: "resource.dat" becomes
    // "resource.dat.partial" in the same folder, where a rename need not cross file systems.
    partial += ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (out == nullptr) {
        SetError(error, "cannot write " + partial.string() + ": " + LastReason());
        return false;
    }
    // Each step's reason is taken at that step: the clean-up after it would
    // overwrite errno (and report "Success").
    std::string reason;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) reason = LastReason();
    // Buffered bytes may reach the disk only here or at fclose, so a full disk can show up after
    // fwrite has succeeded.
    if (std::fflush(out) != 0 && reason.empty()) reason = LastReason();
    // fclose stands first in the condition so that the stream is closed even after an earlier
    // failure; the second test keeps the first reason.
    if (std::fclose(out) != 0 && reason.empty()) reason = LastReason();
    if (!reason.empty()) {
        std::remove(partial.c_str());
        SetError(error, "cannot write " + partial.string() + ": " + reason);
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        reason = LastReason();
        std::remove(partial.c_str());
        SetError(error, "cannot replace " + path.string() + ": " + reason);
        return false;
    }
    return true;
}
