#pragma once
// What of the back buffer must be drawn again when a frame is presented:
// the renderer keeps the last frame's draws, copies and clears, and where
// this frame's differ (or come or go) the pixels they reach are damaged. A
// frame that first covers the whole picture with something opaque (the
// scenes' background) and is drawn again only inside the damage ends up as
// it would drawn everywhere: outside it every pixel saw the same things in
// the same order as last frame, which left it as it is.
// - the damage is kept on a grid of tiles, so that a flock of small changes
//   costs no more than the tiles they touch;
// - it is handed out as a few rectangles (each one more pass over the
//   frame's draws), merged where that adds the least area; where two
//   overlap the pixels are drawn twice, the same way both times, since each
//   pass starts from the opaque cover.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/GlReach.h"

struct GlVertex;

class DamageRegion {
public:
    DamageRegion(int width, int height);
    void Add(const PixelRect& rect);
    void AddAll();
    bool Empty() const;
    // At most maxRects rectangles, on the grid of tiles and inside the
    // picture, that hold every pixel added; the whole picture when all of
    // it is.
    std::vector<PixelRect> Rects(std::size_t maxRects) const;

    static constexpr int kTile = 16;

private:
    int width, height, columns, rows;
    std::vector<std::uint8_t> tiles;
    bool all = false;
    bool any = false;
};

// The pixels (GL window coordinates, a pixel to spare all round) that the
// triangle's three clip-space vertices can cover in a width x height
// picture: nothing when all three lie beyond one side of the view, the
// whole picture when one lies behind the eye and the others do not.
PixelRect TriangleReach(const GlVertex* triangle, int width, int height);

// Where a and b overlap (empty when they do not).
PixelRect Intersect(const PixelRect& a, const PixelRect& b);
