// The preview mode: the splash picture from the archive, stretched over a
// child of the pane whose number the command line gives, until it goes away.
#include <gtest/gtest.h>

#include <IL/il.h>

#include <string>
#include <vector>

#include "assets/ArchiveWriter.h"
#include "assets/ResourceArchive.h"
#include "platform/fake/FakePlatform.h"
#include "shell/Entry.h"
#include "support/ImageFixtures.h"

namespace {

constexpr WindowHandle kPane = 1234;

// 16 x 16: the top half red, the bottom half blue, so an upside-down or
// channel-swapped copy shows.
std::vector<std::uint8_t> SplashJpeg() {
    std::vector<std::uint8_t> rgb(16 * 16 * 3);
    for (std::size_t i = 0; i < 16 * 16; ++i) {
        const bool top = i < 16 * 8;
        rgb[i * 3 + 0] = top ? 255 : 0;
        rgb[i * 3 + 2] = top ? 0 : 255;
    }
    return fixtures::JpegOf(16, 16, rgb);
}

struct PreviewFixture : ::testing::Test {
    PreviewFixture() {
        ilInit();
        fake.system.moduleFileName = "/opt/hm/hollowmere";
        fake.preview.windows[kPane] = Rect{10, 20, 162, 132};
        fake.preview.clientWidth = 150;
        fake.preview.clientHeight = 110;
    }
    // The archive always opens (it holds another entry), so a missing splash
    // is really missing and not left over from an earlier archive.
    void Archive(const std::vector<std::uint8_t>* splash) {
        ArchiveWriter writer;
        ASSERT_TRUE(writer.AddFile("scene01/bg.jpg", SplashJpeg()));
        if (splash != nullptr) ASSERT_TRUE(writer.AddFile("splash_small.jpg", *splash));
        fake.system.files["/opt/hm/resource.dat"] = writer.Build();
    }
    int Start(const std::string& arguments) {
        fake.system.commandLine = "/opt/hm/hollowmere " + arguments;
        return SaverMain(fake.platform, 1);
    }
    FakePlatform fake;
};

TEST_F(PreviewFixture, PaintsTheSplashStretchedOnEveryExposeUntilThePaneGoes) {
    const std::vector<std::uint8_t> splash = SplashJpeg();
    Archive(&splash);
    fake.preview.events = {PreviewEvent::Paint, PreviewEvent::Paint, PreviewEvent::Paint};
    EXPECT_EQ(Start("/p 1234"), 0);

    // A child of the pane at its corner, as large as the pane's outer rectangle.
    EXPECT_EQ(fake.log.Matching("CreateChild"), std::vector<std::string>{"CreateChild 1234 0 0 152 112"});
    EXPECT_EQ(fake.log.Matching("ShowChild").size(), 1u);
    // Each expose draws over the whole client area; the script's end destroys the pane.
    EXPECT_EQ(fake.log.Matching("DrawImage"), std::vector<std::string>(3, "DrawImage 0 0 150 110"));
    EXPECT_EQ(fake.log.calls.back(), "DestroyChild");
    EXPECT_FALSE(fake.preview.paneAlive);
    EXPECT_TRUE(fake.preview.messages.empty());

    EXPECT_FALSE(CResourceArchive::Instance().IsOpen()) << "the archive's copy of the file outlived the decoding";
    // Decoded once: every paint hands over the very same picture.
    ASSERT_EQ(fake.preview.drawnImages.size(), 3u);
    EXPECT_EQ(fake.preview.drawnImages[1], fake.preview.drawnImages[0]);
    EXPECT_EQ(fake.preview.drawnImages[2], fake.preview.drawnImages[0]);

    // Upright, in B, G, R, A order.
    const PreviewImage& image = fake.preview.drawnCopies[0];
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    ASSERT_EQ(image.bgra.size(), 16u * 16 * 4);
    const std::uint8_t* top = &image.bgra[(2 * 16 + 8) * 4];
    const std::uint8_t* bottom = &image.bgra[(13 * 16 + 8) * 4];
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[0], 60);
    EXPECT_GT(bottom[0], 200);
    EXPECT_LT(bottom[2], 60);
    EXPECT_EQ(top[3], 255);
}

TEST_F(PreviewFixture, AMissingOrUndecodableSplashRefusesTheWindowQuietly) {
    struct Case {
        const char* name;
        bool present;
        std::vector<std::uint8_t> bytes;
    };
    const std::string text = "this is no picture at all";
    std::vector<std::uint8_t> cutJpeg = SplashJpeg();
    cutJpeg.resize(20);  // ends before the frame header
    const Case cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"not an image", true, std::vector<std::uint8_t>(text.begin(), text.end())},
        {"cut before its frame", true, cutJpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.log.Clear();
        Archive(c.present ? &c.bytes : nullptr);
        fake.preview.events = {PreviewEvent::Paint};
        EXPECT_EQ(Start("/p 1234"), 0);
        EXPECT_EQ(fake.log.Count("GetWindowRect 1234"), 1);
        EXPECT_EQ(fake.log.Count("CreateChild"), 0);
        EXPECT_EQ(fake.log.Count("DrawImage"), 0);
        EXPECT_TRUE(fake.preview.messages.empty());
    }
}

TEST_F(PreviewFixture, NoUsablePaneMeansNoWindow) {
    const std::vector<std::uint8_t> splash = SplashJpeg();
    Archive(&splash);
    struct Case {
        const char* arguments;
        int windowRectCalls;
    };
    // Window number 0 names nothing, so nothing is asked; an unknown number is
    // asked about and found missing.
    const Case cases[] = {{"/p", 0}, {"/p:0", 0}, {"/p 999", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        fake.log.Clear();
        EXPECT_EQ(Start(c.arguments), 0);
        EXPECT_EQ(fake.log.Count("GetWindowRect"), c.windowRectCalls);
        EXPECT_EQ(fake.log.Count("CreateChild"), 0);
        EXPECT_TRUE(fake.preview.messages.empty());
    }
}

TEST_F(PreviewFixture, AFailedDrawingIsReportedOnEachPaintAndTheWindowStays) {
    const std::vector<std::uint8_t> splash = SplashJpeg();
    Archive(&splash);
    fake.log.Fail("DrawImage", E_FAIL);
    fake.preview.events = {PreviewEvent::Paint, PreviewEvent::Paint};
    EXPECT_EQ(Start("/p 1234"), 0);
    EXPECT_EQ(fake.log.Count("DrawImage"), 2);
    const std::pair<std::string, std::string> message{"Can not allocate enough memory\t", "CPicture Error"};
    EXPECT_EQ(fake.preview.messages, (std::vector<std::pair<std::string, std::string>>(2, message)));
    EXPECT_EQ(fake.log.Count("WaitEvent"), 3);  // it waited on after each failure
}

TEST_F(PreviewFixture, AnUnreadableClientAreaIsNotPainted) {
    const std::vector<std::uint8_t> splash = SplashJpeg();
    Archive(&splash);
    fake.log.Fail("GetClientSize", E_FAIL);
    fake.preview.events = {PreviewEvent::Paint};
    EXPECT_EQ(Start("/p 1234"), 0);
    EXPECT_EQ(fake.log.Count("GetClientSize"), 1);
    EXPECT_EQ(fake.log.Count("DrawImage"), 0);
    EXPECT_TRUE(fake.preview.messages.empty());
}

}  // namespace
