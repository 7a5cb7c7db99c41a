/*
 * Fills a GTK About dialog from the given info and shows it without blocking, leaving the dialog
 * to destroy itself on its first response.
 */
#include "velmo/platform/gtk/gtk_about.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace velmo::platform::gtk {

Result<void> show_about_dialog(const AboutInfo& info, GtkWindowImpl* parent) {
  GtkWidget* widget = gtk_about_dialog_new();
  if (widget == nullptr) return fail(ErrorKind::system, "the About dialog could not be made");
  auto* dialog = GTK_ABOUT_DIALOG(widget);
  gtk_about_dialog_set_program_name(dialog, info.name.c_str());
  if (!info.version.empty()) gtk_about_dialog_set_version(dialog, info.version.c_str());
  if (info.copyright) gtk_about_dialog_set_copyright(dialog, info.copyright->c_str());
  if (!info.authors.empty()) {
    std::vector<const char*> authors;
    for (const auto& author : info.authors) authors.push_back(author.c_str());
    // GTK expects a null-terminated array and makes its own copy, so these borrowed pointers only
    // have to last until the call returns.
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, authors.data());
  }
  if (info.icon) {
    if (auto pixbuf = pixbuf_from_rgba(*info.icon)) gtk_about_dialog_set_logo(dialog, pixbuf.get());
  }
  // With no parent, or a parent whose native window is gone, the dialog stands alone. Otherwise it
  // stays above the owner and closes along with it.
  if (GtkWindow* owner = parent ? parent->native() : nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(widget), owner);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(widget), TRUE);
  }
  // Not run modally: the loop must keep serving the pages while the dialog is open.
  g_signal_connect(widget, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(widget);
  return {};
}

}  // namespace velmo::platform::gtk
