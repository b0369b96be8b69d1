#pragma once
// Builds resource.dat in memory: folders and files added by relative path,
// names stored lower-case, every chunk laid out as CResourceArchive reads it.
//
//   ArchiveWriter writer;
//   writer.AddFile("scene01/bg.jpg", bytes, &error);   // creates scene01
//   std::vector<std::uint8_t> archive = writer.Build();
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ArchiveWriter {
public:
    ArchiveWriter();
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // path: components separated by '/', each a plain name (see CheckName);
    // A-Z are stored as a-z. Missing folders are created. Refuses a file that
    // is already there, a path of 260 bytes or more (lookups could never reach
    // it) and an archive that would outgrow 32-bit lengths; on refusal nothing
    // changes and error (when given) says why.
    bool AddFile(const std::string& path, std::vector<std::uint8_t> bytes, std::string* error = nullptr);
    // Adds a folder (and its parents); an existing folder is accepted.
    bool AddFolder(const std::string& path, std::string* error = nullptr);

    // Children are written in the order they were added.
    std::vector<std::uint8_t> Build() const;
    std::uint64_t ArchiveSize() const { return archiveSize; }

    // The root chunk's identifier is not examined by readers; 0 unless set.
    void SetRootIdentifier(std::uint16_t identifier) { rootIdentifier = identifier; }

    // A plain name: not empty, not "." or "..", no '/', '\' or zero byte, at
    // most 259 bytes.
    static bool CheckName(const std::string& name, std::string* error);
    // A-Z to a-z; every other byte unchanged, as lookups compare.
    static std::string LowerName(std::string name);

private:
    struct Node;
    bool Add(const std::string& path, bool isFile, std::vector<std::uint8_t>* bytes, std::string* error);

    std::unique_ptr<Node> root;
    std::uint64_t archiveSize;
    std::uint16_t rootIdentifier = 0;
};

// Adds every file and folder below folder (sorted by stored name, so the
// result does not depend on the order the disk lists them). Symbolic links to
// files are followed; links to folders, devices, pipes and sockets are refused.
bool PackDirectory(const std::filesystem::path& folder, ArchiveWriter* writer, std::string* error);

// Writes beside the target and renames over it, so the target is never seen
// half written. False, with the failing step and its reason in *error, leaves
// the target as it was and removes the file beside it.
bool WriteArchiveFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error);
