#include "SettingsDialog.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <cmath>
#include <csignal>
#include <utility>

#include "ChildProcess.h"
#include "ModeList.h"
#include "SceneThumbnails.h"
#include "scenes/Settings.h"

namespace {

// Changes closer together than this restart the preview once, after the last:
// a dragged slider would otherwise start a screensaver per step.
constexpr guint kRestartDelayMs = 300;
constexpr guint kWatchIntervalMs = 200;
// How long a preview asked to end may take before it is made to.
constexpr gint64 kEndGraceUs = 3 * G_USEC_PER_SEC;
constexpr int kThumbWidth = 128;
constexpr int kThumbHeight = 96;

// A child that was told to stop but has not yet been seen to end. askedAt is
// g_get_monotonic_time() in microseconds, so a change of the wall clock can't shorten or stretch
// the grace period.
struct Ending {
    int pid;
    gint64 askedAt;
};

struct Dialog {
    DialogSetup setup;
    SettingsSession session;
    // The last choices accepted from the widgets or set by ShowChoices. OnChanged compares against
    // them, and both the preview and Save take their values from here and not from the widgets.
    EditorChoices choices;
    int result = 0;

    GtkWidget* window = nullptr;
    std::vector<GtkWidget*> scenes;  // by file scene number
    GtkWidget* modeBox = nullptr;
    std::vector<ModeEntry> modes;
    GtkWidget* clouds = nullptr;
    GtkWidget* rain = nullptr;
    GtkWidget* sound = nullptr;
    GtkWidget* bats = nullptr;
    GtkWidget* fps = nullptr;
    GtkWidget* fill = nullptr;
    GtkWidget* choicesColumn = nullptr;
    GtkWidget* choicesScroller = nullptr;
    GtkWidget* paneFrame = nullptr;
    GtkWidget* pane = nullptr;
    GtkWidget* fullScreen = nullptr;
    SceneThumbnails thumbnails;

    bool quitting = false;
    bool filling = false;  // the widgets are being set from the choices, not by the user
    guint restartTimer = 0;
    guint watchTimer = 0;
    int previewPid = -1;
    int fullScreenPid = -1;
    std::vector<Ending> ending;
    std::string paneText;  // shown in the pane while no preview covers it
};

GtkWidget* Heading(const char* text) {
    GtkWidget* label = gtk_label_new(nullptr);
    gchar* markup = g_markup_printf_escaped("<b>%s</b>", text);
    gtk_label_set_markup(GTK_LABEL(label), markup);
    g_free(markup);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    return label;
}

void SetPaneText(Dialog& d, std::string text) {
    d.paneText = std::move(text);
    if (d.pane != nullptr) gtk_widget_queue_draw(d.pane);
}

// Asks the preview to stop and returns at once; OnWatch does the rest. The id moves to the ending
// list, so previewPid is free for the next child while the old one is still closing. With no
// preview running it does nothing.
void RetirePreview(Dialog& d) {
    if (d.previewPid <= 0) return;
    AskChildToEnd(d.previewPid);
    d.ending.push_back({d.previewPid, g_get_monotonic_time()});
    d.previewPid = -1;
}

// Replaces the preview by one with the current choices. The old one is retired before the checks,
// so it goes even when no new one may start: during a full-screen run, or while the pane is not
// mapped.
void StartPanePreview(Dialog& d) {
    RetirePreview(d);
    if (d.fullScreenPid > 0 || d.pane == nullptr || !gtk_widget_get_mapped(d.pane)) return;
    if (d.setup.saverPath.empty()) {
        SetPaneText(d, "No preview: the screensaver is not installed beside this editor.");
        return;
    }
    GdkWindow* window = gtk_widget_get_window(d.pane);
    const std::uint64_t id = gdk_x11_window_get_xid(window);
    std::string error;
    // The turn position is the one read when the dialog opened, so with "each in turn" chosen a
    // restart shows the same scene again. A result of zero or less means the child did not start,
    // and error then completes the pane's text.
    d.previewPid = StartChild(d.setup.saverPath, PreviewArguments(d.choices, d.session.opened.last, id), &error);
    SetPaneText(d, d.previewPid > 0 ? "Starting the preview\u2026" : "No preview: " + error);
}

gboolean OnRestartTimer(gpointer data) {
    Dialog& d = *static_cast<Dialog*>(data);
    // Returning G_SOURCE_REMOVE destroys this source, so the id is cleared first; otherwise the
    // next ScheduleRestart would try to remove a source that no longer exists.
    d.restartTimer = 0;
    StartPanePreview(d);
    return G_SOURCE_REMOVE;
}

// Each call drops the waiting timer and starts a new one. With changes at 0, 100 and 200 ms, the
// preview restarts once, at about 500 ms.
void ScheduleRestart(Dialog& d) {
    if (d.restartTimer != 0) g_source_remove(d.restartTimer);
    d.restartTimer = g_timeout_add(kRestartDelayMs, OnRestartTimer, &d);
}

// Reaps the previews that were asked to end (forcing the slow ones), and
// notices a preview or a full-screen run that has ended by itself.
gboolean OnWatch(gpointer data) {
    Dialog& d = *static_cast<Dialog*>(data);
    const gint64 now = g_get_monotonic_time();
    for (auto it = d.ending.begin(); it != d.ending.end();) {
        int code = 0;
        if (ChildEnded(it->pid, &code)) {
            it = d.ending.erase(it);
            continue;
        }
        // With checks every 200 ms and a grace of 3 s, the force comes about 3 to 3.2 s after the
        // request. The entry stays listed, and the force is repeated on later ticks, until
        // ChildEnded reports the process.
        if (now - it->askedAt > kEndGraceUs) ForceChildToEnd(it->pid);
        ++it;
    }
    int code = 0;
    if (d.previewPid > 0 && ChildEnded(d.previewPid, &code)) {
        // A preview that ends by itself is not started again here, so one that fails at startup
        // can't restart in a loop. The next change of a choice starts a new one.
        d.previewPid = -1;
        SetPaneText(d, "The preview ended (exit code " + std::to_string(code) + ").");
    }
    if (d.fullScreenPid > 0 && ChildEnded(d.fullScreenPid, &code)) {
        // The pid must be cleared before the pane preview resumes, as StartPanePreview starts no
        // child while it is positive.
        d.fullScreenPid = -1;
        gtk_widget_set_sensitive(d.fullScreen, TRUE);
        StartPanePreview(d);
    }
    return G_SOURCE_CONTINUE;
}

// Stops whatever still runs and blocks while EndChild deals with each process. The timer goes
// first so that no new preview can start. The list also holds previews retired earlier that
// OnWatch has not yet reaped.
void EndEverything(Dialog& d) {
    if (d.restartTimer != 0) g_source_remove(d.restartTimer);
    d.restartTimer = 0;
    RetirePreview(d);
    if (d.fullScreenPid > 0) d.ending.push_back({d.fullScreenPid, g_get_monotonic_time()});
    d.fullScreenPid = -1;
    // Ask them all first, then wait: they end side by side.
    for (const Ending& e : d.ending) AskChildToEnd(e.pid);
    for (const Ending& e : d.ending) EndChild(e.pid, 2000);
    d.ending.clear();
}

// Ends the dialog once: a second call, say a stop signal after Save, returns without effect, so
// the children are not ended twice and the first result stands.
void Quit(Dialog& d, int result) {
    if (d.quitting) return;
    d.quitting = true;
    d.result = result;
    // Gone at once for the user, while the previews are put away.
    gtk_widget_hide(d.window);
    EndEverything(d);
    gtk_main_quit();
}

// Gives for example 1024x768x32. The combo box uses this as the row id, so the text that selects a
// mode must be built the same way as the text its row was added with.
std::string ModeText(const VideoMode& mode) {
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" + std::to_string(mode.colorDepth);
}

// Shows the choices; a mode the list lacks is added to it.
void ShowChoices(Dialog& d, const EditorChoices& choices) {
    d.filling = true;
    d.choices = choices;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.scenes[choices.scene]), TRUE);
    d.modes = ModeChoices(d.session.opened.modes, choices.mode, d.setup.desktopWidth, d.setup.desktopHeight);
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(d.modeBox));
    for (const ModeEntry& entry : d.modes) {
        gtk_combo_box_text_append(
            GTK_COMBO_BOX_TEXT(d.modeBox), ModeText(entry.mode).c_str(),
            ModeLabel(entry, d.setup.desktopWidth, d.setup.desktopHeight, choices.fill).c_str());
    }
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(d.modeBox), ModeText(choices.mode).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.clouds), choices.clouds);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.rain), choices.rain);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.sound), choices.sound);
    gtk_range_set_value(GTK_RANGE(d.bats), choices.bats);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(d.fps), choices.fps);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.fill), choices.fill);
    // The pane has the shape of the picture on the screen.
    gtk_aspect_frame_set(GTK_ASPECT_FRAME(d.paneFrame), 0.5f, 0.5f,
                         PictureAspect(choices.mode, d.setup.desktopWidth, d.setup.desktopHeight, choices.fill), FALSE);
    d.filling = false;
}

void OnChanged(GtkWidget*, gpointer data) {
    Dialog& d = *static_cast<Dialog*>(data);
    if (d.filling) return;
    EditorChoices next = d.choices;
    for (std::size_t scene = 0; scene < d.scenes.size(); ++scene) {
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.scenes[scene]))) next.scene = static_cast<int>(scene);
    }
    const int mode = gtk_combo_box_get_active(GTK_COMBO_BOX(d.modeBox));
    if (mode >= 0 && static_cast<std::size_t>(mode) < d.modes.size()) next.mode = d.modes[mode].mode;
    next.clouds = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.clouds));
    next.rain = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.rain));
    next.sound = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.sound));
    next.bats = static_cast<std::int32_t>(std::lround(gtk_range_get_value(GTK_RANGE(d.bats))));
    next.fps = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d.fps));
    next.fill = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.fill));
    // A radio button that is let go reports too; only a real change restarts.
    if (next == d.choices) return;
    if (next.mode != d.choices.mode || next.fill != d.choices.fill) {
        gtk_aspect_frame_set(GTK_ASPECT_FRAME(d.paneFrame), 0.5f, 0.5f,
                             PictureAspect(next.mode, d.setup.desktopWidth, d.setup.desktopHeight, next.fill), FALSE);
    }
    // What each mode draws on this desktop changes with the fill: the list
    // says it anew.
    if (next.fill != d.choices.fill) ShowChoices(d, next);
    d.choices = next;
    ScheduleRestart(d);
}

void ShowError(Dialog& d, const std::string& text) {
    GtkWidget* message = gtk_message_dialog_new(GTK_WINDOW(d.window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                                GTK_BUTTONS_CLOSE, "The settings were not saved");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "%s", text.c_str());
    gtk_dialog_run(GTK_DIALOG(message));
    gtk_widget_destroy(message);
}

bool ConfirmReplace(Dialog& d) {
    GtkWidget* message = gtk_message_dialog_new(GTK_WINDOW(d.window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                                GTK_BUTTONS_NONE, "Replace the settings file that can't be read?");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "%s will be replaced; the old one is kept as %s.bak.",
                                             d.session.userPath.c_str(), d.session.userPath.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(message), "_Keep it", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(message), GTK_RESPONSE_CANCEL);
    // Anything but Replace counts as keep, including Escape and closing the box.
    const bool replace = gtk_dialog_run(GTK_DIALOG(message)) == GTK_RESPONSE_ACCEPT;
    gtk_widget_destroy(message);
    return replace;
}

void OnSave(GtkWidget*, gpointer data) {
    Dialog& d = *static_cast<Dialog*>(data);
    // Save stops here if the user wants to keep the unreadable file. A failed save also leaves the
    // dialog open with the choices intact, so this handler reaches Quit only after the file is
    // written.
    if (d.session.userUnreadable && !ConfirmReplace(d)) return;
    std::string error;
    if (!SaveSession(*d.setup.system, d.session, d.choices, &error)) {
        ShowError(d, error);
        return;
    }
    Quit(d, 0);
}

void OnCancel(GtkWidget*, gpointer data) { Quit(*static_cast<Dialog*>(data), 0); }

void OnDefaults(GtkWidget*, gpointer data) {
    Dialog& d = *static_cast<Dialog*>(data);
    if (d.choices == d.session.defaults) return;
    ShowChoices(d, d.session.defaults);
    // ShowChoices silences OnChanged, so the restart has to be scheduled by hand.
    ScheduleRestart(d);
}

void OnFullScreen(GtkWidget*, gpointer data) {
    Dialog& d = *static_cast<Dialog*>(data);
    if (d.fullScreenPid > 0 || d.setup.saverPath.empty()) return;
    // One picture at a time: the pane waits until the full screen ends.
    if (d.restartTimer != 0) g_source_remove(d.restartTimer);
    d.restartTimer = 0;
    RetirePreview(d);
    std::string error;
    // A window id of 0 leaves out the --window-id argument, so the child is not told to draw into
    // the pane.
    d.fullScreenPid = StartChild(d.setup.saverPath, PreviewArguments(d.choices, d.session.opened.last, 0), &error);
    if (d.fullScreenPid <= 0) {
        SetPaneText(d, "No preview: " + error);
        return;
    }
    gtk_widget_set_sensitive(d.fullScreen, FALSE);
    SetPaneText(d, "Showing full screen; a key ends it.");
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    Quit(*static_cast<Dialog*>(data), 0);
    // TRUE keeps GTK's default handler from destroying the window; RunSettingsDialog still uses it
    // and destroys it after the main loop.
    return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    Quit(*static_cast<Dialog*>(data), 0);
    return TRUE;
}

gboolean OnStopSignal(gpointer data) {
    Quit(*static_cast<Dialog*>(data), 0);
    // The source stays installed because RunSettingsDialog removes it by id after the main loop;
    // removing it here as well would leave that id stale.
    return G_SOURCE_CONTINUE;
}

// Black with a line of text, until the screensaver's own window covers it.
gboolean OnPaneDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    Dialog& d = *static_cast<Dialog*>(data);
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, d.paneText.c_str());
    // Leaves 12 pixels on each side: a pane 160 wide wraps the text at 136. Pango measures in its
    // own units, hence the factor.
    pango_layout_set_width(layout, (width - 24) * PANGO_SCALE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_move_to(cr, 12, (height - textHeight) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return TRUE;
}

void OnPaneRealize(GtkWidget* widget, gpointer) {
    // The screensaver draws into an X window of its own inside this one.
    gdk_window_ensure_native(gtk_widget_get_window(widget));
}

// The first preview starts from here, since StartPanePreview refuses to run before the pane is
// mapped. Mapping the pane again later restarts the preview too.
void OnPaneMap(GtkWidget*, gpointer data) { ScheduleRestart(*static_cast<Dialog*>(data)); }

GtkWidget* SceneButton(Dialog& d, GSList** group, int scene, const char* mnemonic) {
    GtkWidget* button = gtk_radio_button_new(*group);
    *group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    if (static_cast<std::size_t>(scene) < d.thumbnails.pictures.size() && d.thumbnails.pictures[scene] != nullptr)
        gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(d.thumbnails.pictures[scene]), FALSE, FALSE, 0);
    GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), button);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(button), box);
    g_signal_connect(button, "toggled", G_CALLBACK(OnChanged), &d);
    if (d.scenes.size() <= static_cast<std::size_t>(scene)) d.scenes.resize(scene + 1, nullptr);
    d.scenes[scene] = button;
    return button;
}

GtkWidget* Check(Dialog& d, const char* mnemonic) {
    GtkWidget* check = gtk_check_button_new_with_mnemonic(mnemonic);
    g_signal_connect(check, "toggled", G_CALLBACK(OnChanged), &d);
    return check;
}

GtkWidget* BuildChoices(Dialog& d) {
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(column), 12);

    gtk_box_pack_start(GTK_BOX(column), Heading("Scene"), FALSE, FALSE, 0);
    GtkWidget* scenes = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(scenes), 6);
    gtk_grid_set_column_spacing(GTK_GRID(scenes), 12);
    GSList* group = nullptr;
    // Two to a row, each in turn first, then the scenes in the file's order.
    gtk_grid_attach(GTK_GRID(scenes), SceneButton(d, &group, kSceneRotate, "Each in _turn"), 0, 0, 1, 1);
    for (const SceneRow& row : SceneRows())
        gtk_grid_attach(GTK_GRID(scenes), SceneButton(d, &group, row.fileNumber, row.dialogLabel), row.fileNumber % 2,
                        row.fileNumber / 2, 1, 1);
    gtk_box_pack_start(GTK_BOX(column), scenes, FALSE, FALSE, 0);

    GtkWidget* options = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(options), 8);
    gtk_grid_set_column_spacing(GTK_GRID(options), 12);
    gtk_widget_set_margin_top(options, 10);

    GtkWidget* modeLabel = gtk_label_new_with_mnemonic("_Video mode");
    gtk_widget_set_halign(modeLabel, GTK_ALIGN_START);
    d.modeBox = gtk_combo_box_text_new();
    gtk_label_set_mnemonic_widget(GTK_LABEL(modeLabel), d.modeBox);
    g_signal_connect(d.modeBox, "changed", G_CALLBACK(OnChanged), &d);
    gtk_grid_attach(GTK_GRID(options), modeLabel, 0, 0, 1, 1);
    GtkWidget* modeColumn = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(modeColumn), d.modeBox, FALSE, FALSE, 0);
    d.fill = Check(d, "Fill the scree_n: more of the scene at its sides");
    gtk_box_pack_start(GTK_BOX(modeColumn), d.fill, FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(options), modeColumn, 1, 0, 1, 1);

    GtkWidget* switches = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    d.clouds = Check(d, "C_louds");
    d.rain = Check(d, "_Rain");
    d.sound = Check(d, "S_ound");
    gtk_box_pack_start(GTK_BOX(switches), d.clouds, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(switches), d.rain, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(switches), d.sound, FALSE, FALSE, 0);
    GtkWidget* effectsLabel = gtk_label_new("Effects");
    gtk_widget_set_halign(effectsLabel, GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(options), effectsLabel, 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(options), switches, 1, 1, 1, 1);

    GtkWidget* batsLabel = gtk_label_new_with_mnemonic("_Bats");
    gtk_widget_set_halign(batsLabel, GTK_ALIGN_START);
    d.bats = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, kMaxBats, 1);
    gtk_scale_set_digits(GTK_SCALE(d.bats), 0);
    gtk_scale_set_value_pos(GTK_SCALE(d.bats), GTK_POS_RIGHT);
    // Wide enough to pick single bats, without asking the window for more
    // (an expanding child would pull the whole column wider).
    gtk_widget_set_size_request(d.bats, 240, -1);
    gtk_label_set_mnemonic_widget(GTK_LABEL(batsLabel), d.bats);
    g_signal_connect(d.bats, "value-changed", G_CALLBACK(OnChanged), &d);
    gtk_grid_attach(GTK_GRID(options), batsLabel, 0, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(options), d.bats, 1, 2, 1, 1);

    GtkWidget* fpsLabel = gtk_label_new_with_mnemonic("Fr_ames");
    gtk_widget_set_halign(fpsLabel, GTK_ALIGN_START);
    GtkWidget* fpsRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    d.fps = gtk_spin_button_new_with_range(0, kMaxFps, 1);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(d.fps), 0);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(d.fps), TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(fpsLabel), d.fps);
    g_signal_connect(d.fps, "value-changed", G_CALLBACK(OnChanged), &d);
    gtk_box_pack_start(GTK_BOX(fpsRow), d.fps, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(fpsRow), gtk_label_new("a second at most (0: no cap)"), FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(options), fpsLabel, 0, 3, 1, 1);
    gtk_grid_attach(GTK_GRID(options), fpsRow, 1, 3, 1, 1);

    gtk_box_pack_start(GTK_BOX(column), Heading("Display and effects"), FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(column), options, FALSE, FALSE, 0);

    // Small windows scroll the choices rather than cut them off.
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_container_add(GTK_CONTAINER(scroller), column);
    d.choicesColumn = column;
    d.choicesScroller = scroller;
    return scroller;
}

GtkWidget* BuildPreview(Dialog& d) {
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(column), 12);
    gtk_box_pack_start(GTK_BOX(column), Heading("Preview"), FALSE, FALSE, 0);
    d.paneFrame = gtk_aspect_frame_new(nullptr, 0.5f, 0.5f, 4.0f / 3.0f, FALSE);
    gtk_frame_set_shadow_type(GTK_FRAME(d.paneFrame), GTK_SHADOW_IN);
    d.pane = gtk_drawing_area_new();
    gtk_widget_set_size_request(d.pane, 160, 120);
    gtk_widget_set_hexpand(d.pane, TRUE);
    gtk_widget_set_vexpand(d.pane, TRUE);
    g_signal_connect(d.pane, "realize", G_CALLBACK(OnPaneRealize), &d);
    g_signal_connect(d.pane, "map", G_CALLBACK(OnPaneMap), &d);
    g_signal_connect(d.pane, "draw", G_CALLBACK(OnPaneDraw), &d);
    gtk_container_add(GTK_CONTAINER(d.paneFrame), d.pane);
    gtk_box_pack_start(GTK_BOX(column), d.paneFrame, TRUE, TRUE, 0);
    return column;
}

GtkWidget* Button(Dialog& d, const char* mnemonic, GCallback callback) {
    GtkWidget* button = gtk_button_new_with_mnemonic(mnemonic);
    g_signal_connect(button, "clicked", callback, &d);
    return button;
}

GtkWidget* BuildButtons(Dialog& d) {
    GtkWidget* box = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(box), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(box), 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    d.fullScreen = Button(d, "Preview _full screen", G_CALLBACK(OnFullScreen));
    GtkWidget* defaults = Button(d, "_Defaults", G_CALLBACK(OnDefaults));
    GtkWidget* cancel = Button(d, "_Cancel", G_CALLBACK(OnCancel));
    GtkWidget* save = Button(d, "_Save", G_CALLBACK(OnSave));
    gtk_style_context_add_class(gtk_widget_get_style_context(save), GTK_STYLE_CLASS_SUGGESTED_ACTION);
    for (GtkWidget* button : {d.fullScreen, defaults, cancel, save}) gtk_container_add(GTK_CONTAINER(box), button);
    gtk_button_box_set_child_secondary(GTK_BUTTON_BOX(box), d.fullScreen, TRUE);
    gtk_button_box_set_child_secondary(GTK_BUTTON_BOX(box), defaults, TRUE);
    gtk_button_box_set_child_non_homogeneous(GTK_BUTTON_BOX(box), d.fullScreen, TRUE);
    // With no screensaver program the button stays insensitive: OnWatch turns it on again only
    // after a full-screen run, and none can start.
    if (d.setup.saverPath.empty()) gtk_widget_set_sensitive(d.fullScreen, FALSE);
    return box;
}

// Must run after the session and the thumbnails are loaded, since it reads the warning, the
// program path and the pictures, and before ShowChoices, which sets the widgets made here.
void BuildWindow(Dialog& d) {
    d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(d.window), "Hollowmere settings");
    // As tall as the choices need (a warning makes them taller).
    gtk_window_set_default_size(GTK_WINDOW(d.window), 900, -1);
    g_signal_connect(d.window, "delete-event", G_CALLBACK(OnDelete), &d);
    g_signal_connect(d.window, "key-press-event", G_CALLBACK(OnKey), &d);

    GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (!d.session.warning.empty()) {
        GtkWidget* bar = gtk_info_bar_new();
        gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
        gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG), FALSE,
                           FALSE, 0);
        GtkWidget* text = gtk_label_new(d.session.warning.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
        gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
        gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), row);
        gtk_box_pack_start(GTK_BOX(layout), bar, FALSE, FALSE, 0);
    }
    GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(columns), BuildChoices(d), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(columns), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(columns), BuildPreview(d), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(layout), columns, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(layout), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(layout), BuildButtons(d), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(d.window), layout);
}

}  // namespace

int RunSettingsDialog(const DialogSetup& setup) {
    Dialog d;
    d.setup = setup;
    d.session = OpenSession(setup.userPath, setup.systemPath);
    if (d.session.userPath.empty()) {
        d.session.warning = "There is no folder for your settings (neither XDG_CONFIG_HOME nor HOME is set); "
                            "they can be tried here but not saved.";
    }
    d.thumbnails = LoadSceneThumbnails(*setup.system, setup.archivePath, kThumbWidth, kThumbHeight);
    BuildWindow(d);
    ShowChoices(d, d.session.opened.choices);
    // The choices keep their width; the preview takes what the window has over.
    int least = 0, natural = 0;
    gtk_widget_get_preferred_width(d.choicesColumn, &least, &natural);
    gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(d.choicesScroller), natural);
    d.watchTimer = g_timeout_add(kWatchIntervalMs, OnWatch, &d);
    // GLib delivers these signals from the main loop, so Quit may call GTK and wait for children,
    // which a plain signal handler must not do.
    const guint signals[] = {g_unix_signal_add(SIGTERM, OnStopSignal, &d), g_unix_signal_add(SIGINT, OnStopSignal, &d),
                             g_unix_signal_add(SIGHUP, OnStopSignal, &d)};
    gtk_widget_show_all(d.window);
    gtk_widget_grab_focus(d.scenes[d.choices.scene]);
    gtk_main();
    // Quit has already removed the restart timer; the remaining sources also point at d and must
    // go before it leaves scope.
    for (guint source : signals) g_source_remove(source);
    g_source_remove(d.watchTimer);
    gtk_widget_destroy(d.window);
    ReleaseSceneThumbnails(d.thumbnails);
    return d.result;
}
