// The generator's paint kit: every picture of the set is made with these few
// primitives, so a fault here shows up in every scene at once.
#include <gtest/gtest.h>

#include "PaintKit.h"
#include "Relief.h"

namespace {

void ExpectColor(const Color& got, const Color& want) {
    EXPECT_NEAR(got.r, want.r, 1e-6f);
    EXPECT_NEAR(got.g, want.g, 1e-6f);
    EXPECT_NEAR(got.b, want.b, 1e-6f);
    EXPECT_NEAR(got.a, want.a, 1e-6f);
}

TEST(PaintKit, OverIsStraightAlpha) {
    struct Case {
        const char* name;
        Color dst, src;
        float weight;
        bool laid;
        Color want;
    };
    const Case cases[] = {
        {"weight 0 leaves the picture", {0.2f, 0.4f, 0.6f, 0.5f}, {1, 0, 0, 1}, 0, true, {0.2f, 0.4f, 0.6f, 0.5f}},
        {"weight 1 replaces it", {0.2f, 0.4f, 0.6f, 0.5f}, {1, 0.5f, 0, 1}, 1, true, {1, 0.5f, 0, 1}},
        // Straight alpha: laying red on nothing gives red, however faint,
        // not a darker red.
        {"onto nothing keeps the colour", {0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 0.25f, true, {1, 0.5f, 0.25f, 0.25f}},
        {"half over opaque mixes", {0, 0, 1, 1}, {1, 0, 0, 1}, 0.5f, true, {0.5f, 0, 0.5f, 1}},
        // out alpha 0.5 + 0.5 * 0.5 = 0.75; red 0.5 / 0.75, blue 0.25 / 0.75.
        {"half over half", {0, 0, 1, 0.5f}, {1, 0, 0, 1}, 0.5f, true, {2 / 3.0f, 0, 1 / 3.0f, 0.75f}},
        {"nothing over nothing", {0.3f, 0.3f, 0.3f, 0}, {1, 1, 1, 1}, 0, false, {0.3f, 0.3f, 0.3f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Color d = c.dst;
        EXPECT_EQ(Over(d, c.src, c.weight), c.laid);
        ExpectColor(d, c.want);
    }
}

// A rectangle from x 2 to 4.5 over the top three rows of an 8 x 4 picture.
void HalfPixelRect(cairo_t* cr) {
    cairo_rectangle(cr, 2, 0, 2.5, 3);
    cairo_fill(cr);
}

TEST(PaintKit, CoverageFollowsTheEdges) {
    const Image image = CoverageImage(8, 4, HalfPixelRect);
    const Field field = CoverageField(8, 4, HalfPixelRect);
    struct Case {
        const char* name;
        int x, y;
        float alpha;
    };
    const Case cases[] = {
        {"inside", 2, 0, 1}, {"inside, last full column", 3, 2, 1}, {"half-covered column", 4, 1, 128 / 255.0f},
        {"left of it", 1, 1, 0}, {"right of it", 5, 1, 0}, {"below it", 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(image.At(c.x, c.y).a, c.alpha, 1.0f / 255);
        // One rasteriser behind both forms: they must never disagree.
        EXPECT_EQ(field.At(c.x, c.y), image.At(c.x, c.y).a);
        // Covered pixels are white, uncovered ones transparent black, so a
        // mask drawn over a picture brings in no colour of its own.
        const float white = c.alpha > 0 ? 1.0f : 0.0f;
        ExpectColor(image.At(c.x, c.y), {white, white, white, image.At(c.x, c.y).a});
    }
}

TEST(PaintKit, OutlinesKeepTheirWindingAndClosing) {
    // Two overlapping squares; the inner one's corner sits at (6, 6).
    const Pt outer[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Pt sameWay[] = {{4, 4}, {8, 4}, {8, 8}, {4, 8}};
    const Pt otherWay[] = {{4, 4}, {4, 8}, {8, 8}, {8, 4}};
    // An open U; closed, its top edge from (2, 2) to (10, 2) is stroked too.
    const Pt u[] = {{2, 2}, {2, 10}, {10, 10}, {10, 2}};
    struct Case {
        const char* name;
        Drawing draw;
        int x, y;
        float alpha;
    };
    const Case cases[] = {
        // The non-zero rule: the same winding stays filled, the opposite
        // winding cuts a hole.
        {"same winding fills", [&](cairo_t* cr) { AppendPolygon(cr, outer); AppendPolygon(cr, sameWay); }, 6, 6, 1},
        {"opposite winding cuts", [&](cairo_t* cr) { AppendPolygon(cr, outer); AppendPolygon(cr, otherWay); }, 6, 6, 0},
        {"outside the hole still filled", [&](cairo_t* cr) { AppendPolygon(cr, outer); AppendPolygon(cr, otherWay); },
         1, 1, 1},
        {"polygon closes", [&](cairo_t* cr) {
             AppendPolygon(cr, u);
             cairo_stroke(cr);
         }, 6, 2, 1},
        {"polyline stays open", [&](cairo_t* cr) {
             AppendPolyline(cr, u);
             cairo_stroke(cr);
         }, 6, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = PathCoverage(12, 12, [&](cairo_t* cr) {
            cairo_set_line_width(cr, 2);
            c.draw(cr);
        });
        EXPECT_NEAR(image.At(c.x, c.y).a, c.alpha, 1e-6f);
    }
}

TEST(PaintKit, LayHoldsTheWeightToOne) {
    // An opacity above 1 must not push the colour past the one laid:
    // unclamped, over would give 2 x red - blue.
    Image target(2, 1, Color{0, 0, 1, 1});
    Image mask(1, 1, Color{1, 1, 1, 1});
    Lay(target, mask, [](int, int) { return Color{1, 0, 0, 1}; }, 2.0f);
    ExpectColor(target.At(0, 0), {1, 0, 0, 1});
    // The mask is smaller than the target: nothing beyond it is touched.
    ExpectColor(target.At(1, 0), {0, 0, 1, 1});
}

TEST(PaintKit, ShadeVisitsAllThePathCovers) {
    // Shade looks only at the path's box; what it paints must match laying
    // the same colour through the path's full coverage, rim included.
    struct Case {
        const char* name;
        Drawing path;
    };
    const Case cases[] = {
        {"fractional triangle", [](cairo_t* cr) { AppendPolygon(cr, {{3.3, 2.7}, {17.6, 5.2}, {8.1, 14.9}}); }},
        {"hanging off the corner", [](cairo_t* cr) { AppendPolygon(cr, {{-6, -4}, {5.5, -3}, {4.2, 6.6}}); }},
        {"off the far edges", [](cairo_t* cr) { EllipsePath(cr, 19.5, 15.5, 4.25, 3.75); }},
        {"two parts", [](cairo_t* cr) {
             cairo_rectangle(cr, 1.5, 1.5, 2, 2);
             cairo_rectangle(cr, 15.25, 10.75, 3, 2);
         }},
    };
    const Shader shader = [](float x, float y) { return Color{x / 20, y / 16, 0.5f, 0.8f}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image shaded(20, 16, Color{0.1f, 0.2f, 0.3f, 0.6f});
        Image laid = shaded;
        Shade(shaded, c.path, shader, 0.9f);
        Lay(laid, PathCoverage(20, 16, c.path), [&](int x, int y) { return shader(x + 0.5f, y + 0.5f); }, 0.9f);
        int painted = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const Color a = shaded.At(x, y), b = laid.At(x, y);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << "at " << x << ", " << y;
                painted += a.a != 0.6f;
            }
        EXPECT_GT(painted, 0);
    }
}

}  // namespace
