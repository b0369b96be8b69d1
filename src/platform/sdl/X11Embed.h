#pragma once
// Checklist of drawing inside another program's X window (hack mode):
// - our SDL window (OpenGL visual chosen by SDL) becomes a child of the
//   host at (0, 0), sized to it; the host's own visual does not matter;
// - on the host we select only structure events (its size, its end):
//   button and key input there belong to its owner, and asking for button
//   presses a second time is an X error;
// - on our child we keep only exposure and structure events, so pointer
//   and keys pass through to the host, whose owner decides when we end;
// - a child of the root window is override-redirect: no window manager
//   frames or moves it;
// - the host's events reach us through SDL's own connection as window
//   manager events, so nothing else is polled.
#include <SDL.h>

#include <cstdint>

struct HostEvent {
    enum Kind { None, Resized, Gone } kind = None;
    int width = 0;
    int height = 0;
};

// Reparents the window into host and sizes it to the host's size (in
// *width, *height). False when the host does not exist or the window is
// not an X window.
bool EmbedInHost(SDL_Window* window, std::uint64_t host, int* width, int* height);
// Moves a window that is never shown (the GL context's own) into host, so
// nothing of ours lives outside the window we were given.
void TuckIntoHost(SDL_Window* window, std::uint64_t host);
// What an SDL event says about host (SDL_SYSWMEVENT must be enabled).
HostEvent HostEventOf(const SDL_Event& event, std::uint64_t host);
// Maps the embedded window without taking the keyboard focus (SDL's own
// show does that where it finds no window manager).
void MapInHost(SDL_Window* window);
// Follows the host's new size. Done on the X side: SDL's own resize also
// moves the window to where SDL believes it is, in root coordinates, which
// inside a host is the wrong place. SDL learns the size from the event.
void ResizeInHost(SDL_Window* window, int width, int height);
// Destroys an SDL window that may have vanished with its host, and waits
// for the server's answer: an error arriving later would meet whatever
// handler is in place then, and SDL puts Xlib's own (which exits) back
// just before it closes the connection.
void DestroyMaybeVanished(SDL_Window* window);
// Asks the window manager to make a mapped top-level window full screen, or
// to end that, the way the desktop standard says: a message to the root
// window, answered whenever the manager gets to it. SDL's own request waits
// up to a tenth of a second for the window to move and resize, which it
// never does when it already covers the screen or no manager runs. False
// when the window is not an X window.
bool AskFullScreen(SDL_Window* window, bool on);
