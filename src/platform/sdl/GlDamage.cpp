#include "platform/sdl/GlDamage.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/GlRenderer.h"

DamageRegion::DamageRegion(int width, int height)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      columns((this->width + kTile - 1) / kTile),
      rows((this->height + kTile - 1) / kTile),
      tiles(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0) {}

void DamageRegion::Add(const PixelRect& rect) {
    const PixelRect r = Intersect(rect, PixelRect{0, 0, width, height});
    if (r.Empty() || all) return;
    any = true;
    const int c0 = r.x0 / kTile, c1 = (r.x1 + kTile - 1) / kTile;
    const int r0 = r.y0 / kTile, r1 = (r.y1 + kTile - 1) / kTile;
    for (int y = r0; y < r1; ++y)
        std::fill(tiles.begin() + y * columns + c0, tiles.begin() + y * columns + c1, std::uint8_t{1});
}

void DamageRegion::AddAll() { all = any = true; }

bool DamageRegion::Empty() const { return !any || width == 0 || height == 0; }

namespace {

// Runs of set cells, row by row, a run just like the one below it growing
// that rectangle: rectangles apart from each other, in cells.
std::vector<PixelRect> RunsOf(const std::vector<std::uint8_t>& cells, int columns, int rows) {
    std::vector<PixelRect> found;
    std::vector<std::size_t> open;  // rectangles reaching the row below this one
    for (int y = 0; y < rows; ++y) {
        std::vector<std::size_t> still;
        for (int x = 0; x < columns;) {
            if (cells[static_cast<std::size_t>(y * columns + x)] == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < columns && cells[static_cast<std::size_t>(y * columns + end)] != 0) ++end;
            bool grown = false;
            for (std::size_t k : open) {
                if (found[k].x0 == x && found[k].x1 == end) {
                    found[k].y1 = y + 1;
                    still.push_back(k);
                    grown = true;
                    break;
                }
            }
            if (!grown) {
                found.push_back(PixelRect{x, y, end, y + 1});
                still.push_back(found.size() - 1);
            }
            x = end;
        }
        open.swap(still);
    }
    return found;
}

}  // namespace

std::vector<PixelRect> DamageRegion::Rects(std::size_t maxRects) const {
    if (Empty()) return {};
    const PixelRect whole{0, 0, width, height};
    if (all) return {whole};
    std::vector<PixelRect> found = RunsOf(tiles, columns, rows);
    // Fewer, larger: the pair whose bounding rectangle adds the least is
    // merged (what then lies in two is drawn twice, the same way).
    auto area = [](const PixelRect& r) { return static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0); };
    auto bound = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    const std::size_t wanted = std::max<std::size_t>(maxRects, 1);
    while (found.size() > wanted) {
        std::size_t bestA = 0, bestB = 1;
        long best = -1;
        for (std::size_t a = 0; a < found.size(); ++a) {
            for (std::size_t b = a + 1; b < found.size(); ++b) {
                const long added = area(bound(found[a], found[b])) - area(found[a]) - area(found[b]);
                if (best < 0 || added < best) {
                    best = added;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        found[bestA] = bound(found[bestA], found[bestB]);
        found.erase(found.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    for (PixelRect& r : found)
        r = Intersect(PixelRect{r.x0 * kTile, r.y0 * kTile, r.x1 * kTile, r.y1 * kTile}, whole);
    return found;
}

PixelRect TriangleReach(const GlVertex* v, int width, int height) {
    const PixelRect whole{0, 0, width, height};
    // Wholly beyond one side of the view (behind the eye too): clipped away.
    unsigned outside = ~0u;
    for (int j = 0; j < 3; ++j) {
        const float* p = v[j].position;
        unsigned code = 0;
        if (p[0] < -p[3]) code |= 1;
        if (p[0] > p[3]) code |= 2;
        if (p[1] < -p[3]) code |= 4;
        if (p[1] > p[3]) code |= 8;
        if (p[2] < -p[3]) code |= 16;
        if (p[2] > p[3]) code |= 32;
        outside &= code;
    }
    if (outside != 0) return PixelRect{};
    double box[4] = {0, 0, 0, 0};
    for (int j = 0; j < 3; ++j) {
        const float w = v[j].position[3];
        if (!(w > 0.0f)) return whole;
        const double x = (static_cast<double>(v[j].position[0]) / w + 1.0) * 0.5 * width;
        const double y = (static_cast<double>(v[j].position[1]) / w + 1.0) * 0.5 * height;
        if (!std::isfinite(x) || !std::isfinite(y)) return whole;
        if (j == 0 || x < box[0]) box[0] = x;
        if (j == 0 || y < box[1]) box[1] = y;
        if (j == 0 || x > box[2]) box[2] = x;
        if (j == 0 || y > box[3]) box[3] = y;
    }
    auto clamp = [](double value, int limit) {
        return static_cast<int>(std::min(std::max(value, 0.0), static_cast<double>(limit)));
    };
    return PixelRect{clamp(std::floor(box[0]) - 1.0, width), clamp(std::floor(box[1]) - 1.0, height),
                     clamp(std::ceil(box[2]) + 1.0, width), clamp(std::ceil(box[3]) + 1.0, height)};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.Empty()) return PixelRect{};
    return r;
}
