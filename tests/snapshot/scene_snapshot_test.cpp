// What the three scenes show, and where, drawn by the real backend from a
// fixed seed with a clock driven by hand. The pictures are compared with the
// art they are painted from, so they hold whatever the generator paints.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "SceneShots.h"

namespace {

using shots::Box;
using shots::Layer;

// With seed 1 the first thunder cycle starts on the second frame (20 ms):
// its flash lights the first 300 ms; the apparition it may start is gone
// after about a second and the next cycle is at least 16 s away. A key at
// 3000 ms starts the exit sequence, which closes the program 2.8 s later.
constexpr double kFlash = 100;
constexpr double kQuiet = 2000;
constexpr double kKey = 3000;
constexpr double kBeforeKey = kKey - 20;
// The witch's room light sits one unit up and left of its place at 1940 ms
// and three units down and right at 2040 ms (2 sin(0.03 t) - 1 is +1, then -3).
constexpr double kLightUp = 1940;
constexpr double kLightDown = 2040;

SnapshotOptions Scene(int scene, int clouds = 1) {
    SnapshotOptions options;
    options.scene = scene;
    options.clouds = clouds;
    // The flock flies everywhere; without it every layer is where it was put.
    options.bats = 0;
    return options;
}

// Start-up loads a scene's art, which takes a few seconds, so one run of the
// graveyard serves the quiet, flash, cloud and exit pictures alike.
// The last is asked for after the program has closed.
enum GraveyardShot { kFlashShot, kQuietShot, kBeforeKeyShot, kVisitorShot, kFadedShot, kClosedShot };
const std::vector<SnapshotPicture>& Graveyard() {
    SnapshotOptions options = Scene(1);
    options.exitAt = kKey;
    return shots::Shots(options, {kFlash, kQuiet, kBeforeKey, kKey + 400, kKey + 2700, kKey + 4000});
}
const std::vector<SnapshotPicture>& GraveyardWithoutClouds() { return shots::Shots(Scene(1, 0), {kQuiet, kBeforeKey}); }
const std::vector<SnapshotPicture>& Crypt() { return shots::Shots(Scene(2), {kQuiet}); }
const std::vector<SnapshotPicture>& WitchHouse() { return shots::Shots(Scene(3), {kLightUp, kLightDown}); }

const char* const kBackgrounds[3] = {"Scene01/bg.jpg", "Scene03/bg.jpg", "Scene02/bg.jpg"};

TEST(SceneShots, EachSceneShowsItsOwnBackground) {
    struct Case {
        const char* name;
        int scene;
        const std::vector<SnapshotPicture>& (*run)();
    };
    const Case cases[] = {
        {"graveyard", 1, &Graveyard},
        {"crypt", 2, &Crypt},
        {"witch's house", 3, &WitchHouse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SnapshotPicture>& run = c.run();
        ASSERT_FALSE(run.empty());
        // The graveyard's quiet picture is its second, the others' their first.
        const SnapshotPicture& picture = c.scene == 1 ? run.at(kQuietShot) : run.front();
        ASSERT_EQ(picture.width, 1024);
        ASSERT_EQ(picture.height, 768);
        EXPECT_FALSE(picture.closedEarly);
        EXPECT_NEAR(picture.taken, picture.requested, 1e-6);
        double distance[3];
        for (int i = 0; i < 3; ++i) {
            const shots::Art* background = shots::ArtOf(kBackgrounds[i]);
            ASSERT_NE(background, nullptr);
            distance[i] = shots::BlockDistance(picture, *background, shots::Whole(picture));
        }
        const double own = distance[c.scene - 1];
        for (int i = 0; i < 3; ++i) {
            if (i == c.scene - 1) continue;
            EXPECT_LT(own * 2, distance[i]) << "closer to " << kBackgrounds[i] << " (" << distance[i]
                                            << ") than twice to its own (" << own << ")";
        }
    }
}

TEST(GraveyardShots, WithoutCloudsTheSkyIsThePaintedOne) {
    const std::vector<SnapshotPicture>& run = GraveyardWithoutClouds();
    ASSERT_EQ(run.size(), 2u);
    const shots::Art* background = shots::ArtOf("Scene01/bg.jpg");
    ASSERT_NE(background, nullptr);
    // Above the sparks' band (from 380) nothing but the clouds is drawn over the sky.
    const Box sky{0, 0, 1024, 370};
    double sum = 0;
    long count = 0;
    for (int y = sky.top; y < sky.bottom; ++y)
        for (int x = sky.left; x < sky.right; ++x, ++count)
            sum += shots::ChannelDistance(shots::PixelOf(run[0], x, y), background->Stretched(x, y, 1024, 768));
    EXPECT_LT(sum / count, 1.5);
}

TEST(GraveyardShots, CloudsDriftOnlyWhenSwitchedOn) {
    struct Case {
        const char* name;
        const std::vector<SnapshotPicture>& (*run)();
        std::size_t first, second;
        bool drifts;
    };
    const Case cases[] = {
        {"clouds on", &Graveyard, kQuietShot, kBeforeKeyShot, true},
        {"clouds off", &GraveyardWithoutClouds, 0, 1, false},
    };
    const Box sky{0, 0, 1024, 370};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SnapshotPicture>& run = c.run();
        ASSERT_GT(run.size(), c.second);
        const double change = shots::Difference(run[c.first], run[c.second], sky);
        if (c.drifts) EXPECT_GT(change, 1.0);
        else EXPECT_LT(change, 0.01);
    }
}

TEST(GraveyardShots, OldTreeAndGraveStandInTheirPlaces) {
    struct Case {
        Layer layer;
        std::vector<Layer> above;
    };
    const Layer tree{"Scene01/oldtree.dds", 274, 408, 1024, 758};
    const Case cases[] = {
        {tree, {}},
        {{"Scene01/grave.dds", 275, 440, 475, 640}, {tree}},
    };
    const std::vector<SnapshotPicture>& run = Graveyard();
    ASSERT_EQ(run.size(), 6u);
    const shots::Art* background = shots::ArtOf("Scene01/bg.jpg");
    ASSERT_NE(background, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer.path);
        const shots::LayerFit fit = shots::FitLayer(run[kQuietShot], *background, c.layer, c.above);
        ASSERT_GT(fit.pixels, 1000);
        // Where the layer would change nothing the comparison proves nothing.
        ASSERT_GT(fit.contrast, 5);
        EXPECT_LT(fit.error, 2) << "the background there is " << fit.contrast << " away";
    }
}

TEST(GraveyardShots, LightningFlashBrightensThePicture) {
    const std::vector<SnapshotPicture>& run = Graveyard();
    ASSERT_EQ(run.size(), 6u);
    // The sky's top, where no apparition or walker reaches.
    const Box top{0, 0, 1024, 250};
    const double flash = shots::Mean(run[kFlashShot], top).Luma();
    const double quiet = shots::Mean(run[kQuietShot], top).Luma();
    // At 100 ms into the cycle every pixel is multiplied by 1 + 226/255.
    EXPECT_GT(flash, quiet * 1.5) << "flash " << flash << ", quiet " << quiet;
}

TEST(GraveyardShots, AKeyBringsTheVisitorThenTheFadeToBlack) {
    const std::vector<SnapshotPicture>& run = Graveyard();
    ASSERT_EQ(run.size(), 6u);
    const SnapshotPicture &before = run[kBeforeKeyShot], &visitor = run[kVisitorShot], &faded = run[kFadedShot];
    EXPECT_FALSE(faded.closedEarly) << "the run closes about 2.8 s after the key";

    const Box centre{312, 184, 712, 584};
    const Box corner{0, 0, 160, 120};
    const double centreChange = shots::Difference(before, visitor, centre);
    const double cornerChange = shots::Difference(before, visitor, corner);
    // The fade has begun to tint everything red; the visitor changes the centre far more.
    EXPECT_GT(centreChange, 30);
    EXPECT_GT(centreChange, 2 * cornerChange) << "centre " << centreChange << ", corner " << cornerChange;

    EXPECT_GT(shots::Mean(before, shots::Whole(before)).Luma(), 20);
    EXPECT_LT(shots::Mean(faded, shots::Whole(faded)).Luma(), 3);

    // Asked for after the close, the picture is the last frame drawn: still
    // black, not the scene flashing back for the frame that asked to close.
    const SnapshotPicture& closed = run[kClosedShot];
    EXPECT_TRUE(closed.closedEarly);
    EXPECT_GT(closed.taken, faded.taken);
    EXPECT_LT(closed.taken, kKey + 2900);
    EXPECT_LT(shots::Mean(closed, shots::Whole(closed)).Luma(), 1);
}

TEST(CryptShots, CryptGravesAndWindowStandInTheirPlaces) {
    const Layer grave01{"Scene03/grave01.dds", 768, 512, 1024, 768};
    const Layer pumpkin{"Scene03/pumpkin.dds", 832, 475, 1002, 615};
    struct Case {
        Layer layer;
        std::vector<Layer> above;
    };
    const Case cases[] = {
        {{"Scene03/crypt.dds", 694, 200, 1024, 712}, {grave01, pumpkin}},
        {{"Scene03/grave02.dds", 0, 468, 512, 768}, {}},
        // The first window is lit for the first half of its long cycle, which begins on the second frame.
        {{"Scene03/window01.dds", 366, 170, 430, 234}, {}},
    };
    const std::vector<SnapshotPicture>& run = Crypt();
    ASSERT_EQ(run.size(), 1u);
    const shots::Art* background = shots::ArtOf("Scene03/bg.jpg");
    ASSERT_NE(background, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer.path);
        const shots::LayerFit fit = shots::FitLayer(run[0], *background, c.layer, c.above);
        ASSERT_GT(fit.pixels, 300);
        ASSERT_GT(fit.contrast, 5);
        EXPECT_LT(fit.error, 2) << "the background there is " << fit.contrast << " away";
    }
}

// Where the program's camera puts a point of the world, in screen pixels of
// a 1024 x 768 picture.
glm::vec2 OnScreen(glm::vec3 point) {
    const float aspect = 1024.0f / 768.0f;
    const glm::mat4 projection = glm::perspectiveLH_ZO(3.141592f / (3.0f * aspect), aspect, 1.0f, 1000.0f);
    const glm::mat4 view = glm::lookAtLH(glm::vec3(0, 4, -10), glm::vec3(0, 3, 0), glm::vec3(0, 0, 1));
    const glm::vec4 clip = projection * view * glm::vec4(point, 1.0f);
    return glm::vec2((clip.x / clip.w + 1) * 512, (1 - clip.y / clip.w) * 384);
}

// The fireplace layer of the witch's room, in canvas pixels.
constexpr double kFireplaceLeft = 337, kFireplaceTop = 512, kFireplaceRight = 492, kFireplaceBottom = 576;

// The fireplace's texel over a screen pixel of a 1024 x 768 picture; alpha 0 outside it.
shots::Art::Texel FireplaceAt(int x, int y) {
    const double u = (x + 0.5 - kFireplaceLeft) / (kFireplaceRight - kFireplaceLeft);
    const double v = (y + 0.5 - kFireplaceTop) / (kFireplaceBottom - kFireplaceTop);
    if (u < 0 || u >= 1 || v < 0 || v >= 1) return shots::Art::Texel{0, 0, 0, 0};
    return shots::ArtOf("Scene02/fireplace.dds")->Sample(u, v);
}

// The witch's room as it would look without its fire and its small moving
// things: the painted room, the fireplace laid over it (when asked) and the
// room light added at its resting place.
shots::Rgb QuietRoom(int x, int y, bool withFireplace = true) {
    shots::Rgb out = shots::ArtOf("Scene02/bg.jpg")->Stretched(x, y, 1024, 768);
    if (withFireplace) {
        const shots::Art::Texel t = FireplaceAt(x, y);
        const double a = t.a / 255;
        out = shots::Rgb{t.r * a + out.r * (1 - a), t.g * a + out.g * (1 - a), t.b * a + out.b * (1 - a)};
    }
    const double u = (x + 0.5 - 205) / 567, v = (y + 0.5 - 222) / 421;
    if (u >= 0 && u < 1 && v >= 0 && v < 1) {
        const shots::Art::Texel t = shots::ArtOf("Scene02/bg_light.jpg")->Sample(u, v);
        out.r = std::min(255.0, out.r + t.r), out.g = std::min(255.0, out.g + t.g), out.b = std::min(255.0, out.b + t.b);
    }
    return out;
}

bool WitchArt() {
    for (const char* path : {"Scene02/bg.jpg", "Scene02/bg_light.jpg", "Scene02/fireplace.dds"})
        if (shots::ArtOf(path) == nullptr) return false;
    return true;
}

TEST(WitchHouseShots, FireBurnsUnderTheCauldron) {
    const std::vector<SnapshotPicture>& run = WitchHouse();
    ASSERT_EQ(run.size(), 2u);
    ASSERT_TRUE(WitchArt());
    // The emitter burns below the cauldron (world -2.2, -1.5, 10); the flames
    // rise from there. The steam above the cauldron ends at 472.
    const glm::vec2 emitter = OnScreen(glm::vec3(-2.2f, -1.5f, 10.0f));
    const Box fire{static_cast<int>(emitter.x) - 70, 476, static_cast<int>(emitter.x) + 70,
                   static_cast<int>(emitter.y) + 40};
    // Beside the fireplace, where only the room light is added: the quiet
    // room explains every pixel there.
    const Box beside{fire.right + 20, fire.top, fire.right + 160, fire.bottom};
    ASSERT_LT(fire.top, fire.bottom);
    auto flames = [](const SnapshotPicture& picture, Box box) {
        long count = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (shots::PixelOf(picture, x, y).Luma() > QuietRoom(x, y).Luma() + 40) ++count;
        return count;
    };
    for (const SnapshotPicture& picture : run) {
        SCOPED_TRACE(picture.taken);
        EXPECT_GT(flames(picture, fire), 200) << "few pixels far brighter than the quiet room around " << emitter.x
                                              << ", " << emitter.y;
        EXPECT_EQ(flames(picture, beside), 0);
    }
}

TEST(WitchHouseShots, RoomLightIsAddedAndFlickers) {
    const std::vector<SnapshotPicture>& run = WitchHouse();
    ASSERT_EQ(run.size(), 2u);
    ASSERT_TRUE(WitchArt());
    const shots::Art* background = shots::ArtOf("Scene02/bg.jpg");
    // Inside the light, clear of the cage, the head, the steam, the fire and
    // the pumpkins: only the light is drawn over the painted room here.
    const Box lit[2] = {{600, 480, 760, 630}, {225, 380, 330, 630}};
    double added = 0, expected = 0, flicker = 0;
    long count = 0;
    for (const Box& box : lit) {
        flicker += shots::Difference(run[0], run[1], box) * (box.right - box.left) * (box.bottom - box.top);
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x, ++count) {
                added += shots::PixelOf(run[0], x, y).Luma() - background->Stretched(x, y, 1024, 768).Luma();
                expected += QuietRoom(x, y).Luma() - background->Stretched(x, y, 1024, 768).Luma();
            }
    }
    added /= count, expected /= count, flicker /= count;
    ASSERT_GT(expected, 5) << "the light is too faint here to be seen";
    EXPECT_NEAR(added, expected, 2.5);
    EXPECT_GT(flicker, 0.1);
    // A corner of the floor that nothing animates stays exactly as it was.
    EXPECT_EQ(shots::Difference(run[0], run[1], Box{0, 640, 150, 768}), 0.0);
}

TEST(WitchHouseShots, FireplaceStandsInItsPlaceUnderTheLight) {
    const std::vector<SnapshotPicture>& run = WitchHouse();
    ASSERT_EQ(run.size(), 2u);
    ASSERT_TRUE(WitchArt());
    long pixels = 0;
    double error = 0, contrast = 0;
    for (int y = static_cast<int>(kFireplaceTop); y < kFireplaceBottom; ++y)
        for (int x = static_cast<int>(kFireplaceLeft); x < kFireplaceRight; ++x) {
            // Where it is opaque it hides the fire behind it.
            if (FireplaceAt(x, y).a < 250) continue;
            const shots::Rgb own = QuietRoom(x, y);
            error += shots::ChannelDistance(shots::PixelOf(run[0], x, y), own);
            contrast += shots::ChannelDistance(QuietRoom(x, y, false), own);
            ++pixels;
        }
    ASSERT_GT(pixels, 300);
    error /= pixels, contrast /= pixels;
    ASSERT_GT(contrast, 5);
    EXPECT_LT(error, 3) << "the room without it is " << contrast << " away";
}

}  // namespace
