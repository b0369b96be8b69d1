#pragma once
// What a window manager is asked about full screen, as it would see it: the
// desktop standard's messages to the root window. Kept apart from the tests
// that include the platform's Display, which Xlib's would hide.
#include <SDL.h>

#include <memory>
#include <vector>

class FullScreenRequests {
public:
    FullScreenRequests();
    ~FullScreenRequests();
    // Every request about window seen so far: 1 add, 0 remove, in order.
    std::vector<long> Of(SDL_Window* window);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    std::vector<long> seen;
};
