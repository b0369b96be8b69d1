#pragma once
// Checklist of the names every window of ours carries, which task switchers,
// `xprop`, window manager rules and the desktop entry's StartupWMClass go by:
// - the title "Hollowmere": WM_NAME, and for SDL's windows also the UTF-8
//   _NET_WM_NAME that SDL sets from the same text;
// - the class "hollowmere" in both halves of WM_CLASS. SDL would take it from
//   the file the program runs from, so a renamed copy would carry another
//   name; it is set here instead, before the window is first mapped.
// Xlib's header is left out on purpose: its macros (None, Bool, Status)
// collide with names of our own in the files that include this one.
#include <SDL.h>

struct _XDisplay;

constexpr char kWindowTitle[] = "Hollowmere";
constexpr char kWindowClass[] = "hollowmere";

// A window made on our own Xlib connection (the preview's pane): the title
// and the class.
void NameXWindow(_XDisplay* display, unsigned long window);
// An SDL window, whose title SDL has set already: the class; nothing when it
// is not an X window.
void SetWindowClass(SDL_Window* window);
