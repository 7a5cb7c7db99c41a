/*
 * Works out the user's standard folders from environment variables and the user-dirs.dirs file.
 * The home folder is found first because the config, data and cache fallbacks and "$HOME" entries
 * build on it; the config folder must then be known before the file can be read from it. A folder
 * that cannot be determined stays empty.
 */
#include "velmo/platform/linux/xdg_folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "velmo/platform/system_folders.h"

namespace velmo::platform {
namespace {

namespace fs = std::filesystem;

// Empty and relative values count as unset, as the XDG base directory rules require.
std::optional<fs::path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<fs::path> or_under_home(std::optional<fs::path> given,
                                      const std::optional<fs::path>& home, const char* tail) {
  // The variable wins; the tail under home is used only when it is unset or rejected.
  if (given) return given;
  if (home) return *home / tail;
  return std::nullopt;
}

std::optional<fs::path> entry(const std::map<std::string, fs::path>& dirs, const char* name) {
  const auto found = dirs.find(name);
  if (found == dirs.end()) return std::nullopt;
  return found->second;
}

}  // namespace

namespace xdg {

std::map<std::string, fs::path> parse_user_dirs(std::string_view text,
                                                const std::optional<fs::path>& home) {
  std::map<std::string, fs::path> dirs;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // XDG_<NAME>_DIR="<value>", where the value is absolute or starts with $HOME.
    if (!line.starts_with("XDG_")) continue;
    auto equals = line.find("_DIR=\"");
    // The closing quote must be a second one: a line ending right after _DIR=" is one character
    // too short and is skipped.
    if (equals == std::string::npos || line.size() < equals + 7 || line.back() != '"') continue;
    // For XDG_MUSIC_DIR="$HOME/Music", equals is 9, so the name is the 5 characters from 4, MUSIC,
    // and the value is the 11 from 15, $HOME/Music.
    std::string name = line.substr(4, equals - 4);
    std::string value = line.substr(equals + 6, line.size() - equals - 7);
    if (value.starts_with("$HOME")) {
      if (!home) continue;
      std::string rest = value.substr(5);
      // Rejects longer names that merely begin with $HOME, such as $HOMES/x.
      if (!rest.empty() && rest.front() != '/') continue;
      // "$HOME/" alone means the folder is disabled.
      if (rest.empty() || rest == "/") continue;
      // The leading slash is dropped because appending an absolute path would replace home. A
      // later line for the same name wins.
      dirs[name] = *home / rest.substr(1);
    } else if (value.starts_with('/')) {
      dirs[name] = value;
    }
  }
  return dirs;
}

}  // namespace xdg

SystemFolders system_folders() {
  SystemFolders folders;
  folders.home = environment_path("HOME");
  folders.config = or_under_home(environment_path("XDG_CONFIG_HOME"), folders.home, ".config");
  folders.data = or_under_home(environment_path("XDG_DATA_HOME"), folders.home, ".local/share");
  folders.local_data = folders.data;
  folders.cache = or_under_home(environment_path("XDG_CACHE_HOME"), folders.home, ".cache");
  if (folders.data) folders.font = *folders.data / "fonts";
  // Has no fallback, unlike the folders above.
  folders.runtime = environment_path("XDG_RUNTIME_DIR");
  folders.temp = environment_path("TMPDIR").value_or("/tmp");

  std::map<std::string, fs::path> dirs;
  if (folders.config) {
    std::ifstream file(*folders.config / "user-dirs.dirs");
    // Without a readable file the map stays empty, and so do all the folders looked up below.
    if (file) {
      std::ostringstream text;
      text << file.rdbuf();
      dirs = xdg::parse_user_dirs(text.str(), folders.home);
    }
  }
  folders.audio = entry(dirs, "MUSIC");
  folders.desktop = entry(dirs, "DESKTOP");
  folders.document = entry(dirs, "DOCUMENTS");
  folders.download = entry(dirs, "DOWNLOAD");
  folders.picture = entry(dirs, "PICTURES");
  folders.publics = entry(dirs, "PUBLICSHARE");
  folders.template_files = entry(dirs, "TEMPLATES");
  folders.video = entry(dirs, "VIDEOS");
  return folders;
}

}  // namespace velmo::platform
