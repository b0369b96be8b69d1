// X errors, as a window that vanished under us raises them, must not end the process.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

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

}  // namespace
