#include "SceneThumbnails.h"

#include "scenes/SceneTable.h"

#include "assets/ResourceArchive.h"

namespace {

GdkPixbuf* Decoded(const std::uint8_t* bytes, std::uint32_t size) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GdkPixbuf* picture = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, bytes, size, nullptr);
    if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
        picture = gdk_pixbuf_loader_get_pixbuf(loader);
        if (picture != nullptr) g_object_ref(picture);
    }
    g_object_unref(loader);
    return picture;
}

}  // namespace

SceneThumbnails LoadSceneThumbnails(System& system, const std::string& archivePath, int width, int height) {
    SceneThumbnails thumbnails;
    const std::vector<SceneRow>& rows = SceneRows();
    thumbnails.pictures.assign(rows.size() + 1, nullptr);
    // Opening creates a missing file; the installation is not ours to touch.
    if (!system.FileExists(archivePath)) return thumbnails;
    CResourceArchive archive;
    if (!archive.Open(system, archivePath.c_str())) return thumbnails;
    for (const SceneRow& row : rows) {
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        const std::string background = std::string(row.folder) + "/bg.jpg";
        if (!archive.FindEntry(background.c_str(), &bytes, &size)) continue;
        GdkPixbuf* full = Decoded(bytes, size);
        if (full == nullptr) continue;
        thumbnails.pictures[row.fileNumber] = gdk_pixbuf_scale_simple(full, width, height, GDK_INTERP_BILINEAR);
        g_object_unref(full);
    }
    // Each in turn: a vertical band from the middle of each scene, side by side.
    GdkPixbuf* turn = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    bool any = false;
    gdk_pixbuf_fill(turn, 0x000000ff);
    const int bands = static_cast<int>(rows.size());
    for (int band = 0; band < bands; ++band) {
        GdkPixbuf* picture = thumbnails.pictures[band + 1];
        // Copying between pixel layouts is refused; a JPEG has no alpha.
        if (picture == nullptr || gdk_pixbuf_get_has_alpha(picture)) continue;
        const int left = band * width / bands, right = (band + 1) * width / bands;
        gdk_pixbuf_copy_area(picture, left, 0, right - left, height, turn, left, 0);
        any = true;
    }
    if (any) thumbnails.pictures[0] = turn;
    else g_object_unref(turn);
    return thumbnails;
}

void ReleaseSceneThumbnails(SceneThumbnails& thumbnails) {
    for (GdkPixbuf* picture : thumbnails.pictures)
        if (picture != nullptr) g_object_unref(picture);
    thumbnails.pictures.clear();
}
