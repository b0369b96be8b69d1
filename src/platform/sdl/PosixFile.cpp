#include "platform/sdl/PosixFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {
// A digest of a page, to know a page read again from the file as the one
// read first. Not proof against a forger: one who may write the file could
// have written it before it was read.
std::uint64_t PageDigest(const std::uint8_t* bytes, std::size_t length) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < length; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

class ReadFileCopy : public MappedFile {
public:
    ReadFileCopy(void* address, std::size_t size, int fd)
        : address(address), size(size), fd(fd), pageSize(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {}
    ~ReadFileCopy() override {
        munmap(address, size);
        if (fd >= 0) close(fd);
    }
    ReadFileCopy(const ReadFileCopy&) = delete;
    ReadFileCopy& operator=(const ReadFileCopy&) = delete;

    const std::uint8_t* Data() const override { return static_cast<const std::uint8_t*>(address); }
    std::size_t Size() const override { return size; }

    // Only whole pages inside the range go: a page it shares with bytes
    // outside it may still be read.
    void Release(std::size_t offset, std::size_t length) override {
        if (fd < 0 || pageSize == 0 || offset > size || length > size - offset) return;
        const std::size_t first = (offset + pageSize - 1) / pageSize;
        const std::size_t end = (offset + length) / pageSize;
        if (first >= end) return;
        for (std::size_t page = first; page < end; ++page)
            if (digests.count(page) == 0) digests[page] = PageDigest(Page(page), pageSize);
        madvise(Page(first), (end - first) * pageSize, MADV_DONTNEED);
    }

    bool Restore(std::size_t offset, std::size_t length) override {
        if (offset > size || length > size - offset) return false;
        if (length == 0 || digests.empty()) return true;
        const std::size_t first = offset / pageSize;
        const std::size_t end = (offset + length + pageSize - 1) / pageSize;
        for (std::size_t page = first; page < end; ++page) {
            auto released = digests.find(page);
            if (released == digests.end()) continue;
            if (!ReadPage(page) || PageDigest(Page(page), pageSize) != released->second) {
                madvise(Page(page), pageSize, MADV_DONTNEED);  // zeros again, and it may be asked for again
                return false;
            }
            digests.erase(released);
        }
        return true;
    }

private:
    std::uint8_t* Page(std::size_t page) const { return static_cast<std::uint8_t*>(address) + page * pageSize; }

    // A released page is whole, so all its bytes are the file's.
    bool ReadPage(std::size_t page) {
        std::uint8_t* to = Page(page);
        if (mprotect(to, pageSize, PROT_READ | PROT_WRITE) != 0) return false;
        std::size_t done = 0;
        while (done < pageSize) {
            const ssize_t got = pread(fd, to + done, pageSize - done, static_cast<off_t>(page * pageSize + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        mprotect(to, pageSize, PROT_READ);
        return done == pageSize;
    }

    void* address;
    std::size_t size;
    int fd;  // kept to read released pages again (none: nothing is released)
    const std::size_t pageSize;  // the system's: memory goes back in pages
    std::unordered_map<std::size_t, std::uint64_t> digests;  // of the pages released, by page
};

// Without blocking: opening a FIFO for reading would otherwise wait for a
// writer that never comes. A regular file's reads do not heed the flag.
int OpenForReading(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // Creating is not allowed here, but an existing file can still be read.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    return fd;
}

bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

// The reason of the call that just failed; errno is taken before anything
// else can touch it.
bool FailWithErrno(std::string* error, const char* what) {
    const int code = errno;
    return Fail(error, std::string(what) + ": " + std::strerror(code));
}

bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Exactly size bytes into the buffer, or false with the reason.
bool ReadAll(int fd, std::uint8_t* buffer, std::size_t size, std::string* error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, buffer + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return FailWithErrno(error, "cannot be read");
        }
        if (got == 0) return Fail(error, "shrank while it was being read");
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::unique_ptr<MappedFile> ReadOpened(int fd, std::string* error) {
    struct stat before {};
    if (fstat(fd, &before) != 0) {
        FailWithErrno(error, "cannot be examined");
        return nullptr;
    }
    if (!S_ISREG(before.st_mode)) {
        Fail(error, "is not a regular file");
        return nullptr;
    }
    if (before.st_size <= 0) {
        Fail(error, "is empty");
        return nullptr;
    }
    if (static_cast<std::uint64_t>(before.st_size) > std::numeric_limits<std::uint32_t>::max()) {
        Fail(error, "is 4 GiB or larger");
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(before.st_size);
    // Memory of its own rather than the heap's, so that dropping the copy
    // gives every page back at once; its pages made in one go rather than
    // one fault at a time as the read reaches them (half the read's time).
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (address == MAP_FAILED) {
        FailWithErrno(error, "does not fit in memory");
        return nullptr;
    }
    auto copy = std::make_unique<ReadFileCopy>(address, size, fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!ReadAll(fd, static_cast<std::uint8_t*>(address), size, error)) return nullptr;
    struct stat after {};
    if (fstat(fd, &after) != 0 || !SameVersion(before, after)) {
        Fail(error, "changed while it was being read");
        return nullptr;
    }
    mprotect(address, size, PROT_READ);
    return copy;
}
}  // namespace

std::unique_ptr<MappedFile> MapFileReadOnly(const std::string& path, std::string* error) {
    const int fd = OpenForReading(path);
    if (fd < 0) {
        FailWithErrno(error, "cannot be opened");
        return nullptr;
    }
    std::unique_ptr<MappedFile> copy = ReadOpened(fd, error);
    close(fd);
    return copy;
}
