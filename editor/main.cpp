// hollowmere-settings: the screensaver's settings dialog. `hollowmere /c`
// starts it through settings.dat in the installation folder.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "ChildProcess.h"
#include "SettingsDialog.h"
#include "platform/sdl/PosixSystem.h"
#include "scenes/Settings.h"
#include "shell/SaverShell.h"

namespace {

bool IsExecutable(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_EXECUTABLE) && !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

void DesktopSize(int* width, int* height) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    *width = area.width * scale;
    *height = area.height * scale;
}

// The window's icon: the desktop's icon theme has it when the package or an
// install into a prefix the desktop searches put it there; otherwise the
// file beside the data (any other prefix), or the build tree's own.
void SetWindowIcon(const std::string& folder) {
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), "hollowmere")) {
        gtk_window_set_default_icon_name("hollowmere");
        return;
    }
    for (const char* relative :
         {"../icons/hicolor/256x256/apps/hollowmere.png", "icons/hicolor/256x256/apps/hollowmere.png"}) {
        const std::string path = folder + relative;
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) &&
            gtk_window_set_default_icon_from_file(path.c_str(), nullptr))
            return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The preview draws into an X window of the dialog's.
    gdk_set_allowed_backends("x11");
    // The window's class comes from the program's name, which would be
    // settings.dat when `hollowmere /c` starts it through the link; the
    // desktop entry finds the window by this one.
    g_set_prgname("hollowmere-settings");
    // The dialog draws nothing with OpenGL; probing it for visuals loads the
    // whole driver before the window can appear, which takes seconds on a
    // software renderer.
    g_setenv("GDK_GL", "disable", FALSE);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "hollowmere-settings: can't open the X display%s%s\n", g_getenv("DISPLAY") ? " " : "",
                     g_getenv("DISPLAY") ? g_getenv("DISPLAY") : " (DISPLAY is not set)");
        return 1;
    }
    if (argc > 1) {
        std::fprintf(stderr, "hollowmere-settings: unknown argument '%s'\nusage: hollowmere-settings\n", argv[1]);
        return 1;
    }
    PosixSystem system(argc, argv);
    // The same installation folder the screensaver uses: both programs lie
    // side by side.
    const std::string folder = GetInstallFolder(system);
    DialogSetup setup;
    setup.system = &system;
    setup.userPath = UserSettingsPath(system);
    setup.systemPath = folder + "settings.xml";
    setup.archivePath = folder + "resource.dat";
    const std::string self = OwnProgramPath();
    const std::string saver = self.substr(0, self.rfind('/') + 1) + "hollowmere";
    if (!self.empty() && IsExecutable(saver)) setup.saverPath = saver;
    DesktopSize(&setup.desktopWidth, &setup.desktopHeight);
    SetWindowIcon(folder);
    return RunSettingsDialog(setup);
}
