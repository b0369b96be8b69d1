/*
 * Opens a connection to the default X display when constructed and closes it when destroyed, with
 * Held reporting whether opening succeeded.
 */
#include "XServerHold.h"

#include <X11/Xlib.h>

struct XServerHold::Connection {
    Display* display = nullptr;
};

XServerHold::XServerHold() : connection(std::make_unique<Connection>()) { connection->display = XOpenDisplay(nullptr); }

XServerHold::~XServerHold() {
    if (connection->display != nullptr) XCloseDisplay(connection->display);
}

bool XServerHold::Held() const { return connection->display != nullptr; }
