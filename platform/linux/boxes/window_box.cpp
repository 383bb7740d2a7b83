// The message box as a window on the desktop, drawn by GTK. The toolkit is started by the
// first box and runs only while a box is up, so the console, the key wait and the signal
// handling of the program are the same before and after a box.
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>

#include "boxes/message_box_forms.h"

namespace {

struct WidgetDestroyer {
    void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};
using TopLevelWindow = std::unique_ptr<GtkWidget, WidgetDestroyer>;

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Without a display named, opening one could only fail, perhaps after a wait.
bool DisplayNamed() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

void PrintToStandardError(const gchar* text) { std::fputs(text, stderr); }

bool StartToolkit() {
    // The program's locale stays as it was; the box needs no other.
    gtk_disable_setlocale();
    // Standard output carries the program's own lines and nothing else.
    g_log_writer_default_set_use_stderr(TRUE);
    g_set_print_handler(PrintToStandardError);
    struct sigaction brokenPipe = {};
    sigaction(SIGPIPE, nullptr, &brokenPipe);
    bool started = gtk_init_check(nullptr, nullptr);
    // GTK ignores SIGPIPE for the whole process; a closed output stays the program's business.
    sigaction(SIGPIPE, &brokenPipe, nullptr);
    return started;
}

// Started once: a display that could not be opened is not tried again for every box.
bool ToolkitStarted() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = DisplayNamed() && StartToolkit(); });
    return started;
}

TopLevelWindow MakeErrorDialog(const std::string& text, const std::string& caption) {
    // The text goes in through "%s", so that it is shown as it is and never read as markup.
    TopLevelWindow dialog(gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                                                 "%s", text.c_str()));
    GtkWindow* window = GTK_WINDOW(dialog.get());
    gtk_window_set_title(window, caption.c_str());
    gtk_window_set_icon_name(window, "dialog-error");
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // GTK 3 no longer draws the icon of the message type by itself.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog.get()), icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(icon);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);
    return dialog;
}

}  // namespace

bool ShowWindowBox(const std::string& text, const std::string& caption) {
    if (!ToolkitStarted()) return false;
    // What the program wrote before the failure comes out before the box.
    std::cout.flush();
    TopLevelWindow dialog = MakeErrorDialog(text, caption);
    // OK, Enter, Escape and closing the window all end the run; the answer is always OK.
    gtk_dialog_run(GTK_DIALOG(dialog.get()));
    dialog.reset();
    // No loop runs between boxes, so the window would stay on the screen until the next one.
    gdk_display_flush(gdk_display_get_default());
    return true;
}
