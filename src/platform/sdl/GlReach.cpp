#include "platform/sdl/GlReach.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/sdl/GlRenderer.h"

namespace {

void Grow(int* box, int x, int y) {
    if (box[0] >= box[2]) {
        box[0] = x;
        box[1] = y;
        box[2] = x + 1;
        box[3] = y + 1;
        return;
    }
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x + 1);
    box[3] = std::max(box[3], y + 1);
}

// Which texels of one stage a term reads: its alpha or all of it.
struct Term {
    int stage;
    bool alpha;
};
// Where a value may be non-zero: a union of clauses, each the intersection of
// its terms' texels on the screen. A clause without terms is everywhere.
using Clause = std::vector<Term>;
using Support = std::vector<Clause>;

Support Everywhere() { return Support{Clause{}}; }

Support Both(const Support& a, const Support& b) {
    Support both;
    for (const Clause& x : a) {
        for (const Clause& y : b) {
            Clause c = x;
            c.insert(c.end(), y.begin(), y.end());
            both.push_back(std::move(c));
        }
    }
    return both;
}

Support Either(Support a, const Support& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Mirrors the stage emulation's arguments: what each one reads.
Support Arg(std::uint32_t arg, bool alpha, int stage, const Support current[2], bool textured) {
    if (arg & D3DTA_COMPLEMENT) return Everywhere();
    const bool a = alpha || (arg & D3DTA_ALPHAREPLICATE) != 0;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_CURRENT: return stage == 0 ? Everywhere() : current[a ? 1 : 0];
        case D3DTA_TEXTURE: return textured ? Support{Clause{Term{stage, a}}} : Everywhere();
        case D3DTA_DIFFUSE:
        case D3DTA_TFACTOR: return Everywhere();
        default: return Support{};  // specular reads black
    }
}

// Mirrors the stage emulation's ops; every op not listed selects arg1.
Support Op(std::uint32_t op, const Support& a1, const Support& a2) {
    switch (op) {
        case D3DTOP_SELECTARG2: return a2;
        case D3DTOP_MODULATE:
        case D3DTOP_MODULATE2X:
        case D3DTOP_MODULATE4X: return Both(a1, a2);
        case D3DTOP_ADD:
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDFACTORALPHA:
        case D3DTOP_BLENDCURRENTALPHA: return Either(a1, a2);
        default: return a1;
    }
}

// Where the blend lets a fragment change the pixel; false: anywhere it covers.
bool BlendReach(const GlDrawState& state, Support* reach) {
    if (!state.blendEnable) return false;
    Support current[2] = {Everywhere(), Everywhere()};  // colour, alpha
    for (int s = 0; s < 2; ++s) {
        const std::uint32_t* k = state.stage[s];
        if (k[0] == D3DTOP_DISABLE || k[0] == 0) break;
        const bool textured = state.texture[s] != 0;
        Support c = Op(k[0], Arg(k[1], false, s, current, textured), Arg(k[2], false, s, current, textured));
        Support a = k[3] == D3DTOP_DISABLE || k[3] == 0
                        ? current[1]
                        : Op(k[3], Arg(k[4], true, s, current, textured), Arg(k[5], true, s, current, textured));
        current[0] = std::move(c);
        current[1] = std::move(a);
    }
    const std::uint32_t src = state.srcBlend, dest = state.destBlend;
    if (src == D3DBLEND_SRCALPHA && (dest == D3DBLEND_INVSRCALPHA || dest == D3DBLEND_ONE)) *reach = current[1];
    else if (src == D3DBLEND_ONE && dest == D3DBLEND_ONE) *reach = Either(current[0], current[1]);
    else if (src == D3DBLEND_ZERO && dest == D3DBLEND_ONE) *reach = Support{};
    else return false;
    return true;
}

constexpr double kOpen = std::numeric_limits<double>::infinity();

struct Corner {
    double x, y;
    double t[4];  // u0, v0, u1, v1
};

// Keeps the part of the polygon where sign * (t[index] - limit) >= 0; the
// coordinates are affine on the screen, so edges are cut where they cross.
void Cut(std::vector<Corner>* polygon, int index, double limit, double sign) {
    if (std::isinf(limit)) return;
    std::vector<Corner> kept;
    const std::size_t n = polygon->size();
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& a = (*polygon)[i];
        const Corner& b = (*polygon)[(i + 1) % n];
        const double da = sign * (a.t[index] - limit);
        const double db = sign * (b.t[index] - limit);
        if (da >= 0) kept.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const double f = da / (da - db);
            Corner c;
            c.x = a.x + (b.x - a.x) * f;
            c.y = a.y + (b.y - a.y) * f;
            for (int k = 0; k < 4; ++k) c.t[k] = a.t[k] + (b.t[k] - a.t[k]) * f;
            kept.push_back(c);
        }
    }
    polygon->swap(kept);
}

// Where on one axis, in texture coordinates, a term may read non-zero texels:
// one or two ranges lo..hi, infinite where the coordinates may reach them
// some other way.
struct AxisRanges {
    int count = 1;
    double lo[2] = {-kOpen, 0};
    double hi[2] = {kOpen, 0};
};

AxisRanges AxisRange(int from, int to, int size, std::uint32_t address, double minCoord, double maxCoord) {
    AxisRanges r;
    // A texel more each side: linear filtering reads the neighbours.
    const int x0 = from - 1, x1 = to + 1;
    if (address == D3DTADDRESS_CLAMP) {
        if (x0 > 0) r.lo[0] = static_cast<double>(x0) / size;
        if (x1 < size) r.hi[0] = static_cast<double>(x1) / size;
    } else if ((address == D3DTADDRESS_WRAP || address == D3DTADDRESS_MIRROR) && minCoord >= 0.0 && maxCoord <= 1.0) {
        // Inside 0..1 a coordinate is the texel it names, give or take a
        // rounding that can step over an edge; only texels away from the
        // edges are safe from that.
        if (x0 > 0 && x1 < size) {
            r.lo[0] = static_cast<double>(x0) / size;
            r.hi[0] = static_cast<double>(x1) / size;
        } else if (address == D3DTADDRESS_WRAP && (x0 > 0) != (x1 < size)) {
            // Texels at one edge only: wrapping, the filter also reads them
            // from the last texel at the other edge, and a rounding there
            // may step over to them.
            r.count = 2;
            if (x1 < size) {
                r.hi[0] = static_cast<double>(x1) / size;
                r.lo[1] = static_cast<double>(size - 1) / size;
                r.hi[1] = kOpen;
            } else {
                r.lo[0] = static_cast<double>(x0) / size;
                r.lo[1] = -kOpen;
                r.hi[1] = 1.0 / size;
            }
        }
    }
    return r;
}

// The polygons cut to the ranges of one axis (index: u0, v0, u1, v1).
void CutToRanges(std::vector<std::vector<Corner>>* polygons, int index, const AxisRanges& ranges) {
    std::vector<std::vector<Corner>> kept;
    for (const std::vector<Corner>& polygon : *polygons) {
        for (int i = 0; i < ranges.count; ++i) {
            std::vector<Corner> part = polygon;
            Cut(&part, index, ranges.lo[i], 1.0);
            Cut(&part, index, ranges.hi[i], -1.0);
            if (!part.empty()) kept.push_back(std::move(part));
        }
    }
    polygons->swap(kept);
}

// Boxes {x0, y0, x1, y1} that overlap or touch become one, until none do.
void MergeBoxes(std::vector<std::array<double, 4>>* boxes) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes->size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < boxes->size() && !merged; ++j) {
                auto& a = (*boxes)[i];
                const auto& b = (*boxes)[j];
                // The pixel added all round later must not make them overlap.
                if (a[0] - 2 <= b[2] + 2 && b[0] - 2 <= a[2] + 2 && a[1] - 2 <= b[3] + 2 && b[1] - 2 <= a[3] + 2) {
                    a = {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
                    boxes->erase(boxes->begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }
}

}  // namespace

TexelBounds WholeTexture(int width, int height) {
    TexelBounds b;
    b.width = width;
    b.height = height;
    const int whole[4] = {0, 0, width, height};
    std::memcpy(b.alpha, whole, sizeof whole);
    std::memcpy(b.any, whole, sizeof whole);
    return b;
}

TexelBounds FindTexelBounds(int width, int height, int bytes, std::uint32_t alphaMask, const void* pixels) {
    if (pixels == nullptr || alphaMask == 0 || (bytes != 2 && bytes != 4)) return WholeTexture(width, height);
    TexelBounds b;
    b.width = width;
    b.height = height;
    const auto* row = static_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y, row += static_cast<std::size_t>(width) * bytes) {
        int firstAny = -1, lastAny = -1, firstAlpha = -1, lastAlpha = -1;
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            if (bytes == 4) {
                std::memcpy(&word, row + 4 * x, 4);
            } else {
                std::uint16_t half;
                std::memcpy(&half, row + 2 * x, 2);
                word = half;
            }
            if (word == 0) continue;
            if (firstAny < 0) firstAny = x;
            lastAny = x;
            if (word & alphaMask) {
                if (firstAlpha < 0) firstAlpha = x;
                lastAlpha = x;
            }
        }
        if (firstAny >= 0) {
            Grow(b.any, firstAny, y);
            Grow(b.any, lastAny, y);
        }
        if (firstAlpha >= 0) {
            Grow(b.alpha, firstAlpha, y);
            Grow(b.alpha, lastAlpha, y);
        }
    }
    return b;
}

bool DrawReach(const GlDrawState& state, const TexelBounds* const bounds[2], const GlVertex* triangles,
               std::size_t vertexCount, int width, int height, PixelRect reach[2]) {
    Support support;
    if (!BlendReach(state, &support)) return false;
    std::vector<std::array<double, 4>> boxes;
    std::vector<std::vector<Corner>> polygons;
    for (std::size_t i = 0; i + 2 < vertexCount; i += 3) {
        const GlVertex* v = triangles + i;
        if (v[0].position[3] <= 0.0f || v[1].position[3] <= 0.0f || v[2].position[3] <= 0.0f) return false;
        const bool affine = v[0].position[3] == v[1].position[3] && v[0].position[3] == v[2].position[3];
        Corner corners[3];
        double low[4], high[4];
        for (int k = 0; k < 4; ++k) {
            low[k] = kOpen;
            high[k] = -kOpen;
        }
        for (int j = 0; j < 3; ++j) {
            const float w = v[j].position[3];
            corners[j].x = (static_cast<double>(v[j].position[0]) / w + 1.0) * 0.5 * width;
            corners[j].y = (static_cast<double>(v[j].position[1]) / w + 1.0) * 0.5 * height;
            const float t[4] = {v[j].tex0[0], v[j].tex0[1], v[j].tex1[0], v[j].tex1[1]};
            for (int k = 0; k < 4; ++k) {
                corners[j].t[k] = t[k];
                low[k] = std::min(low[k], corners[j].t[k]);
                high[k] = std::max(high[k], corners[j].t[k]);
            }
        }
        for (const Clause& clause : support) {
            polygons.assign(1, std::vector<Corner>(corners, corners + 3));
            for (const Term& term : clause) {
                if (!affine) break;
                const TexelBounds* b = bounds[term.stage];
                if (b == nullptr || b->width <= 0 || b->height <= 0) continue;
                const int* r = term.alpha ? b->alpha : b->any;
                if (r[0] >= r[2] || r[1] >= r[3]) {
                    polygons.clear();  // nothing of it is ever non-zero
                    break;
                }
                const std::uint32_t sampler = state.sampler[term.stage];
                const int u = 2 * term.stage, vIndex = u + 1;
                CutToRanges(&polygons, u, AxisRange(r[0], r[2], b->width, sampler & 0xF, low[u], high[u]));
                CutToRanges(&polygons, vIndex,
                            AxisRange(r[1], r[3], b->height, (sampler >> 12) & 0xF, low[vIndex], high[vIndex]));
                if (polygons.empty()) break;
            }
            for (const std::vector<Corner>& polygon : polygons) {
                std::array<double, 4> box = {kOpen, kOpen, -kOpen, -kOpen};
                for (const Corner& c : polygon) {
                    box[0] = std::min(box[0], c.x);
                    box[1] = std::min(box[1], c.y);
                    box[2] = std::max(box[2], c.x);
                    box[3] = std::max(box[3], c.y);
                }
                boxes.push_back(box);
            }
        }
    }
    MergeBoxes(&boxes);
    if (boxes.size() > 2) {
        // More than two apart: their bounds, drawn once.
        for (std::size_t i = 1; i < boxes.size(); ++i)
            boxes[0] = {std::min(boxes[0][0], boxes[i][0]), std::min(boxes[0][1], boxes[i][1]),
                        std::max(boxes[0][2], boxes[i][2]), std::max(boxes[0][3], boxes[i][3])};
        boxes.resize(1);
    }
    reach[0] = reach[1] = PixelRect{};
    int parts = 0;
    for (const auto& box : boxes) {
        // A pixel more each side for the rasteriser's rounding.
        auto clamp = [](double value, int size) {
            return static_cast<int>(std::min(static_cast<double>(size), std::max(0.0, value)));
        };
        PixelRect r;
        r.x0 = clamp(std::floor(box[0]) - 1.0, width);
        r.y0 = clamp(std::floor(box[1]) - 1.0, height);
        r.x1 = clamp(std::ceil(box[2]) + 1.0, width);
        r.y1 = clamp(std::ceil(box[3]) + 1.0, height);
        if (r.Empty()) continue;
        if (r.x0 == 0 && r.y0 == 0 && r.x1 == width && r.y1 == height) return false;
        reach[parts++] = r;
    }
    return true;
}
