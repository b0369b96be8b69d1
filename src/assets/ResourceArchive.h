#pragma once
// The packed asset file resource.dat: a tree of tagged chunks (folders, files,
// names, file data) held read-only as a whole: a copy read when the archive
// opens, so that the file changing on disk afterwards cannot reach the bytes.
// Lookups by path return a pointer into that copy and a byte count; nothing
// more is copied. A run names the entries it will read (HoldOnly): the
// other files' data give their memory back, as do the held ones once let
// go; a real file's copy reads such data from the file again if they are
// looked up, and the lookup fails if they are no longer what was read.
//
// Chunk: identifier (u16 LE), length (u32 LE, header included), payload.
// Folder (1): a name chunk, then folders and files. File (2): a name chunk and
// a data chunk (3). Name (4): the characters and one zero byte. The root
// chunk's identifier is not examined.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/System.h"

class CResourceArchive {
public:
    static constexpr std::uint16_t kFolderChunk = 1;
    static constexpr std::uint16_t kFileChunk = 2;
    static constexpr std::uint16_t kDataChunk = 3;
    static constexpr std::uint16_t kNameChunk = 4;
    static constexpr std::uint32_t kHeaderSize = 6;
    // The work buffer of a lookup; a path must fit with its terminating zero.
    static constexpr std::size_t kMaxPath = 260;

    CResourceArchive() = default;
    CResourceArchive(const CResourceArchive&) = delete;
    CResourceArchive& operator=(const CResourceArchive&) = delete;

    // Takes the file's bytes through System::MapFile (creating the file empty
    // when missing) and positions on the root chunk. False when it cannot be
    // read or holds no root chunk.
    bool Open(System& system, const char* path);
    // Adopts bytes already in memory; the same checks as Open.
    bool OpenView(std::unique_ptr<MappedFile> file);
    bool IsOpen() const { return !cursors.empty(); }
    // Frees the bytes of this and every earlier open. Every pointer FindEntry
    // handed out is invalid afterwards, so only the owner of the run calls
    // it, once every asset has been decoded (decoders copy what they keep);
    // lookups then fail as on an archive never opened, and it may be opened
    // again.
    void Close();

    // name: an archive path such as "Scene01/bg.jpg" ('/' or '\' separate
    // folders, A-Z match a-z). On success the bytes stay valid until Close,
    // the archive's end or LetGo. On failure the outputs are left as they were.
    bool FindEntry(const char* name, const std::uint8_t** bytes, std::uint32_t* size);
    // The bytes of a lookup that nobody reads any more, the entry decoded:
    // their memory may go until the entry is looked up again.
    void LetGo(const std::uint8_t* bytes, std::uint32_t size);
    // Every file's data but those of the paths give their memory back until
    // looked up: what a run will load stays as it was read, whatever then
    // happens to the file, and the rest of the archive costs it nothing.
    void HoldOnly(const std::vector<const char*>& paths);

    // The one archive of the program.
    static CResourceArchive& Instance();

private:
    struct ChunkCursor {
        std::uint16_t identifier;
        std::uint32_t length;         // as stored
        const std::uint8_t* payload;  // first payload byte inside the view
        const std::uint8_t* end;      // one past the last payload byte, never past the view
    };

    // Pushes the ordinal-th child (from 0) with the identifier; false leaves the stack as it was.
    bool DescendToChild(std::uint16_t identifier, std::uint32_t ordinal);
    // The same, counting from a child boundary inside the current payload.
    bool DescendFrom(const std::uint8_t* position, std::uint16_t identifier, std::uint32_t ordinal);
    void Ascend();
    void ResetToRoot();
    void ReleaseFileData(const std::vector<const std::uint8_t*>& held);
    const std::uint8_t* PayloadAddress() const { return cursors.back().payload; }
    std::uint32_t PayloadSize() const;
    bool CurrentNameEquals(const char* component, std::size_t length) const;
    bool FindChildByName(std::uint16_t identifier, const char* component, std::size_t length);

    std::unique_ptr<MappedFile> view;
    // Views of earlier successful opens: bytes handed out from them must stay valid.
    std::vector<std::unique_ptr<MappedFile>> retiredViews;
    std::vector<ChunkCursor> cursors;
};
