#pragma once
// An X connection of the test's own: while it is open the server never sees
// its last client leave, so it does not reset (putting the pointer back in
// the middle) while SDL's video is stopped and started again. Kept apart
// from the tests that include the platform's Display, which Xlib's would hide.
#include <memory>

class XServerHold {
public:
    XServerHold();
    ~XServerHold();
    bool Held() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
