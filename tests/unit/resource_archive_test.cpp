#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/ArchiveWriter.h"
#include "assets/ResourceArchive.h"
#include "graphics/MeshObject.h"
#include "platform/fake/CallLog.h"
#include "platform/fake/FakeSystem.h"
#include "platform/sdl/PosixFile.h"
#include "platform/sdl/PosixSystem.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Tiny chunk builder: the fixtures are written byte for byte, independent of
// ArchiveWriter, so that the reader and the writer check each other.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The header takes six bytes: the identifier in two and the length in four, low byte first. The
// length is written as given, even if it does not match the payload, which is how the damaged
// archives are made.
Bytes ChunkWithLength(std::uint16_t identifier, std::uint32_t length, const Bytes& payload) {
    Bytes out = {static_cast<std::uint8_t>(identifier),     static_cast<std::uint8_t>(identifier >> 8),
                 static_cast<std::uint8_t>(length),         static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length >> 16),   static_cast<std::uint8_t>(length >> 24)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The length counts the header too, hence the 6. Data("hi") becomes 03 00 08 00 00 00 68 69:
// identifier 3, length 8, two bytes of text.
Bytes Chunk(std::uint16_t identifier, std::initializer_list<Bytes> children) {
    const Bytes payload = Join(children);
    return ChunkWithLength(identifier, static_cast<std::uint32_t>(payload.size() + 6), payload);
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
// The stored name ends in a zero byte that its length includes, so Name("a") is 8 bytes long.
Bytes Name(const std::string& name) { return Chunk(4, {Text(name), Bytes{0}}); }
Bytes Data(const std::string& data) { return Chunk(3, {Text(data)}); }
// File("a", "A") takes 21 bytes: a header of 6, a name chunk of 8 and a data chunk of 7. The sizes
// in the damaged trees below build on this.
Bytes File(const std::string& name, const std::string& data) { return Chunk(2, {Name(name), Data(data)}); }
Bytes Root(std::initializer_list<Bytes> children) { return Chunk(0, children); }

// A view over bytes it owns. The optional flag turns true when the view is destroyed, which shows
// when an archive lets go of it.
class MemoryFile : public MappedFile {
public:
    explicit MemoryFile(Bytes bytes, bool* destroyed = nullptr) : bytes(std::move(bytes)), destroyed(destroyed) {}
    ~MemoryFile() override {
        if (destroyed != nullptr) *destroyed = true;
    }
    const std::uint8_t* Data() const override { return bytes.data(); }
    std::size_t Size() const override { return bytes.size(); }

private:
    Bytes bytes;
    bool* destroyed;
};

// Opens a copy of the bytes and remembers where they live, so a test can tell
// whether a returned pointer lies inside the view.
struct OpenedArchive {
    explicit OpenedArchive(const Bytes& bytes) {
        auto file = std::make_unique<MemoryFile>(bytes);
        // Taken before the file is moved away. Moving the pointer leaves the object and its bytes
        // where they are, so both ends still describe the view inside the archive.
        begin = file->Data();
        end = begin + file->Size();
        opened = archive.OpenView(std::move(file));
    }

    // The entry's bytes, or nothing when the lookup fails; checks the failure
    // contract (outputs untouched) and the success contract (inside the view).
    std::optional<std::string> Find(const char* path) {
        // Its address lies outside the view, so a failed lookup that touched the pointer shows up.
        static const std::uint8_t sentinel = 0;
        const std::uint8_t* bytes = &sentinel;
        std::uint32_t size = 0xDEADBEEF;
        if (!archive.FindEntry(path, &bytes, &size)) {
            EXPECT_EQ(bytes, &sentinel) << "bytes changed by a failed lookup";
            EXPECT_EQ(size, 0xDEADBEEFu) << "size changed by a failed lookup";
            return std::nullopt;
        }
        EXPECT_GE(bytes, begin);
        // A pointer equal to end is allowed: the last entry of an archive stops exactly there.
        EXPECT_LE(bytes + size, end);
        // The checks above do not stop the test, so this return keeps a bad result from being read
        // outside the view.
        if (bytes < begin || bytes + size > end) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(bytes), size);
    }

    CResourceArchive archive;
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;
    bool opened = false;
};

struct LookupCase {
    const char* path;
    std::optional<std::string> expected;
};

// One archive with every situation the lookup distinguishes.
Bytes SampleArchive() {
    // The chunks 7 and 9 are neither folder nor file and must be stepped over, even though 9
    // carries the name bg.jpg. The folder scene01 comes before a file of the same name, dup.txt is
    // there twice, and swapped.bin has its data ahead of its name. Upper.txt is stored with a
    // capital, as the writer would not do.
    return Root({
        File("splash.jpg", "SPLASH"),
        Chunk(7, {Text("stepped over")}),
        Chunk(1, {Name("scene01"),
                  File("bg.jpg", "BG1"),
                  File("dup.txt", "first"),
                  File("dup.txt", "second"),
                  File("empty.bin", ""),
                  File("Upper.txt", "U"),
                  Chunk(9, {Name("bg.jpg")}),
                  Chunk(1, {Name("sub"), File("deep.ogg", "DEEP")})}),
        File("scene01", "FILE NAMED LIKE THE FOLDER"),
        File("", "EMPTY NAME"),
        Chunk(2, {Data("DATA FIRST"), Name("swapped.bin")}),
        Chunk(3, {Text("a data chunk in the root is no file")}),
    });
}

TEST(ResourceArchive, LooksUpPathsAsStored) {
    // The path asked for is lower-cased and both slashes separate; leading, repeated and trailing
    // ones drop out, so "\SCENE01\BG.JPG" and "/Scene01//bg.jpg" both seek bg.jpg in scene01.
    // Stored names are compared as they are, so Upper.txt cannot be reached by either spelling.
    // The last part of a path matches files only: "scene01" finds the file and "scene01/sub"
    // nothing. A path with no parts left, such as "//", seeks the file with the empty name.
    const LookupCase cases[] = {
        {"Scene01/bg.jpg", "BG1"},
        {"scene01\\bg.jpg", "BG1"},
        {"/Scene01//bg.jpg", "BG1"},
        {"\\SCENE01\\BG.JPG", "BG1"},
        {"scene01/bg.jpg/", "BG1"},
        {"splash.jpg", "SPLASH"},
        {"scene01", "FILE NAMED LIKE THE FOLDER"},
        {"scene01/", "FILE NAMED LIKE THE FOLDER"},
        {"", "EMPTY NAME"},
        {"//", "EMPTY NAME"},
        {"scene01/dup.txt", "first"},
        {"scene01/empty.bin", ""},
        {"scene01/sub/deep.ogg", "DEEP"},
        {"swapped.bin", "DATA FIRST"},
        {"scene01/Upper.txt", std::nullopt},
        {"scene01/upper.txt", std::nullopt},
        {"scene01/bg.jp", std::nullopt},
        {"scene01/bg.jpgx", std::nullopt},
        {"bg.jpg", std::nullopt},
        {"sub/deep.ogg", std::nullopt},
        {"scene01/deep.ogg", std::nullopt},
        {"scene01/sub", std::nullopt},
        {"scene02/bg.jpg", std::nullopt},
    };
    OpenedArchive opened(SampleArchive());
    ASSERT_TRUE(opened.opened);
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string("path \"") + c.path + "\"");
        EXPECT_EQ(opened.Find(c.path), c.expected);
    }
}

TEST(ResourceArchive, ClosedArchiveFindsNothing) {
    // No bytes means no root chunk, so the open fails. The lookups below also check, inside Find,
    // that the outputs stay untouched.
    OpenedArchive never(Bytes{});
    EXPECT_FALSE(never.opened);
    EXPECT_FALSE(never.archive.IsOpen());
    EXPECT_EQ(never.Find("splash.jpg"), std::nullopt);
    EXPECT_EQ(never.Find(""), std::nullopt);
}

struct StructureCase {
    const char* name;
    Bytes archive;
    const char* path;
    std::optional<std::string> expected;
};

// Damaged or unusual trees: every one must open or fail cleanly, never read
// outside the view, never loop, and find exactly what is wholly present.
TEST(ResourceArchive, UnusualAndDamagedTrees) {
    // A length below the 6 bytes of the header cannot be stepped over: 0 would leave the scan on
    // the same chunk for good, and 5 would land inside the header.
    const Bytes zeroLength = ChunkWithLength(2, 0, {});
    const Bytes fiveLength = ChunkWithLength(2, 5, {});
    const Bytes wellFormed = Root({File("a", "A"), File("b", "B")});
    Bytes rootTooLong = wellFormed;
    // The well-formed root is 6 + 21 + 21 = 48 bytes long, so it now claims 148. The sum fits the
    // low byte and needs no carry.
    rootTooLong[2] = static_cast<std::uint8_t>(rootTooLong[2] + 100);
    Bytes rootShort = wellFormed;  // covers the first file only
    // 6 + 21 = 27, so the root ends right behind file a, while b still follows in the bytes.
    rootShort[2] = static_cast<std::uint8_t>(6 + File("a", "A").size());
    rootShort[3] = 0;
    // The data comes first so that the unended name is the very last byte of the view: a
    // comparison that looks for its zero would read past the end.
    Bytes nameWithoutZero = Root({File("x", "X"), Chunk(2, {Data("N"), Chunk(4, {Text("a")})})});

    // A broken child ends the scan of its parent, but what stands before it stays reachable. In
    // "child running past its folder" the child claims 40 bytes where its folder has 21 left. The
    // 40 dots behind the folder keep that range inside the file, so only the folder's own bound
    // can refuse it. The length 0xFFFFFFFF would wrap around if added to a 32-bit offset. In the
    // truncated header case four bytes are left where a header needs six.
    const StructureCase cases[] = {
        {"folder without a name stops the folder search",
         Root({Chunk(1, {File("bg.jpg", "NO")}), Chunk(1, {Name("scene01"), File("bg.jpg", "BG")})}),
         "scene01/bg.jpg", std::nullopt},
        {"folder without a name does not stop the file search",
         Root({Chunk(1, {File("bg.jpg", "NO")}), File("top", "TOP")}), "top", "TOP"},
        {"file without a name stops the file search",
         Root({Chunk(2, {Data("NO")}), File("a", "A")}), "a", std::nullopt},
        {"matching file without data fails even with a later twin",
         Root({Chunk(2, {Name("a")}), File("a", "A")}), "a", std::nullopt},
        {"other file without data is stepped over",
         Root({Chunk(2, {Name("z")}), File("a", "A")}), "a", "A"},
        {"name chunk without its zero byte matches nothing", nameWithoutZero, "a", std::nullopt},
        {"child of length 0 ends the scan", Root({File("a", "A"), zeroLength, File("b", "B")}), "b", std::nullopt},
        {"entries before a broken child stay reachable", Root({File("a", "A"), zeroLength, File("b", "B")}), "a",
         "A"},
        {"child of length 5 ends the scan", Root({fiveLength, File("b", "B")}), "b", std::nullopt},
        {"child running past its folder",
         Root({Chunk(1, {Name("f"), ChunkWithLength(2, 40, Join({Name("a"), Data("A")}))}), Text(std::string(40, '.'))}),
         "f/a", std::nullopt},
        {"child running past the file", Root({ChunkWithLength(2, 1000, Join({Name("a"), Data("A")}))}), "a",
         std::nullopt},
        {"huge child length", Root({ChunkWithLength(2, 0xFFFFFFFFu, Join({Name("a"), Data("A")}))}), "a",
         std::nullopt},
        {"data chunk longer than its file", Root({Chunk(2, {Name("a"), ChunkWithLength(3, 50, Text("A"))})}), "a",
         std::nullopt},
        {"truncated header at the end of the file",
         ChunkWithLength(0, 0xFFFFFFFFu, Join({File("a", "A"), Bytes{2, 0, 9, 0}})), "b", std::nullopt},
        {"root longer than the file is bounded by the file", rootTooLong, "b", "B"},
        {"root length bounds the search", rootShort, "b", std::nullopt},
        {"root of header only", Root({}), "", std::nullopt},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedArchive opened(c.archive);
        // Damage below the root does not keep an archive from opening; it shows only in the
        // lookups.
        ASSERT_TRUE(opened.opened);
        EXPECT_EQ(opened.Find(c.path), c.expected);
    }
}

TEST(ResourceArchive, RefusesFilesWithoutARootChunk) {
    // A root needs its six header bytes and a length that covers at least those. Five bytes fall
    // one short, and in the last case the length says 5 although a whole file follows.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"five bytes", {0, 0, 5, 0, 0}},
        {"root length below the header", ChunkWithLength(0, 5, Join({File("a", "A")}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedArchive opened(c.bytes);
        EXPECT_FALSE(opened.opened);
        EXPECT_EQ(opened.Find("a"), std::nullopt);
    }
}

TEST(ResourceArchive, PathsMustFitTheWorkBuffer) {
    // 259 bytes and the closing zero make 260, the longest path a lookup takes.
    const std::string name259(259, 'n');
    OpenedArchive opened(Root({File(name259, "LONG")}));
    ASSERT_TRUE(opened.opened);
    EXPECT_EQ(opened.Find(name259.c_str()), "LONG");
    // The leading separator would be skipped, but 260 bytes leave no room for the zero.
    EXPECT_EQ(opened.Find(("/" + name259).c_str()), std::nullopt);
    // Lower-cased and cut to 259 bytes, this path would match the stored name. It must be refused,
    // not shortened.
    EXPECT_EQ(opened.Find(std::string(5000, 'N').c_str()), std::nullopt);
}

TEST(ResourceArchive, ReopeningKeepsEarlierBytesAlive) {
    CResourceArchive archive;
    bool firstGone = false;
    bool secondGone = false;
    ASSERT_TRUE(archive.OpenView(std::make_unique<MemoryFile>(Root({File("a", "FIRST")}), &firstGone)));
    ASSERT_TRUE(archive.OpenView(std::make_unique<MemoryFile>(Root({File("a", "SECOND")}), &secondGone)));
    EXPECT_FALSE(firstGone) << "bytes handed out earlier must stay valid";
    // Three bytes hold no root, so this open fails. The lookup below shows that the second archive
    // stays in use after it.
    EXPECT_FALSE(archive.OpenView(std::make_unique<MemoryFile>(Bytes{1, 2, 3})));

    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(archive.FindEntry("a", &bytes, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "SECOND");
    // The failed open must not have released the view that the lookup has just read from.
    EXPECT_FALSE(secondGone);
}

TEST(ResourceArchive, CloseFreesTheBytesOfEveryOpenAndFindsNothingAfter) {
    CResourceArchive archive;
    bool firstGone = false;
    bool secondGone = false;
    ASSERT_TRUE(archive.OpenView(std::make_unique<MemoryFile>(Root({File("a", "FIRST")}), &firstGone)));
    ASSERT_TRUE(archive.OpenView(std::make_unique<MemoryFile>(Root({File("a", "SECOND")}), &secondGone)));
    // Releases the first view too, although the second open had already replaced it for lookups.
    // From here on no pointer handed out earlier may be used.
    archive.Close();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(archive.IsOpen());

    static const std::uint8_t sentinel = 0;
    const std::uint8_t* bytes = &sentinel;
    // An arbitrary value that the failed lookup must leave as it is.
    std::uint32_t size = 7;
    EXPECT_FALSE(archive.FindEntry("a", &bytes, &size));
    EXPECT_EQ(bytes, &sentinel);
    EXPECT_EQ(size, 7u);

    archive.Close();  // closing a closed archive changes nothing
    // Close is not final: the same object can be opened again and then finds the new bytes.
    ASSERT_TRUE(archive.OpenView(std::make_unique<MemoryFile>(Root({File("a", "THIRD")}))));
    ASSERT_TRUE(archive.FindEntry("a", &bytes, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "THIRD");
}

TEST(ResourceArchive, OpensThroughTheSystem) {
    CallLog log;
    FakeSystem system(log);
    system.files["/opt/hm/resource.dat"] = SampleArchive();
    CResourceArchive archive;
    // A failed open leaves the object closed but usable, as the next open on it shows.
    EXPECT_FALSE(archive.Open(system, "/opt/hm/missing.dat"));
    EXPECT_FALSE(archive.IsOpen());
    ASSERT_TRUE(archive.Open(system, "/opt/hm/resource.dat"));
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(archive.FindEntry("SPLASH.JPG", &bytes, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "SPLASH");
}

// --- The writer -------------------------------------------------------------

TEST(ArchiveWriter, WritesTheChunkLayout) {
    ArchiveWriter writer;
    std::string error;
    // Names are lower-cased when added, so "Dir" here and "dir" below become one folder. Entries
    // keep the order in which they were added.
    ASSERT_TRUE(writer.AddFile("Dir/A.txt", Text("hi"), &error)) << error;
    ASSERT_TRUE(writer.AddFile("Top", {}, &error)) << error;
    ASSERT_TRUE(writer.AddFolder("dir/Empty", &error)) << error;
    // The parts add up to 88 bytes: the root's header of 6, the folder of 60 and the file top of
    // 22. An empty file still has its data chunk, a header with nothing behind it.
    const Bytes expected =
        Root({Chunk(1, {Name("dir"), File("a.txt", "hi"), Chunk(1, {Name("empty")})}), File("top", "")});
    EXPECT_EQ(writer.Build(), expected);
    // The size computed by the writer must agree with what Build really produces.
    EXPECT_EQ(writer.ArchiveSize(), expected.size());
}

TEST(ArchiveWriter, RoundTripsThroughTheArchive) {
    Bytes binary(300);
    // As 7 is odd, the first 256 steps give each byte value once, zero included: i = 37 gives 259,
    // stored as 3.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 7);
    const std::string binaryText(binary.begin(), binary.end());
    // The entries return to scene01 after other folders, and spell it in two ways, so the writer
    // has to find the folder it already has.
    const struct {
        const char* path;
        std::string bytes;
    } entries[] = {
        {"Scene01/BG.jpg", "background"}, {"scene01/sub/Bats.X", binaryText}, {"splash.jpg", "splash"},
        {"scene02/Empty.ogg", ""},        {"scene01/zz.dds", "last"},
    };
    ArchiveWriter writer;
    for (const auto& e : entries) {
        std::string error;
        ASSERT_TRUE(writer.AddFile(e.path, Text(e.bytes), &error)) << error;
    }
    OpenedArchive opened(writer.Build());
    ASSERT_TRUE(opened.opened);
    for (const auto& e : entries) {
        SCOPED_TRACE(e.path);
        // The paths keep their capitals here: Bats.X is stored in lower case, and the lookup
        // lower-cases its path to match.
        EXPECT_EQ(opened.Find(e.path), e.bytes);
    }
}

TEST(ArchiveWriter, RefusesPathsThatAreNotPlainNames) {
    const std::string name259(259, 'n');
    // The string with a zero byte needs its explicit length, or it would end at the zero and be
    // the valid name "a". In the last case both parts fit by themselves, but the whole path has
    // 261 bytes, two more than the longest allowed.
    const std::string cases[] = {
        "", ".", "..", "a/../b", "a/./b", "/a", "a/", "a//b", "a\\b", std::string("a\0b", 3), std::string(260, 'n'),
        "d/" + name259,
    };
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("keep.txt", Text("K")));
    const Bytes before = writer.Build();
    for (const std::string& path : cases) {
        SCOPED_TRACE("path \"" + path + "\"");
        std::string error;
        EXPECT_FALSE(writer.AddFile(path, Text("x"), &error));
        EXPECT_FALSE(error.empty());
        // A refused path must leave nothing behind, not even a folder made on the way, such as "a"
        // for "a/../b".
        EXPECT_EQ(writer.Build(), before);
    }
    std::string error;
    EXPECT_FALSE(writer.AddFile("KEEP.txt", Text("again"), &error)) << "same name once lower-cased";
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    EXPECT_EQ(writer.Build(), before);
    // The longest name a lookup can still ask for is accepted, and the writer goes on working
    // after its refusals.
    EXPECT_TRUE(writer.AddFile(name259, Text("long"), &error)) << error;
}

// A folder of its own for a test, deleted with everything in it when the object goes out of scope.
// Two random numbers in the name keep runs at the same time apart.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        path = fs::temp_directory_path() / ("hm-archive-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    void Write(const std::string& relative, const std::string& text) const {
        // Makes the folders on the way, so a test can name a nested file directly.
        fs::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << text;
    }
    fs::path path;
};

TEST(ArchiveWriter, PacksAFolderInNameOrder) {
    TempFolder tree;
    tree.Write("Scene01/Zeta.txt", "z");
    tree.Write("Scene01/alpha.txt", "a");
    tree.Write("B.txt", "b");
    fs::create_directories(tree.path / "empty");

    ArchiveWriter packed;
    std::string error;
    ASSERT_TRUE(PackDirectory(tree.path, &packed, &error)) << error;
    // The order is that of the lower-cased names. Sorted by the bytes on disk, Scene01 would come
    // before empty and Zeta.txt before alpha.txt, since capitals sort ahead of small letters. The
    // empty folder is kept, with only its name inside.
    const Bytes expected = Root({File("b.txt", "b"), Chunk(1, {Name("empty")}),
                                 Chunk(1, {Name("scene01"), File("alpha.txt", "a"), File("zeta.txt", "z")})});
    EXPECT_EQ(packed.Build(), expected);
}

TEST(ArchiveWriter, PackRefusesUnreachableNames) {
    // A lookup takes a backslash for a separator, so a stored name with one could never be found.
    // Names that differ only in case would become the same name. This holds for folders as well:
    // dir and DIR are refused although the files in them differ. These cases need a file system
    // that tells case apart.
    const struct {
        const char* name;
        std::vector<std::string> files;
    } cases[] = {
        {"backslash in a name", {"ok.txt", "bad\\name.txt"}},
        {"names that differ only in case", {"dir/a.txt", "DIR/b.txt"}},
        {"files that differ only in case", {"x.TXT", "x.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tree;
        for (const std::string& file : c.files) tree.Write(file, "content");
        ArchiveWriter writer;
        std::string error;
        EXPECT_FALSE(PackDirectory(tree.path, &writer, &error));
        EXPECT_FALSE(error.empty());
    }
}

// --- The real file mapping --------------------------------------------------

class DiskSystem : public FakeSystem {
public:
    explicit DiskSystem(CallLog& log) : FakeSystem(log) {}
    std::unique_ptr<MappedFile> MapFile(const std::string& path) override { return MapFileReadOnly(path); }
};

TEST(PosixFile, MissingArchiveIsCreatedEmptyAndFailsToOpen) {
    TempFolder folder;
    const fs::path path = folder.path / "resource.dat";
    CallLog log;
    DiskSystem system(log);
    CResourceArchive archive;
    // The open fails for lack of a file, yet leaves an empty one at the path, as the next two
    // checks show.
    EXPECT_FALSE(archive.Open(system, path.c_str()));
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_FALSE(archive.Open(system, path.c_str())) << "the empty file left behind still fails";
    EXPECT_EQ(MapFileReadOnly(folder.path.string()), nullptr) << "a folder is no file";
}

TEST(PosixFile, WrittenArchiveOpensFromDisk) {
    TempFolder folder;
    const fs::path path = folder.path / "resource.dat";
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("Scene01/bg.jpg", Text("painted night")));
    const Bytes built = writer.Build();
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(path, built, &error)) << error;
    // The name with .partial must not be left over once the archive is written.
    EXPECT_FALSE(fs::exists(folder.path / "resource.dat.partial"));

    const std::unique_ptr<MappedFile> mapped = MapFileReadOnly(path.string());
    ASSERT_NE(mapped, nullptr);
    // Stops the test on a wrong size, because the comparison below reads that many bytes from both
    // sides.
    ASSERT_EQ(mapped->Size(), built.size());
    EXPECT_EQ(std::memcmp(mapped->Data(), built.data(), built.size()), 0);

    CallLog log;
    DiskSystem system(log);
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(system, path.c_str()));
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(archive.FindEntry("scene01\\BG.JPG", &bytes, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "painted night");
}

// What users do to an installed archive while the program runs: "cp new.dat
// resource.dat" cuts the file and writes it again in place, "truncate" cuts
// it, a package upgrade removes it or puts a new one in its place. None of it
// may reach the bytes the open archive hands out, nor fault their reader: the
// entries the run holds are as they were read. One it did not name, whose
// memory went until it is looked up, comes back from the file as it was, or,
// the file no longer holding it, is refused.
TEST(PosixFile, AnOpenArchiveKeepsItsBytesWhateverHappensToTheFile) {
    const std::string mesh =
        "xof 0302txt 0032\n"
        "Mesh quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;0,1,2,3;; }\n";
    // Larger than a few pages, so a cut falls in the middle of an entry.
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("splash.jpg", Text("SPLASH")));
    ASSERT_TRUE(writer.AddFile("Scene01/big.dds", Text(big)));
    ASSERT_TRUE(writer.AddFile("scene02/boiler.x", Text(mesh)));
    const std::string other(big.rbegin(), big.rend());
    ASSERT_TRUE(writer.AddFile("scene03/other.dds", Text(other)));
    const Bytes built = writer.Build();

    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
        bool otherKept;  // else refused
    } cases[] = {
        {"cut to nothing", [](const fs::path& p) { fs::resize_file(p, 0); }, false},
        {"cut in the middle", [&](const fs::path& p) { fs::resize_file(p, built.size() / 2); }, false},
        // The last byte lies in the file's last page, part of which is not
        // the entry's: never given back, never read again.
        {"cut to one byte short", [&](const fs::path& p) { fs::resize_file(p, built.size() - 1); }, true},
        {"rewritten in place with other bytes",
         [&](const fs::path& p) {
             std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
             file.write(std::string(built.size(), 'X').data(), static_cast<std::streamsize>(built.size()));
         },
         false},
        {"cut, then a longer file written in its place",
         [&](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << std::string(built.size() * 2, 'Y'); },
         false},
        {"removed", [](const fs::path& p) { fs::remove(p); }, true},
        {"another put in its place",
         [&](const fs::path& p) {
             const fs::path next = p.string() + ".new";
             std::ofstream(next, std::ios::binary) << std::string(built.size(), 'Z');
             fs::rename(next, p);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path path = folder.path / "resource.dat";
        std::string error;
        ASSERT_TRUE(WriteArchiveFile(path, built, &error)) << error;
        char program[] = "hollowmere";
        char* argv[] = {program, nullptr};
        PosixSystem system(1, argv, folder.path.string());
        CResourceArchive archive;
        ASSERT_TRUE(archive.Open(system, path.c_str()));
        archive.HoldOnly({"splash.jpg", "SCENE01/big.dds", "scene02/boiler.x"});
        // One entry looked up before the change, the rest after it.
        const std::uint8_t* splash = nullptr;
        std::uint32_t splashSize = 0;
        ASSERT_TRUE(archive.FindEntry("splash.jpg", &splash, &splashSize));

        c.change(path);

        EXPECT_EQ(std::string(reinterpret_cast<const char*>(splash), splashSize), "SPLASH");
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        ASSERT_TRUE(archive.FindEntry("scene01/BIG.dds", &bytes, &size));
        EXPECT_TRUE(size == big.size() && std::memcmp(bytes, big.data(), size) == 0) << "the entry's bytes changed";
        const std::uint8_t* otherBytes = nullptr;
        if (c.otherKept) {
            ASSERT_TRUE(archive.FindEntry("scene03/other.dds", &otherBytes, &size));
            EXPECT_TRUE(size == other.size() && std::memcmp(otherBytes, other.data(), size) == 0)
                << "the entry's bytes changed";
        } else {
            EXPECT_FALSE(archive.FindEntry("scene03/other.dds", &otherBytes, &size));
            EXPECT_EQ(otherBytes, nullptr);
            // And again: refused, not zeros.
            EXPECT_FALSE(archive.FindEntry("scene03/other.dds", &otherBytes, &size));
        }
        ASSERT_TRUE(archive.FindEntry("Scene02/boiler.x", &bytes, &size));
        CMeshObject loaded;
        ASSERT_EQ(loaded.Load(bytes, size), S_OK);
        D3DVERTEX* vertices = nullptr;
        std::uint16_t* indices = nullptr;
        std::uint32_t vertexCount = 0, indexCount = 0;
        ASSERT_EQ(loaded.GetMeshGeometry(nullptr, &vertices, &vertexCount, &indices, &indexCount), S_OK);
        EXPECT_EQ(vertexCount, 4u);
        EXPECT_EQ(indexCount, 6u);
    }
}

// A run holds what it named, not the whole archive: the other files' data
// are not in memory until a lookup hands them out, and any go again once let
// go; looked up again they are the same bytes.
TEST(PosixFile, AnOpenArchiveHoldsOnlyTheEntriesNamed) {
    const auto pattern = [](std::size_t n, unsigned seed) {
        std::string bytes(n, '\0');
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 11);
        return bytes;
    };
    const std::string first = pattern(1 << 20, 1), second = pattern(1 << 20, 7), third = pattern(1 << 20, 13);
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("scene01/first.dds", Text(first)));
    ASSERT_TRUE(writer.AddFile("scene01/second.dds", Text(second)));
    ASSERT_TRUE(writer.AddFile("scene02/third.dds", Text(third)));
    TempFolder folder;
    const fs::path path = folder.path / "resource.dat";
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(path, writer.Build(), &error)) << error;
    char program[] = "hollowmere";
    char* argv[] = {program, nullptr};
    PosixSystem system(1, argv, folder.path.string());
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(system, path.c_str()));
    archive.HoldOnly({"Scene02/Third.dds", "no/such/file"});

    // Pages of [bytes, bytes + size) in memory, of those wholly inside it.
    const auto resident = [](const std::uint8_t* bytes, std::uint32_t size) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(bytes) + page - 1) / page * page;
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(bytes) + size) / page * page;
        std::vector<unsigned char> in((to - from) / page);
        EXPECT_EQ(mincore(reinterpret_cast<void*>(from), to - from, in.data()), 0);
        std::size_t count = 0;
        for (unsigned char p : in) count += p & 1;
        return std::make_pair(count, in.size());
    };
    const std::uint8_t* a = nullptr;
    const std::uint8_t* b = nullptr;
    const std::uint8_t* c = nullptr;
    std::uint32_t aSize = 0, bSize = 0, cSize = 0;
    // The one named is there as read, before anything looks at it.
    ASSERT_TRUE(archive.FindEntry("scene02/third.dds", &c, &cSize));
    EXPECT_EQ(resident(c, cSize).first, resident(c, cSize).second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c), cSize), third);
    ASSERT_TRUE(archive.FindEntry("scene01/first.dds", &a, &aSize));
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(a), aSize), first);
    EXPECT_EQ(resident(a, aSize).first, resident(a, aSize).second);
    // The other one was never handed out: its pages are not there (its
    // bytes are not looked at, which would bring them back as zeros).
    // (Its payload starts a few header bytes after the first's end.)
    EXPECT_EQ(resident(a + aSize + 4096, static_cast<std::uint32_t>(second.size() - 8192)).first, 0u);

    archive.LetGo(a, aSize);
    EXPECT_EQ(resident(a, aSize).first, 0u);
    ASSERT_TRUE(archive.FindEntry("scene01/second.dds", &b, &bSize));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), bSize), second);
    ASSERT_TRUE(archive.FindEntry("scene01/FIRST.dds", &a, &aSize));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), aSize), first);
    // Letting go of bytes that are not the archive's changes nothing.
    const std::string elsewhere = first;
    archive.LetGo(reinterpret_cast<const std::uint8_t*>(elsewhere.data()), static_cast<std::uint32_t>(elsewhere.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), aSize), first);
}

// Files that are no archive to read whole: nothing, with the reason, and at
// once (a FIFO would otherwise wait for a writer).
TEST(PosixFile, RefusesWhatCannotBeReadWholeAndSaysWhy) {
    TempFolder folder;
    // The temporary stream creates the file and closes it at once, leaving it with no bytes.
    std::ofstream(folder.path / "empty.dat");
    fs::create_directory(folder.path / "folder.dat");
    // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(mkfifo((folder.path / "fifo.dat").c_str(), 0600), 0);
    const struct {
        const char* name;
        fs::path path;
        const char* reason;
    } cases[] = {
        {"empty file", folder.path / "empty.dat", "is empty"},
        {"folder", folder.path / "folder.dat", "cannot be opened: Is a directory"},
        {"FIFO", folder.path / "fifo.dat", "is not a regular file"},
        {"in a folder that does not exist", folder.path / "none" / "resource.dat",
         "cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(MapFileReadOnly(c.path.string(), &error), nullptr);
        // The reason comes without the path, and the comparison is exact.
        EXPECT_EQ(error, c.reason);
    }
}
}  // namespace
