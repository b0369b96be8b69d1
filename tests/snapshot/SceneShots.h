#pragma once
// Pictures of the running screensaver and the art it is drawn from, for
// tests that check what a scene shows and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/ResourceArchive.h"
#include "platform/fake/MemoryFile.h"
#include "shell/Picture.h"
#include "snapshot/SnapshotRun.h"

namespace shots {

// Screen pixels, right and bottom excluded.
struct Box {
    int left, top, right, bottom;
};

struct Rgb {
    double r = 0, g = 0, b = 0;
    double Luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

inline Rgb PixelOf(const SnapshotPicture& picture, int x, int y) {
    const std::uint32_t p = picture.argb[static_cast<std::size_t>(y) * picture.width + x];
    return Rgb{double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)};
}

inline Rgb Mean(const SnapshotPicture& picture, Box box) {
    Rgb sum;
    long count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x, ++count) {
            const Rgb p = PixelOf(picture, x, y);
            sum.r += p.r, sum.g += p.g, sum.b += p.b;
        }
    if (count == 0) return sum;
    return Rgb{sum.r / count, sum.g / count, sum.b / count};
}

inline double ChannelDistance(const Rgb& a, const Rgb& b) {
    return (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b)) / 3;
}

// Mean absolute difference of two pictures of one size over a box, in levels.
inline double Difference(const SnapshotPicture& a, const SnapshotPicture& b, Box box) {
    double sum = 0;
    long count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x, ++count) sum += ChannelDistance(PixelOf(a, x, y), PixelOf(b, x, y));
    return count == 0 ? 0 : sum / count;
}

inline Box Whole(const SnapshotPicture& picture) { return Box{0, 0, picture.width, picture.height}; }

// A picture of the archive, top-down BGRA, decoded by the program's own decoder.
struct Art {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;

    struct Texel {
        double b, g, r, a;
    };
    // Bilinear at (u, v) in 0..1 with clamped edges, as the device filters.
    Texel Sample(double u, double v) const {
        const double x = u * width - 0.5, y = v * height - 0.5;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        Texel out{0, 0, 0, 0};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const int xi = std::min(std::max(x0 + i, 0), width - 1);
                const int yi = std::min(std::max(y0 + j, 0), height - 1);
                const std::uint8_t* t = &bgra[(static_cast<std::size_t>(yi) * width + xi) * 4];
                const double w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                out.b += w * t[0], out.g += w * t[1], out.r += w * t[2], out.a += w * t[3];
            }
        return out;
    }
    // The picture stretched over a width x height screen, at pixel (x, y).
    Rgb Stretched(int x, int y, int screenWidth, int screenHeight) const {
        const Texel t = Sample((x + 0.5) / screenWidth, (y + 0.5) / screenHeight);
        return Rgb{t.r, t.g, t.b};
    }
};

// The generated archive of this build, opened apart from the program's own.
inline CResourceArchive& Archive() {
    static CResourceArchive archive;
    if (!archive.IsOpen()) {
        std::ifstream file(HM_RESOURCE_DAT, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        archive.OpenView(std::make_unique<MemoryFile>(std::move(bytes)));
    }
    return archive;
}

// Null (with a test failure) when the archive lacks the path or it does not decode.
inline const Art* ArtOf(const std::string& path) {
    static std::map<std::string, Art> cache;
    auto found = cache.find(path);
    if (found != cache.end()) return &found->second;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    CPicture picture;
    if (!Archive().FindEntry(path.c_str(), &bytes, &size) || !picture.LoadFromMemory(bytes, size)) {
        ADD_FAILURE() << "no picture " << path << " in " << HM_RESOURCE_DAT;
        return nullptr;
    }
    Art& art = cache[path];
    art.width = picture.picture->width;
    art.height = picture.picture->height;
    art.bgra = picture.picture->bgra;
    return &art;
}

// Mean distance of the picture from a background stretched over it, over a
// box, block by block (16 x 16 means), so small moving things weigh little.
inline double BlockDistance(const SnapshotPicture& picture, const Art& background, Box box) {
    double sum = 0;
    int blocks = 0;
    for (int by = box.top; by + 16 <= box.bottom; by += 16)
        for (int bx = box.left; bx + 16 <= box.right; bx += 16) {
            Rgb shot, art;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) {
                    const Rgb p = PixelOf(picture, x, y);
                    const Rgb q = background.Stretched(x, y, picture.width, picture.height);
                    shot.r += p.r, shot.g += p.g, shot.b += p.b;
                    art.r += q.r, art.g += q.g, art.b += q.b;
                }
            sum += ChannelDistance(shot, art) / 256;
            ++blocks;
        }
    return blocks == 0 ? 0 : sum / blocks;
}

// A flat layer: its picture on a rectangle of the 1024-wide canvas.
struct Layer {
    const char* path;
    double left, top, right, bottom;
};

struct LayerFit {
    long pixels = 0;         // where the layer is opaque and nothing drawn later covers it
    double error = 0;        // mean distance of the picture from the layer's colours there
    double contrast = 0;     // mean distance of the background from the layer's colours there
};

// How well the picture shows the layer in its place: where the layer is
// opaque and no layer of `above` (drawn after it) has any coverage, the
// picture must hold the layer's own colours rather than the background's.
inline LayerFit FitLayer(const SnapshotPicture& picture, const Art& background, const Layer& layer,
                         const std::vector<Layer>& above) {
    LayerFit fit;
    const Art* art = ArtOf(layer.path);
    if (art == nullptr) return fit;
    const double unit = picture.width / 1024.0;
    auto inside = [&](const Layer& l, double x, double y, double* u, double* v) {
        *u = (x - l.left * unit) / ((l.right - l.left) * unit);
        *v = (y - l.top * unit) / ((l.bottom - l.top) * unit);
        return *u >= 0 && *u < 1 && *v >= 0 && *v < 1;
    };
    for (int y = static_cast<int>(layer.top * unit); y < std::min<int>(picture.height, layer.bottom * unit + 1); ++y)
        for (int x = static_cast<int>(layer.left * unit); x < std::min<int>(picture.width, layer.right * unit + 1);
             ++x) {
            double u, v;
            if (!inside(layer, x + 0.5, y + 0.5, &u, &v)) continue;
            const Art::Texel t = art->Sample(u, v);
            if (t.a < 250) continue;
            bool covered = false;
            for (const Layer& over : above) {
                double ou, ov;
                const Art* overArt = ArtOf(over.path);
                if (overArt != nullptr && inside(over, x + 0.5, y + 0.5, &ou, &ov) && overArt->Sample(ou, ov).a >= 1)
                    covered = true;
            }
            if (covered) continue;
            const Rgb own{t.r, t.g, t.b};
            fit.error += ChannelDistance(PixelOf(picture, x, y), own);
            fit.contrast += ChannelDistance(background.Stretched(x, y, picture.width, picture.height), own);
            ++fit.pixels;
        }
    if (fit.pixels > 0) {
        fit.error /= fit.pixels;
        fit.contrast /= fit.pixels;
    }
    return fit;
}

// One run of the program, shared by every test that asks for the same
// options and times (start-up loads a scene's art, which takes a while).
inline const std::vector<SnapshotPicture>& Shots(const SnapshotOptions& options, const std::vector<double>& times) {
    std::ostringstream key;
    key << options.scene << ' ' << options.seed << ' ' << options.step << ' ' << options.exitAt << ' '
        << options.width << 'x' << options.height << 'x' << options.depth << ' ' << options.clouds << ' '
        << options.rain << ' ' << options.bats;
    for (double t : times) key << ' ' << t;
    static std::map<std::string, std::vector<SnapshotPicture>> runs;
    auto found = runs.find(key.str());
    if (found != runs.end()) return found->second;
    SnapshotOptions withArchive = options;
    withArchive.resources = HM_RESOURCE_DAT;
    std::vector<SnapshotPicture> pictures;
    std::string error;
    EXPECT_TRUE(RenderSnapshots(withArchive, times, &pictures, &error)) << error;
    return runs[key.str()] = pictures;
}

}  // namespace shots
