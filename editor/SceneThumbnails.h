#pragma once
// Small pictures of the scenes for the dialog, from the painted backgrounds
// in the screensaver's own resource.dat.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <vector>

#include "platform/System.h"

// One picture per file scene number (0 each in turn: a strip of each scene;
// then each scene of the table), width x height. Null where the archive or
// its picture is missing. The caller owns the references.
struct SceneThumbnails {
    std::vector<GdkPixbuf*> pictures;
};
SceneThumbnails LoadSceneThumbnails(System& system, const std::string& archivePath, int width, int height);
void ReleaseSceneThumbnails(SceneThumbnails& thumbnails);
