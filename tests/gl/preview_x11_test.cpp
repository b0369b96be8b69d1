// The preview pane on a real X server: a child of a window another client
// owns, showing the splash picture stretched, gone when its parent goes.
#include <gtest/gtest.h>

#include "platform/fake/MemoryFile.h"

#include <IL/il.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "assets/ArchiveWriter.h"
#include "assets/ResourceArchive.h"
#include "platform/sdl/X11Preview.h"
#include "shell/Preview.h"
#include "support/ImageFixtures.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y) of a window, in 8-bit channels; r < 0 when it cannot be read.
Rgb PixelOf(::Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
    };
    const Rgb rgb{channel(visual->red_mask), channel(visual->green_mask), channel(visual->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

bool Reddish(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool Bluish(Rgb c) { return c.b > 200 && c.g < 60 && c.r < 60; }

struct X11PreviewFixture : ::testing::Test {
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server";
        ilInit();
        // 16 x 16, top half red, bottom half blue.
        std::vector<std::uint8_t> rgb(16 * 16 * 3);
        for (std::size_t i = 0; i < 16 * 16; ++i) {
            rgb[i * 3 + (i < 16 * 8 ? 0 : 2)] = 255;
        }
        ArchiveWriter writer;
        ASSERT_TRUE(writer.AddFile("splash_small.jpg", fixtures::JpegOf(16, 16, rgb)));
        ASSERT_TRUE(archive.OpenView(std::make_unique<MemoryFile>(writer.Build())));
    }
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
    }
    Window MakeParent(unsigned width, unsigned height) {
        const int screen = DefaultScreen(display);
        const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                                  BlackPixel(display, screen), WhitePixel(display, screen));
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }
    // The one child the preview made, once it is there.
    Window WaitForChild(Window parent) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            Window root = 0, up = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, parent, &root, &up, &children, &count) != 0) {
                const Window child = count == 1 ? children[0] : 0;
                if (children != nullptr) XFree(children);
                if (child != 0) return child;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    ::Display* display = nullptr;
    CResourceArchive archive;
};

TEST_F(X11PreviewFixture, ShowsTheSplashStretchedAndEndsWithItsParent) {
    const Window parent = MakeParent(160, 120);
    X11PreviewSystem preview;
    std::future<bool> run = std::async(std::launch::async, [&] {
        return RunPreview(preview, archive, static_cast<std::int32_t>(parent));
    });

    const Window child = WaitForChild(parent);
    ASSERT_NE(child, 0u);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, child, &attributes), 0);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 160);
    EXPECT_EQ(attributes.height, 120);

    // The first paint may still be on its way: wait until the top shows the picture.
    Rgb top{-1, -1, -1};
    for (int attempt = 0; attempt < 1000 && !Reddish(top); ++attempt) {
        top = PixelOf(display, child, 80, 20);
        if (!Reddish(top)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Reddish(top)) << top.r << " " << top.g << " " << top.b;
    // Stretched over the whole child: the picture's halves meet in the middle,
    // and its corners reach the child's.
    EXPECT_TRUE(Reddish(PixelOf(display, child, 0, 0)));
    EXPECT_TRUE(Reddish(PixelOf(display, child, 159, 50)));
    EXPECT_TRUE(Bluish(PixelOf(display, child, 80, 70)));
    EXPECT_TRUE(Bluish(PixelOf(display, child, 159, 119)));

    // Covering and uncovering the child has it painted again.
    const int screen = DefaultScreen(display);
    const Window cover = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 160, 120, 0,
                                             BlackPixel(display, screen), WhitePixel(display, screen));
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    XSync(display, False);
    Rgb bottom{-1, -1, -1};
    for (int attempt = 0; attempt < 1000 && !Bluish(bottom); ++attempt) {
        bottom = PixelOf(display, child, 80, 100);
        if (!Bluish(bottom)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Bluish(bottom)) << bottom.r << " " << bottom.g << " " << bottom.b;

    XDestroyWindow(display, parent);
    XSync(display, False);
    EXPECT_TRUE(run.get());  // the loop ended, and the process is still here
}

TEST_F(X11PreviewFixture, ABadWindowIdFailsWithoutEndingTheProcess) {
    X11PreviewSystem preview;
    Rect rect;
    // An id no client owns: Xlib's own error handler would exit here.
    EXPECT_FALSE(preview.GetWindowRect(0x1, &rect));
    EXPECT_EQ(preview.CreateChild(0x1, 0, 0, 10, 10), nullptr);
    EXPECT_FALSE(RunPreview(preview, archive, 0x1));
}

}  // namespace
