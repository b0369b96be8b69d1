#pragma once
// The file formats the screensaver reads: DDS (uncompressed or DXT), JPEG,
// Ogg Vorbis, X meshes in text form, and PNG for previews.
#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

using Bytes = std::vector<std::uint8_t>;

enum class DdsFormat {
    A8R8G8B8,  // exact, 4 bytes a pixel
    Dxt1,      // opaque, 8 bytes per 4x4 block
    Dxt5,      // smooth alpha, 16 bytes per 4x4 block
};

// One mip level. DXT formats need width and height divisible by four.
Bytes EncodeDds(const Image& image, DdsFormat format);
Bytes EncodeJpeg(const Image& image, int quality);
bool WritePng(const Image& image, const std::string& path);

struct Sound {
    int sampleRate = 22050;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
    double Seconds() const { return channels == 0 ? 0 : samples.size() / double(channels) / sampleRate; }
};
Bytes EncodeOgg(const Sound& sound, float quality, int serial);

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};
struct MeshData {
    std::string frameName;
    std::string meshName;
    std::vector<MeshVertex> vertices;
    std::vector<std::vector<int>> faces;  // polygons, each at least three indices
};
Bytes EncodeXText(const MeshData& mesh);
