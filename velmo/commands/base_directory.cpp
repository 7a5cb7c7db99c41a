#include "velmo/commands/base_directory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  // Relative XDG values are to be ignored.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<fs::path> or_under_home(const std::optional<fs::path>& given,
                                      const std::optional<fs::path>& home, const char* tail) {
  if (given) return given;
  if (home) return *home / tail;
  return std::nullopt;
}

std::optional<fs::path> user_dir(const SystemFolders& folders, const std::string& name) {
  auto found = folders.user_dirs.find(name);
  if (found == folders.user_dirs.end()) return std::nullopt;
  return found->second;
}

std::optional<fs::path> lookup(BaseDirectory which, const SystemFolders& f) {
  switch (which) {
    case BaseDirectory::audio: return user_dir(f, "MUSIC");
    case BaseDirectory::cache: return or_under_home(f.cache_home, f.home, ".cache");
    case BaseDirectory::config: return or_under_home(f.config_home, f.home, ".config");
    case BaseDirectory::data:
    case BaseDirectory::local_data: return or_under_home(f.data_home, f.home, ".local/share");
    case BaseDirectory::document: return user_dir(f, "DOCUMENTS");
    case BaseDirectory::download: return user_dir(f, "DOWNLOAD");
    case BaseDirectory::picture: return user_dir(f, "PICTURES");
    case BaseDirectory::publics: return user_dir(f, "PUBLICSHARE");
    case BaseDirectory::video: return user_dir(f, "VIDEOS");
    case BaseDirectory::resource: return f.executable_dir;
    case BaseDirectory::temp: return f.temp_dir;
    case BaseDirectory::app_config: return f.app.config;
    case BaseDirectory::app_data: return f.app.data;
    case BaseDirectory::app_local_data: return f.app.local_data;
    case BaseDirectory::app_cache: return f.app.cache;
    case BaseDirectory::app_log: return f.app.log;
    case BaseDirectory::desktop: return user_dir(f, "DESKTOP");
    case BaseDirectory::executable: return f.executable_dir;
    case BaseDirectory::font: {
      auto data = or_under_home(f.data_home, f.home, ".local/share");
      if (!data) return std::nullopt;
      return *data / "fonts";
    }
    case BaseDirectory::home: return f.home;
    case BaseDirectory::runtime: return f.runtime_dir;
    case BaseDirectory::template_files: return user_dir(f, "TEMPLATES");
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, fs::path> parse_user_dirs(std::string_view text,
                                                const std::optional<fs::path>& home) {
  std::map<std::string, fs::path> dirs;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // XDG_<NAME>_DIR="<value>", where the value is absolute or starts with $HOME.
    if (!line.starts_with("XDG_")) continue;
    auto equals = line.find("_DIR=\"");
    if (equals == std::string::npos || line.size() < equals + 7 || line.back() != '"') continue;
    std::string name = line.substr(4, equals - 4);
    std::string value = line.substr(equals + 6, line.size() - equals - 7);
    if (value.starts_with("$HOME")) {
      if (!home) continue;
      std::string rest = value.substr(5);
      if (!rest.empty() && rest.front() != '/') continue;
      // "$HOME/" alone means the folder is disabled.
      if (rest.empty() || rest == "/") continue;
      dirs[name] = *home / rest.substr(1);
    } else if (value.starts_with('/')) {
      dirs[name] = value;
    }
  }
  return dirs;
}

SystemFolders system_folders_from_environment(AppFolders app, std::optional<fs::path> executable) {
  SystemFolders folders;
  folders.home = environment_path("HOME");
  folders.config_home = environment_path("XDG_CONFIG_HOME");
  folders.data_home = environment_path("XDG_DATA_HOME");
  folders.cache_home = environment_path("XDG_CACHE_HOME");
  folders.runtime_dir = environment_path("XDG_RUNTIME_DIR");
  if (auto temp = environment_path("TMPDIR")) folders.temp_dir = *temp;
  if (executable && executable->has_parent_path())
    folders.executable_dir = executable->parent_path();
  if (auto config = or_under_home(folders.config_home, folders.home, ".config")) {
    std::ifstream file(*config / "user-dirs.dirs");
    if (file) {
      std::ostringstream text;
      text << file.rdbuf();
      folders.user_dirs = parse_user_dirs(text.str(), folders.home);
    }
  }
  folders.app = std::move(app);
  return folders;
}

std::expected<fs::path, std::string> base_directory(BaseDirectory which,
                                                    const SystemFolders& folders) {
  auto found = lookup(which, folders);
  if (!found) return std::unexpected("unknown path");
  return *found;
}

}  // namespace velmo::commands
