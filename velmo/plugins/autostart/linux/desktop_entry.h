#pragma once

#include <string>
#include <string_view>

#include "velmo/plugins/autostart/rules/startup_list.h"

namespace velmo::plugins::autostart::xdg {

// The file name of `entry_name`'s desktop entry ("Orvanel" -> "Orvanel.desktop"), or why the
// name cannot be one (empty, a slash, "." or "..", not UTF-8, a control character).
ListResult<std::string> entry_file_name(std::string_view entry_name);

// The Exec value: each argument quoted and escaped by the Desktop Entry rules, so that a
// launcher starts exactly `entry.program` with `entry.arguments`. Refuses what no entry can
// carry: text that is not UTF-8 or holds a line break or another control character, and a
// program path with a '%'.
ListResult<std::string> exec_value(const Entry& entry);

// The whole entry: an application started at log-on, enabled. `icon` may be empty.
ListResult<std::string> desktop_entry_text(const Entry& entry, std::string_view icon);

// Whether the entry withholds the start: Hidden=true or X-GNOME-Autostart-enabled=false in its
// [Desktop Entry] group, read as GLib reads key files (the last of repeated keys counts).
bool entry_withholds_start(std::string_view text);

}  // namespace velmo::plugins::autostart::xdg
