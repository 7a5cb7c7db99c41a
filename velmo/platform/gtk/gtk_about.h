#pragma once

#include "velmo/platform/backend.h"
#include "velmo/platform/gtk/gtk_window.h"

namespace velmo::platform::gtk {

// Opens a GtkAboutDialog over `parent` (or alone); it destroys itself when the user closes it.
Result<void> show_about_dialog(const AboutInfo& info, GtkWindowImpl* parent);

}  // namespace velmo::platform::gtk
