// The scenes on screens of every shape, drawn by the real backend: no black
// columns at the sides, the wide paintings under them, and the middle of a
// wide picture the 4:3 picture of the same height, set pieces where they were.
#include <gtest/gtest.h>

#include "SceneShots.h"
#include "scenes/CanvasMap.h"

namespace {

using shots::Box;

constexpr double kQuiet = 2000;

SnapshotOptions Shape(int scene, int width, int height) {
    SnapshotOptions options;
    options.scene = scene;
    options.width = width;
    options.height = height;
    options.bats = 0;
    options.clouds = 1;
    return options;
}

// Mean luma of a few columns at each side.
double SideLuma(const SnapshotPicture& p, bool right) {
    const int x = right ? p.width - 4 : 0;
    return shots::Mean(p, Box{x, 0, x + 4, p.height}).Luma();
}

TEST(WideScenes, EveryShapeIsFilledToItsEdgesWithTheWidePainting) {
    struct Case {
        const char* name;
        int width, height;
        int pictureWidth;  // what the program makes of the mode on a screen of its shape
    };
    const Case shapes[] = {
        {"16:9", 1920, 1080, 1920}, {"16:10", 1680, 1050, 1680}, {"21:9", 2560, 1080, 2560},
        // Wider than the widest painting: the picture stops there.
        {"32:9", 3840, 1080, CanvasMap::WidestPicture(1080)},
        {"5:4", 1280, 1024, 1280},
    };
    const char* const kWide[3] = {"Scene01/bg_wide.jpg", "Scene03/bg_wide.jpg", "Scene02/bg_wide.jpg"};
    for (const Case& c : shapes) {
        for (int scene = 1; scene <= 3; ++scene) {
            SCOPED_TRACE(std::string(c.name) + ", scene " + std::to_string(scene));
            const std::vector<SnapshotPicture>& shots = shots::Shots(Shape(scene, c.width, c.height), {kQuiet});
            ASSERT_EQ(shots.size(), 1u);
            const SnapshotPicture& p = shots[0];
            ASSERT_EQ(p.width, c.pictureWidth);
            ASSERT_EQ(p.height, c.height);
            // Pillarbox bars would be black; the darkest painted edge is not.
            EXPECT_GT(SideLuma(p, false), 4.0);
            EXPECT_GT(SideLuma(p, true), 4.0);
            const CanvasMap map(p.width, p.height);
            if (map.Margin() == 0) continue;
            // The sides are the wide painting's columns shown there.
            const shots::Art* wide = shots::ArtOf(kWide[scene - 1]);
            ASSERT_NE(wide, nullptr);
            const Rect shown = map.Shown(wide->width, wide->height);
            double sum = 0;
            int count = 0;
            for (int y = p.height / 2; y < p.height; y += 37)
                for (int x = 0; x < static_cast<int>(map.X(0)) - 8; x += 29, ++count) {
                    const double u = (shown.left + (x + 0.5) / p.width * (shown.right - shown.left)) / wide->width;
                    const shots::Art::Texel t = wide->Sample(u, (y + 0.5) / p.height);
                    sum += shots::ChannelDistance(shots::PixelOf(p, x, y), shots::Rgb{t.r, t.g, t.b});
                }
            ASSERT_GT(count, 0);
            EXPECT_LT(sum / count, 24.0) << "the left side is not the wide painting";
        }
    }
}

TEST(WideScenes, TheMiddleOfAWidePictureIsTheFourThirdsPictureOfItsHeight) {
    for (int scene = 1; scene <= 3; ++scene) {
        SCOPED_TRACE(scene);
        SnapshotOptions narrow = Shape(scene, 1024, 768), wide = Shape(scene, 1366, 768);
        narrow.clouds = wide.clouds = 0;
        const SnapshotPicture& a = shots::Shots(narrow, {kQuiet})[0];
        const SnapshotPicture& b = shots::Shots(wide, {kQuiet})[0];
        ASSERT_EQ(b.width, 1366);
        const CanvasMap map(b.width, b.height);
        ASSERT_EQ(map.Margin(), 171);
        // One layout pixel is one pixel both ways here, so the middle of the
        // wide picture lies over the 4:3 one pixel for pixel; a few columns
        // off, the set pieces' edges no longer meet.
        const auto offset = [&](int shift) {
            double sum = 0;
            long count = 0;
            for (int y = 0; y < 768; y += 3)
                for (int x = 40; x < 984; x += 3, ++count)
                    sum += shots::ChannelDistance(shots::PixelOf(a, x, y), shots::PixelOf(b, x + 171 + shift, y));
            return sum / count;
        };
        const double aligned = offset(0), shifted = offset(6);
        EXPECT_LT(aligned, 4.0);
        EXPECT_GT(shifted, aligned * 2);
    }
}

}  // namespace
