/*
 * Turns a picture held in memory into PNG bytes and writes them to disk. EncodePng drops the alpha
 * while copying the pixels into one raw buffer, deflates that buffer with zlib and wraps the
 * result in chunks through PutChunk. WritePngFile encodes before it opens the file, so a picture
 * that cannot be encoded leaves an existing file untouched. An empty vector is how the encoder
 * tells it of failure.
 */
#include "snapshot/Png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// PNG stores integers with the high byte first: 258 goes out as 0, 0, 1, 2.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data, not the length.
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0 ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    // Every row starts with filter type 0 (none).
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
    std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // A picture 2 pixels wide takes 7 bytes a row, so row 1 starts at offset 7.
        std::uint8_t* row = raw.data() + rowBytes * static_cast<std::size_t>(y);
        row[0] = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(x)];
            row[1 + x * 3] = static_cast<std::uint8_t>(p >> 16);
            row[2 + x * 3] = static_cast<std::uint8_t>(p >> 8);
            row[3 + x * 3] = static_cast<std::uint8_t>(p);
        }
    }
    // The worst-case size, so the output buffer has room even for pixels that do not compress.
    // compress2 then overwrites packedSize with the length really used, and the resize cuts off
    // the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePngFile(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb,
                  std::string* error) {
    const std::vector<std::uint8_t> png = EncodePng(width, height, argb);
    if (png.empty()) {
        *error = "cannot encode the picture";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closes even after a short write. A failed close counts as a failed write, since buffered
    // bytes may reach the disk only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *error = "cannot write " + path;
        std::remove(path.c_str());
        return false;
    }
    return true;
}
