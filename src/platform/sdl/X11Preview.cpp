#include "platform/sdl/X11Preview.h"
#include "platform/sdl/X11Names.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// X reports protocol errors through one process-wide handler, whose default
// ends the process. Around each of the preview's requests ours records them
// instead, so a window id that is bad or vanishes under us is a failed call.
unsigned long recordedErrors = 0;

// Returning lets the program go on, since Xlib ignores the value. The counter only rises; each
// trap compares it with the count it started from, so nothing has to be reset.
int RecordXError(Display*, XErrorEvent*) {
    ++recordedErrors;
    return 0;
}

int ConnectionLost(Display*) {
    // Xlib cannot go on after this; the pane went with the server.
    std::exit(0);
}

// Records the errors of the requests made while it lives, then puts the
// handler it found back.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display)
        : display(display), before(recordedErrors), previous(XSetErrorHandler(&RecordXError)) {}
    // Errors arrive some time after their request. Without the sync, one from a request still in
    // the buffer would reach the handler put back on the next line.
    ~ErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Costs a round trip to the server, as only then are the errors of all earlier requests known.
    bool Failed() {
        XSync(display, False);
        return recordedErrors != before;
    }

private:
    Display* display;
    unsigned long before;
    XErrorHandler previous;
};

// Counts the zero bits below a mask: 0xFF0000 gives 16. An empty mask gives 0 instead of looping
// for ever.
int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales 0..255 to the range of the mask, rounding to nearest, and moves it into place. With mask
// 0xF800 the range is 0..31, so 0xC0 becomes (192 * 31 + 127) / 255 = 23, shifted by 11 to 0xB800.
// An 8-bit mask keeps the value unchanged.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
    const unsigned long max = mask >> ShiftOf(mask);
    return ((value * max + 127) / 255) << ShiftOf(mask);
}

// Owns the child window and the scaled copy of the picture, but neither the connection nor the
// parent.
class X11PreviewPane : public PreviewPane {
public:
    X11PreviewPane(Display* display, Window parent, Window child) : display(display), parent(parent), child(child) {}
    ~X11PreviewPane() override {
        DropScaled();
        if (!childGone) {
            ErrorTrap trap(display);
            XDestroyWindow(display, child);
        }
        // The parent's events were only selected for us; the parent may be gone.
        ErrorTrap trap(display);
        XSelectInput(display, parent, NoEventMask);
    }

    // The child's exposure events were selected when it was made, so the Expose that follows its
    // appearance is not lost and becomes the first Paint.
    void Show() override {
        XMapWindow(display, child);
        XFlush(display);
    }

    // Measures the child, not the parent. The outputs are written only on success.
    bool GetClientSize(std::int32_t* width, std::int32_t* height) override {
        ErrorTrap trap(display);
        XWindowAttributes attributes;
        const Status read = XGetWindowAttributes(display, child, &attributes);
        if (trap.Failed() || read == 0) return false;
        *width = attributes.width;
        *height = attributes.height;
        return true;
    }

    bool DrawImage(const PreviewImage& image, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) override {
        if (width <= 0 || height <= 0) return true;  // nothing to cover
        // Four bytes per pixel with no padding between rows: a 152 x 112 picture needs at least
        // 68096 bytes. Checking here keeps Scale's reads inside the buffer.
        if (image.width <= 0 || image.height <= 0 ||
            image.bgra.size() < static_cast<std::size_t>(image.width) * image.height * 4)
            return false;
        // Repeated paints at one size reuse the scaled copy. The picture is recognised by its
        // address, so its pixels must not change in place between calls.
        if (scaled == nullptr || scaledFrom != &image || scaled->width != width || scaled->height != height) {
            DropScaled();
            if (!Scale(image, width, height)) return false;
        }
        // A child that vanishes between the expose and this put is not a
        // drawing failure: its destruction is the next event.
        ErrorTrap trap(display);
        XPutImage(display, child, DefaultGC(display, DefaultScreen(display)), scaled, 0, 0, x, y,
                  static_cast<unsigned>(width), static_cast<unsigned>(height));
        return true;
    }

    // Blocks until there is something to report and drops other events. Exposes counted 2, 1, 0
    // give a single Paint, at the last.
    PreviewEvent WaitEvent() override {
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == DestroyNotify &&
                (event.xdestroywindow.window == child || event.xdestroywindow.window == parent)) {
                childGone = true;  // X takes the children with their parent
                return PreviewEvent::Gone;
            }
            // One paint covers a whole series of exposed rectangles.
            if (event.type == Expose && event.xexpose.window == child && event.xexpose.count == 0)
                return PreviewEvent::Paint;
        }
    }

private:
    // Builds the copy in the format of the default visual by picking the nearest lower source
    // pixel, without blending. The members change only on success; DrawImage has already dropped
    // the old copy.
    bool Scale(const PreviewImage& image, std::int32_t width, std::int32_t height) {
        const int screen = DefaultScreen(display);
        Visual* visual = DefaultVisual(display, screen);
        const int depth = DefaultDepth(display, screen);
        // Only true-colour visuals have the channel masks used below.
        if (visual->red_mask == 0 || visual->green_mask == 0 || visual->blue_mask == 0) return false;
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        // XDestroyImage releases this buffer with free, so it has to come from malloc.
        char* data = static_cast<char*>(std::malloc(bytes));
        if (data == nullptr) return false;
        XImage* out = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (out == nullptr) {
            // No image took the buffer over, so it is still ours to free.
            std::free(data);
            return false;
        }
        // Xlib worked out the row length itself, from the 0 passed above, so it is checked against
        // the buffer before any pixel is written.
        if (static_cast<std::size_t>(out->bytes_per_line) * height > bytes) {
            XDestroyImage(out);  // frees data too
            return false;
        }
        for (std::int32_t row = 0; row < height; ++row) {
            // Shrinking 200 rows to 100 takes row 99 from source row 198. As row stays below
            // height, the result stays below image.height; the 64-bit product cannot overflow.
            const std::int32_t sourceRow = static_cast<std::int32_t>(static_cast<std::int64_t>(row) * image.height / height);
            const std::uint8_t* line = image.bgra.data() + static_cast<std::size_t>(sourceRow) * image.width * 4;
            for (std::int32_t column = 0; column < width; ++column) {
                const std::int32_t sourceColumn =
                    static_cast<std::int32_t>(static_cast<std::int64_t>(column) * image.width / width);
                const std::uint8_t* p = line + static_cast<std::size_t>(sourceColumn) * 4;
                // Bytes lie in the order blue, green, red, alpha, and alpha is ignored. XPutPixel
                // takes care of the image's pixel size and byte order.
                XPutPixel(out, column, row,
                          Channel(p[2], visual->red_mask) | Channel(p[1], visual->green_mask) |
                              Channel(p[0], visual->blue_mask));
            }
        }
        scaled = out;
        scaledFrom = &image;
        return true;
    }

    void DropScaled() {
        if (scaled != nullptr) XDestroyImage(scaled);
        scaled = nullptr;
        scaledFrom = nullptr;
    }

    Display* display;
    Window parent;
    Window child;
    bool childGone = false;
    XImage* scaled = nullptr;
    // Only compared with the next picture's address, never read through.
    const PreviewImage* scaledFrom = nullptr;
};

}  // namespace

X11PreviewSystem::~X11PreviewSystem() {
    if (display != nullptr) XCloseDisplay(display);
}

// A failed open leaves the pointer null, so the next call tries again.
Display* X11PreviewSystem::Connection() {
    if (display == nullptr) {
        display = XOpenDisplay(nullptr);
        if (display != nullptr) XSetIOErrorHandler(&ConnectionLost);
    }
    return display;
}

// The position is relative to the window's own parent and includes the border: x 10, width 100 and
// border 2 give left 10 and right 114.
bool X11PreviewSystem::GetWindowRect(WindowHandle window, Rect* rect) {
    Display* x = Connection();
    if (x == nullptr || window == 0) return false;
    ErrorTrap trap(x);
    XWindowAttributes attributes;
    const Status read = XGetWindowAttributes(x, static_cast<Window>(window), &attributes);
    if (trap.Failed() || read == 0) return false;
    rect->left = attributes.x;
    rect->top = attributes.y;
    rect->right = attributes.x + attributes.width + 2 * attributes.border_width;
    rect->bottom = attributes.y + attributes.height + 2 * attributes.border_width;
    return true;
}

WindowHandle X11PreviewSystem::ScreenWindow() {
    Display* x = Connection();
    return x == nullptr ? 0 : static_cast<WindowHandle>(DefaultRootWindow(x));
}

std::unique_ptr<PreviewPane> X11PreviewSystem::CreateChild(WindowHandle parent, std::int32_t x, std::int32_t y,
                                                           std::int32_t width, std::int32_t height) {
    Display* connection = Connection();
    if (connection == nullptr || parent == 0 || width <= 0 || height <= 0) return nullptr;
    const int screen = DefaultScreen(connection);
    Visual* visual = DefaultVisual(connection, screen);
    ErrorTrap trap(connection);
    // Light grey shows through until the first paint, as the pane's own
    // background did.
    const Window child = XCreateSimpleWindow(connection, static_cast<Window>(parent), x, y,
                                             static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                             BlackPixel(connection, screen),
                                             Channel(0xC0, visual->red_mask) | Channel(0xC0, visual->green_mask) |
                                                 Channel(0xC0, visual->blue_mask));
    NameXWindow(connection, child);
    XSelectInput(connection, child, ExposureMask | StructureNotifyMask);
    XSelectInput(connection, static_cast<Window>(parent), StructureNotifyMask);
    if (trap.Failed()) {
        ErrorTrap cleanup(connection);
        if (child != 0) XDestroyWindow(connection, child);
        return nullptr;
    }
    return std::make_unique<X11PreviewPane>(connection, static_cast<Window>(parent), child);
}

// Goes to standard error as "caption: text" and does not wait for the user.
void X11PreviewSystem::ShowMessage(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
