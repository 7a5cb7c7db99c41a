#include "velmo/plugins/autostart/linux/desktop_entry.h"

#include <optional>

#include "velmo/text/utf8.h"

namespace velmo::plugins::autostart::xdg {
namespace {

std::unexpected<ListError> refused(std::string text) {
  return std::unexpected(ListError{.access_denied = false, .text = std::move(text)});
}

// Why `text` cannot go into an entry, if it cannot.
std::optional<std::string_view> unwritable(std::string_view text) {
  if (!text::is_valid_utf8(text)) return "it is not valid UTF-8";
  for (unsigned char c : text) {
    if (c == '\n' || c == '\r') return "it holds a line break";
    if (c < 0x20 || c == 0x7F) return "it holds a control character";
  }
  return std::nullopt;
}

bool needs_quotes(std::string_view argument) {
  if (argument.empty()) return true;
  return argument.find_first_of(" \t\"'\\><~|&;$*?#()`") != std::string_view::npos;
}

// One argument by the Exec rules: inside double quotes, `"`, '`', '$' and '\' take a
// backslash; '%' is doubled so that no launcher reads a field code.
std::string exec_argument(std::string_view argument, bool quote) {
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

// A key file string value: backslashes doubled, a leading space kept as "\s".
std::string string_value(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      out += "\\\\";
    } else if (i == 0 && text[i] == ' ') {
      out += "\\s";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

ListResult<std::string> entry_file_name(std::string_view entry_name) {
  if (entry_name.empty() || entry_name == "." || entry_name == ".." ||
      entry_name.find('/') != std::string_view::npos) {
    return refused("the entry name `" + std::string(entry_name) +
                   "` cannot name a desktop entry file");
  }
  if (auto why = unwritable(entry_name)) {
    return refused("the entry name cannot be written into a desktop entry: " + std::string(*why));
  }
  return std::string(entry_name) + ".desktop";
}

ListResult<std::string> exec_value(const Entry& entry) {
  if (auto why = unwritable(entry.program)) {
    return refused("the program path cannot be written into a desktop entry: " + std::string(*why));
  }
  // GLib, which most sessions start their entries with, looks for the program under the name
  // before it reads "%%" as '%', and reads a lone '%' as a field code: no Exec line starts a
  // program whose path holds one.
  if (entry.program.find('%') != std::string::npos) {
    return refused(
        "the program path cannot be written into a desktop entry: it holds a '%', "
        "which desktop launchers read as a field code");
  }
  std::string line = exec_argument(entry.program, true);
  for (const auto& argument : entry.arguments) {
    if (auto why = unwritable(argument)) {
      return refused("a launch argument cannot be written into a desktop entry: " +
                     std::string(*why));
    }
    line += ' ';
    line += exec_argument(argument, needs_quotes(argument));
  }
  return string_value(line);
}

ListResult<std::string> desktop_entry_text(const Entry& entry, std::string_view icon) {
  auto file_name = entry_file_name(entry.name);
  if (!file_name) return std::unexpected(file_name.error());
  auto exec = exec_value(entry);
  if (!exec) return exec;
  std::string text = "[Desktop Entry]\nType=Application\nName=" + string_value(entry.name) +
                     "\nExec=" + *exec + "\n";
  if (!icon.empty()) {
    if (auto why = unwritable(icon)) {
      return refused("the icon name cannot be written into a desktop entry: " + std::string(*why));
    }
    text += "Icon=" + string_value(icon) + "\n";
  }
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

bool entry_withholds_start(std::string_view text) {
  bool in_entry_group = false;
  bool hidden = false;
  bool disabled = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    line = trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_entry_group = line == "[Desktop Entry]";
      continue;
    }
    const auto equals = line.find('=');
    if (!in_entry_group || equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    // GLib's booleans: "true" or "1", "false" or "0"; anything else leaves the default.
    if (key == "Hidden") {
      if (value == "true" || value == "1") hidden = true;
      if (value == "false" || value == "0") hidden = false;
    } else if (key == "X-GNOME-Autostart-enabled") {
      if (value == "false" || value == "0") disabled = true;
      if (value == "true" || value == "1") disabled = false;
    }
  }
  return hidden || disabled;
}

}  // namespace velmo::plugins::autostart::xdg
