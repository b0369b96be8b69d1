#include "assets/ResourceArchive.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Only A-Z: stored names are plain bytes, and any other byte (UTF-8 included)
// must compare exactly as written.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

CResourceArchive& CResourceArchive::Instance() {
    static CResourceArchive archive;
    return archive;
}

bool CResourceArchive::Open(System& system, const char* path) {
    if (path == nullptr) return false;
    return OpenView(system.MapFile(path));
}

bool CResourceArchive::OpenView(std::unique_ptr<MappedFile> file) {
    if (!file || file->Data() == nullptr || file->Size() < kHeaderSize) return false;
    const std::uint8_t* base = file->Data();
    const std::uint32_t rootLength = ReadU32(base + 2);
    if (rootLength < kHeaderSize) return false;
    // A root longer than the file is a truncated archive: bounding it by the
    // file keeps every entry that is wholly present reachable, while each child
    // is still checked against this bound before it is read.
    const std::size_t visible = std::min<std::size_t>(rootLength, file->Size());

    if (view) retiredViews.push_back(std::move(view));
    view = std::move(file);
    cursors.clear();
    cursors.push_back({ReadU16(base), rootLength, base + kHeaderSize, base + visible});
    return true;
}

void CResourceArchive::HoldOnly(const std::vector<const char*>& paths) {
    if (!IsOpen()) return;
    std::vector<const std::uint8_t*> held;
    for (const char* path : paths) {
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        if (FindEntry(path, &bytes, &size)) held.push_back(bytes);
    }
    ReleaseFileData(held);
}

// Lookups read chunk headers and names only, until one hands out a file's
// data: until then the data can give its memory back. The scan is the
// lookups' own: a child that cannot be a chunk ends its siblings' scan.
void CResourceArchive::ReleaseFileData(const std::vector<const std::uint8_t*>& held) {
    struct Level {
        const std::uint8_t* from;
        const std::uint8_t* end;
        bool inFile;
    };
    const std::uint8_t* base = view->Data();
    std::vector<Level> levels{{cursors.front().payload, cursors.front().end, false}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (static_cast<std::size_t>(level.end - level.from) < kHeaderSize) {
            levels.pop_back();
            continue;
        }
        const std::uint16_t identifier = ReadU16(level.from);
        const std::uint32_t length = ReadU32(level.from + 2);
        if (length < kHeaderSize || length > static_cast<std::size_t>(level.end - level.from)) {
            levels.pop_back();
            continue;
        }
        const std::uint8_t* payload = level.from + kHeaderSize;
        const std::uint8_t* end = level.from + length;
        const bool inFile = level.inFile;
        level.from = end;
        if (identifier == kFolderChunk || identifier == kFileChunk)
            levels.push_back({payload, end, identifier == kFileChunk});
        else if (identifier == kDataChunk && inFile && std::find(held.begin(), held.end(), payload) == held.end())
            view->Release(static_cast<std::size_t>(payload - base), static_cast<std::size_t>(end - payload));
    }
}

void CResourceArchive::LetGo(const std::uint8_t* bytes, std::uint32_t size) {
    if (!view || bytes == nullptr) return;
    const std::uint8_t* base = view->Data();
    if (bytes < base || static_cast<std::size_t>(bytes - base) > view->Size() ||
        size > view->Size() - static_cast<std::size_t>(bytes - base))
        return;
    view->Release(static_cast<std::size_t>(bytes - base), size);
}

void CResourceArchive::Close() {
    cursors.clear();
    view.reset();
    retiredViews.clear();
}

std::uint32_t CResourceArchive::PayloadSize() const {
    const ChunkCursor& current = cursors.back();
    return static_cast<std::uint32_t>(current.end - current.payload);
}

bool CResourceArchive::DescendToChild(std::uint16_t identifier, std::uint32_t ordinal) {
    return DescendFrom(cursors.back().payload, identifier, ordinal);
}

// A child that cannot be a chunk (shorter than its header, or reaching past its
// parent) ends the scan: its length cannot be trusted to find the next sibling.
bool CResourceArchive::DescendFrom(const std::uint8_t* position, std::uint16_t identifier, std::uint32_t ordinal) {
    const ChunkCursor& parent = cursors.back();
    while (static_cast<std::size_t>(parent.end - position) >= kHeaderSize) {
        const std::uint16_t childIdentifier = ReadU16(position);
        const std::uint32_t childLength = ReadU32(position + 2);
        if (childLength < kHeaderSize || childLength > static_cast<std::size_t>(parent.end - position)) return false;
        if (childIdentifier == identifier) {
            if (ordinal == 0) {
                cursors.push_back({childIdentifier, childLength, position + kHeaderSize, position + childLength});
                return true;
            }
            --ordinal;
        }
        position += childLength;
    }
    return false;
}

void CResourceArchive::Ascend() {
    if (cursors.size() > 1) cursors.pop_back();
}

void CResourceArchive::ResetToRoot() {
    if (!cursors.empty()) cursors.resize(1);
}

bool CResourceArchive::CurrentNameEquals(const char* component, std::size_t length) const {
    // The stored name ends at its zero byte; one that runs to the end of its
    // chunk without one matches nothing rather than reading on.
    const std::uint8_t* stored = PayloadAddress();
    return length < PayloadSize() && std::memcmp(stored, component, length) == 0 && stored[length] == 0;
}

// Leaves the matching child current. A child of the sought kind without a name
// ends the search even when a later sibling would match.
// Child i+1 of a kind is the first of that kind after child i, so the scan
// resumes there instead of counting from the start again: one pass per level.
bool CResourceArchive::FindChildByName(std::uint16_t identifier, const char* component, std::size_t length) {
    const std::uint8_t* from = PayloadAddress();
    for (;;) {
        if (!DescendFrom(from, identifier, 0)) return false;
        from = cursors.back().payload - kHeaderSize + cursors.back().length;
        if (!DescendToChild(kNameChunk, 0)) return false;
        const bool equal = CurrentNameEquals(component, length);
        Ascend();
        if (equal) return true;
        Ascend();
    }
}

bool CResourceArchive::FindEntry(const char* name, const std::uint8_t** bytes, std::uint32_t* size) {
    if (!IsOpen() || name == nullptr || bytes == nullptr || size == nullptr) return false;

    char work[kMaxPath];
    std::size_t length = 0;
    while (length < kMaxPath && name[length] != '\0') {
        work[length] = LowerAscii(name[length]);
        ++length;
    }
    if (length == kMaxPath) return false;  // no room for the terminating zero
    work[length] = '\0';

    ResetToRoot();
    std::size_t position = 0;
    while (position < length && IsSeparator(work[position])) ++position;
    for (;;) {
        const std::size_t start = position;
        while (position < length && !IsSeparator(work[position])) ++position;
        const std::size_t componentLength = position - start;
        while (position < length && IsSeparator(work[position])) ++position;
        if (position == length) {
            if (!FindChildByName(kFileChunk, work + start, componentLength)) return false;
            if (!DescendToChild(kDataChunk, 0)) return false;
            if (!view->Restore(static_cast<std::size_t>(PayloadAddress() - view->Data()), PayloadSize())) return false;
            *bytes = PayloadAddress();
            *size = PayloadSize();
            return true;
        }
        if (!FindChildByName(kFolderChunk, work + start, componentLength)) return false;
    }
}
