#pragma once
// The settings dialog: the scene, the video mode, the effects and a live
// preview (the screensaver itself, drawing into the dialog's pane).
#include <gtk/gtk.h>

#include <string>

#include "platform/System.h"

struct DialogSetup {
    System* system = nullptr;  // writes the file (all or nothing)
    std::string userPath;      // the settings Save writes; empty when the user has no settings folder
    std::string systemPath;    // the installation's settings.xml: the defaults
    std::string archivePath;   // resource.dat, for the scenes' pictures
    std::string saverPath;     // the screensaver program; empty when it is not there
    int desktopWidth = 0;      // the screen's size, in pixels
    int desktopHeight = 0;
};

// Runs the dialog until Save, Cancel, closing or a stop signal; gtk_init
// must have been called. Returns the exit code.
int RunSettingsDialog(const DialogSetup& setup);
