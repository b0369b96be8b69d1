// X errors, as a window that vanished under us raises them, must not end the process.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/sdl/GlXErrors.h"

namespace {

TEST(GlXErrors, AreLoggedNotFatal) {
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    InstallXErrorHandler();
    const unsigned long before = SwallowedXErrors();
    // A window id nobody owns: Xlib's own handler would end the process here.
    XUnmapWindow(display, 0x1);
    XSync(display, False);
    EXPECT_EQ(SwallowedXErrors(), before + 1);
    XCloseDisplay(display);
}

// A window made and mapped, then destroyed, as one goes with its host; and
// one that lives, mapped, to show live windows are answered as before.
class VanishedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        InstallXErrorHandler();
        gone = Mapped();
        XDestroyWindow(display, gone);
        live = Mapped();
        XSync(display, False);
    }
    void TearDown() override {
        if (display == nullptr) return;
        XDestroyWindow(display, live);
        XCloseDisplay(display);
    }
    Window Mapped() {
        const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 3, 4, 64, 32, 0, 0, 0);
        XMapWindow(display, w);
        return w;
    }

    ::Display* display = nullptr;
    Window gone = 0, live = 0;
};

// The GL driver sizes its framebuffer from this answer before every frame,
// also after the window went with its host.
TEST_F(VanishedWindow, AGeometryRequestAnswersNoSize) {
    Window root = 1;
    int x = 5, y = 6;
    unsigned int width = 0xDEAD, height = 0xBEEF, border = 7, depth = 8;
    EXPECT_EQ(XGetGeometry(display, gone, &root, &x, &y, &width, &height, &border, &depth), 0);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_NE(XGetGeometry(display, live, &root, &x, &y, &width, &height, &border, &depth), 0);
    EXPECT_EQ(root, DefaultRootWindow(display));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 32u);
    // A library loaded later (the driver) binds the name in the global
    // scope: it must find this definition, not Xlib's.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "XGetGeometry"), reinterpret_cast<void*>(&XGetGeometry));
}

// SDL reads the map state of a window it is about to destroy without
// looking at the answer; after the window went with its host it must read
// unmapped, or SDL waits for ever for the unmap.
TEST_F(VanishedWindow, AnAttributesRequestAnswersUnmapped) {
    XWindowAttributes attributes;
    std::memset(&attributes, 0xA5, sizeof attributes);  // what a stack might hold
    EXPECT_EQ(XGetWindowAttributes(display, gone, &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_EQ(attributes.width, 0);
    EXPECT_EQ(attributes.height, 0);
    ASSERT_NE(XGetWindowAttributes(display, live, &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 64);
    EXPECT_EQ(attributes.height, 32);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "XGetWindowAttributes"), reinterpret_cast<void*>(&XGetWindowAttributes));
}

}  // namespace
