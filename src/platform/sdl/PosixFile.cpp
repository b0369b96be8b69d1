#include "platform/sdl/PosixFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace {
class PosixMappedFile : public MappedFile {
public:
    PosixMappedFile(void* address, std::size_t size) : address(address), size(size) {}
    ~PosixMappedFile() override { munmap(address, size); }
    PosixMappedFile(const PosixMappedFile&) = delete;
    PosixMappedFile& operator=(const PosixMappedFile&) = delete;

    const std::uint8_t* Data() const override { return static_cast<const std::uint8_t*>(address); }
    std::size_t Size() const override { return size; }

private:
    void* address;
    std::size_t size;
};

int OpenForReading(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // Creating is not allowed here, but an existing file can still be read.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    return fd;
}
}  // namespace

std::unique_ptr<MappedFile> MapFileReadOnly(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd < 0) return nullptr;

    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::uint32_t>::max()) {
        close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (address == MAP_FAILED) return nullptr;
    return std::make_unique<PosixMappedFile>(address, size);
}
