// The canvas map: the layout at 4:3 exactly as it was always drawn, the
// layout's height kept and whole columns added at the sides of a wider
// picture, the width's scale for a narrower one; and the picture's width for
// a window's shape.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/Application6.h"
#include "scenes/CanvasMap.h"

namespace {

TEST(CanvasMap, AtFourThirdsEveryConversionIsTheOneThePicturesWereDrawnWith) {
    for (const int width : {640, 800, 1024, 1600}) {
        SCOPED_TRACE(width);
        const CanvasMap m(width, width * 3 / 4);
        EXPECT_EQ(m.Margin(), 0);
        EXPECT_EQ(m.Across(), 1.0);
        EXPECT_EQ(m.Beside(), 0.0);
        for (const double v : {0.0, 1.0, 89.0, 205.37, 333.3333, 512.0, 767.5, 1024.0}) {
            // The one formula every layer used before there was a map.
            const auto before = static_cast<float>(v * width / 1024.0);
            EXPECT_EQ(m.X(v), before) << v;
            EXPECT_EQ(m.Y(v), before) << v;
            EXPECT_EQ(m.Size(v), before) << v;
        }
        const float aspect = static_cast<float>(width) / static_cast<float>(width * 3 / 4);
        EXPECT_EQ(m.FieldOfView(), 3.141592f / (3.0f * aspect));
        EXPECT_EQ(m.Roam(200, 800).from, 200);
        EXPECT_EQ(m.Roam(200, 800).count, 600);
        // A 4:3 painting is shown whole; a wide one shows its middle.
        const Rect narrow = m.Shown(1024, 768), wide = m.Shown(1844, 768);
        EXPECT_EQ(narrow.left, 0);
        EXPECT_EQ(narrow.right, 1024);
        EXPECT_EQ(wide.left, 410);
        EXPECT_EQ(wide.right, 1434);
    }
}

TEST(CanvasMap, AWiderPictureKeepsTheHeightAndShowsWholeColumnsAtTheSides) {
    struct Case {
        const char* name;
        int width, height;
        int margin;  // layout columns beside the layout at either side
        bool stretched;
    };
    const Case cases[] = {
        {"16:9 from 1024 x 768", 1365, 768, 171, false},
        {"16:9 at 1080", 1920, 1080, 171, false},
        {"16:10", 1680, 1050, 102, false},
        {"21:9", 2560, 1080, 398, false},
        {"the widest painted", 2593, 1080, 410, false},
        // Wider still only stretches the widest painting; the program never
        // makes such a picture, it shows bars instead.
        {"32:9", 3840, 1080, 410, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CanvasMap m(c.width, c.height);
        EXPECT_EQ(m.Margin(), c.margin);
        EXPECT_DOUBLE_EQ(m.Unit(), c.height / 768.0);
        EXPECT_FLOAT_EQ(m.Y(768), static_cast<float>(c.height));
        // The shown columns fill the picture edge to edge, the layout in the middle.
        EXPECT_NEAR(m.X(-c.margin), 0, 1e-3);
        EXPECT_NEAR(m.X(1024 + c.margin), c.width, 1e-2);
        EXPECT_NEAR(m.X(512), c.width / 2.0, 1e-2);
        // Across is within a thousandth of the height's scale.
        const double across = (m.X(1024) - m.X(0)) / 1024.0;
        if (!c.stretched) EXPECT_NEAR(across / m.Unit(), 1.0, 1e-3);
        EXPECT_DOUBLE_EQ(m.Across(), (1024.0 + 2 * c.margin) / 1024.0);
        // The wide painting's blit takes exactly those columns.
        const Rect shown = m.Shown(1844, 768);
        EXPECT_EQ(shown.left, 410 - c.margin);
        EXPECT_EQ(shown.right, 1434 + c.margin);
        EXPECT_FLOAT_EQ(m.ShownFrom(1844), (410.0f - c.margin) / 1844.0f);
        EXPECT_FLOAT_EQ(m.ShownTo(1844), (1434.0f + c.margin) / 1844.0f);
        // The camera sees as high as at 4:3, and wider.
        EXPECT_EQ(m.FieldOfView(), 3.141592f / 4.0f);
        EXPECT_FLOAT_EQ(m.Aspect(), static_cast<float>(c.width) / c.height);
    }
}

TEST(CanvasMap, ANarrowerPictureScalesByItsWidthFromTheTop) {
    const CanvasMap m(1280, 1024);  // 5:4
    EXPECT_EQ(m.Margin(), 0);
    EXPECT_DOUBLE_EQ(m.Unit(), 1.25);
    EXPECT_FLOAT_EQ(m.X(1024), 1280.0f);
    EXPECT_FLOAT_EQ(m.Y(768), 960.0f);  // the background covers the rest
    EXPECT_FLOAT_EQ(m.FieldOfView(), 3.141592f / (3.0f * 1.25f));
}

TEST(CanvasMap, RoamingSpansGrowWithTheSidesUpToWhereTheSceneHasRoom) {
    struct Case {
        const char* name;
        int width;
        LayoutSpan base, widest;
        int from, count;
    };
    const Case cases[] = {
        {"4:3 keeps the span", 1024, {200, 800}, {-400, 1090}, 200, 600},
        {"16:9 widens it both ways", 1365, {200, 800}, {-400, 1090}, 29, 942},
        {"the widest stops at the scene's room", 1888, {200, 800}, {-400, 1090}, -210, 1300},
        {"from the edge, out to the side", 1365, {0, 500}, {-410, 1434}, -171, 842},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CanvasMap::Span span = CanvasMap(c.width, 768).Roam(c.base, c.widest);
        EXPECT_EQ(span.from, c.from);
        EXPECT_EQ(span.count, c.count);
    }
}

TEST(FittedWidth, ThePictureTakesTheWindowsShapeUpToTheWidest) {
    struct Case {
        const char* name;
        int height, windowWidth, windowHeight, widest;
        int width;
    };
    const Case cases[] = {
        {"1024 x 768 on 16:9", 768, 1920, 1080, CanvasMap::WidestPicture(768), 1365},
        {"800 x 600 on 1366 x 768", 600, 1366, 768, CanvasMap::WidestPicture(600), 1067},
        {"4:3 stays", 600, 1024, 768, CanvasMap::WidestPicture(600), 800},
        {"21:9", 1080, 2560, 1080, CanvasMap::WidestPicture(1080), 2560},
        {"32:9 stops at the widest painted", 1080, 3840, 1080, CanvasMap::WidestPicture(1080), 2593},
        {"5:4", 768, 1280, 1024, CanvasMap::WidestPicture(768), 960},
        {"portrait", 768, 1080, 1920, CanvasMap::WidestPicture(768), 432},
        {"no limit", 768, 3840, 1080, 0, 2731},
        {"a window without a size", 768, 0, 0, 1843, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FittedWidth(c.height, c.windowWidth, c.windowHeight, c.widest), c.width);
    }
}

}  // namespace
