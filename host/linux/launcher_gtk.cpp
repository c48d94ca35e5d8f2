// The launcher on Linux: a GTK 3 form with the settings window's controls at their places.
// Every command goes through the shared launcher logic, which writes runSettings and says
// how to show the Mute mark and when to close.
#include <gtk/gtk.h>

#include "base/fatal_error.h"
#include "base/process_exit.h"
#include "base/run_settings.h"
#include "host/launcher.h"
#include "host/launcher_logic.h"
#include "host/linux/lost_display_connection.h"

namespace {

GtkWidget* window = nullptr;
GtkWidget* muteBox = nullptr;
gulong muteHandler = 0;
bool offendPressed = false;

void applyResult(const LauncherCommandResult& result) {
  if (result.setMuteMark) {
    // The mark follows the logic, not the click: set it with our own handler held back.
    g_signal_handler_block(muteBox, muteHandler);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(muteBox), result.muteChecked ? TRUE : FALSE);
    g_signal_handler_unblock(muteBox, muteHandler);
  }
  if (result.closeLauncher) {
    offendPressed = true;
    gtk_widget_destroy(window);
    gtk_main_quit();
  }
}

int controlIdOf(GtkWidget* widget) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "control-id"));
}

// Selection changes, typing into the edit field, opening and closing the list: each
// re-reads the current selection (-1 when the typed text selects no item).
void onListCommand(GtkWidget* list) {
  applyResult(handleLauncherCommand(controlIdOf(list),
                                    gtk_combo_box_get_active(GTK_COMBO_BOX(list)), runSettings));
}

void onListChanged(GtkComboBox* list, gpointer) { onListCommand(GTK_WIDGET(list)); }

void onListPopup(GObject* list, GParamSpec*, gpointer) { onListCommand(GTK_WIDGET(list)); }

void onButtonCommand(GtkWidget* button, gpointer) {
  applyResult(handleLauncherCommand(controlIdOf(button), kNoSelection, runSettings));
}

// Closing the form ends the process before anything else of the run happens.
gboolean onDelete(GtkWidget*, GdkEvent*, gpointer) { endProcess(0); }

// The form destroyed from outside (another X client, a window manager's kill): the loop
// ends, and without "Offend!" the process ends as on a close.
void onDestroy(GtkWidget*, gpointer) { gtk_main_quit(); }

// No dialog keyboard handling: Tab does not move the focus between controls.
gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer) {
  return event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab ||
                 event->keyval == GDK_KEY_KP_Tab
             ? TRUE
             : FALSE;
}

GtkWidget* createControl(const LauncherControl& control) {
  GtkWidget* widget = nullptr;
  switch (control.kind) {
    case LauncherControlKind::Label:
      widget = gtk_label_new(control.text);
      gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
      gtk_widget_set_size_request(widget, control.width, control.height);
      break;
    case LauncherControlKind::ChoiceList: {
      widget = gtk_combo_box_text_new_with_entry();
      for (int i = 0; i < control.optionCount; ++i) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget),
                                       launcherOptionText(control.controlId, i));
      }
      gtk_combo_box_set_active(GTK_COMBO_BOX(widget), control.defaultSelection);
      applyCreationAssignment(control.controlId, runSettings);
      // The field's own height; the table's height includes the drop-down list. The edit
      // field may be narrower than its usual minimum, so that the list keeps its width.
      gtk_entry_set_width_chars(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget))), 1);
      gtk_widget_set_size_request(widget, control.width, -1);
      break;
    }
    case LauncherControlKind::CheckBox:
      widget = gtk_check_button_new_with_label(control.text);
      gtk_widget_set_size_request(widget, control.width, control.height);
      break;
    case LauncherControlKind::PushButton:
      widget = gtk_button_new_with_label(control.text);
      gtk_widget_set_size_request(widget, control.width, control.height);
      break;
  }
  g_object_set_data(G_OBJECT(widget), "control-id", GINT_TO_POINTER(control.controlId));
  return widget;
}

void connectControl(GtkWidget* widget, const LauncherControl& control) {
  switch (control.kind) {
    case LauncherControlKind::ChoiceList:
      g_signal_connect(widget, "changed", G_CALLBACK(onListChanged), nullptr);
      g_signal_connect(widget, "notify::popup-shown", G_CALLBACK(onListPopup), nullptr);
      break;
    case LauncherControlKind::CheckBox:
      muteBox = widget;
      muteHandler = g_signal_connect(widget, "toggled", G_CALLBACK(onButtonCommand), nullptr);
      break;
    case LauncherControlKind::PushButton:
      g_signal_connect(widget, "clicked", G_CALLBACK(onButtonCommand), nullptr);
      break;
    case LauncherControlKind::Label:
      break;
  }
}

// Compact lists and buttons, so that the lists fit their rows 30 pixels apart.
void useCompactStyle() {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "entry, combobox button { min-height: 0; padding-top: 2px;"
                                  " padding-bottom: 2px; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

void runLauncher() {
  if (!gtk_init_check(nullptr, nullptr)) {
    fatalError("Cannot open the settings window: no graphical display is available.");
  }
  // GTK's own handler ends a run whose display went away with code 1 and no word.
  endOnLostDisplayConnection();
  useCompactStyle();
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kLauncherTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), kLauncherWidth, kLauncherHeight);
  gtk_window_move(GTK_WINDOW(window), kLauncherX, kLauncherY);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), nullptr);

  GtkWidget* layout = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), layout);
  for (const LauncherControl& control : kLauncherControls) {
    GtkWidget* widget = createControl(control);
    gtk_fixed_put(GTK_FIXED(layout), widget, control.x, control.y);
    // Commands count from here on: filling and selecting the defaults sends none.
    connectControl(widget, control);
  }

  gtk_widget_show_all(window);
  gtk_main();
  // Let the form vanish from the screen before the presentation opens.
  while (gtk_events_pending()) gtk_main_iteration();
  if (!offendPressed) endProcess(0);
}
