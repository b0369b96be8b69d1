// Lookups over arbitrary archive bytes must stay inside the view and end.
// Input: one byte n, then n bytes of a path to look up, then the archive.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assets/ResourceArchive.h"

namespace {
// An exact-size heap copy, so that the sanitizer sees any read past its end.
class CopiedView : public MappedFile {
public:
    CopiedView(const std::uint8_t* data, std::size_t size) : bytes(data, data + size) {}
    const std::uint8_t* Data() const override { return bytes.data(); }
    std::size_t Size() const override { return bytes.size(); }

private:
    std::vector<std::uint8_t> bytes;
};

void Look(CResourceArchive& archive, const char* path, const std::uint8_t* begin, std::size_t size, bool open) {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    const bool found = archive.FindEntry(path, &bytes, &length);
    if (!found && (bytes != nullptr || length != 0)) std::abort();  // outputs touched on failure
    if (found && (!open || bytes < begin || length > size || bytes + length > begin + size)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t pathLength = std::min<std::size_t>(data[0], size - 1);
    const std::string path(reinterpret_cast<const char*>(data + 1), pathLength);

    auto view = std::make_unique<CopiedView>(data + 1 + pathLength, size - 1 - pathLength);
    const std::uint8_t* begin = view->Data();
    const std::size_t viewSize = view->Size();
    CResourceArchive archive;
    const bool open = archive.OpenView(std::move(view));

    static const std::string fixed[] = {
        "scene01/bg.jpg", "Splash.jpg", "", "/", "a", "a/b", "A\\B/c", "a/b/c/d/e", std::string(259, 'a'),
        std::string(260, 'a'),
    };
    for (const std::string& p : fixed) Look(archive, p.c_str(), begin, viewSize, open);
    Look(archive, path.c_str(), begin, viewSize, open);
    // Closed, the bytes are gone: every lookup must fail without touching them.
    archive.Close();
    Look(archive, path.c_str(), begin, viewSize, false);
    return 0;
}
