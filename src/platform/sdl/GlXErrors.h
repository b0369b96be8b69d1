#pragma once
// Keeps X errors from ending the process: Xlib's default handler exits on
// any error, and a window that vanished under us (closed by the screensaver
// daemon, the window manager, or our own teardown order) raises them.
void InstallXErrorHandler();
// How many X errors were swallowed so far.
unsigned long SwallowedXErrors();
// XGetGeometry and XGetWindowAttributes are defined there too: a failed
// request leaves every answer zero, whoever asked (see the definitions for
// the driver and the library that need it).
