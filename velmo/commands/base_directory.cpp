#include "velmo/commands/base_directory.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> lookup(BaseDirectory which, const FolderFacts& f) {
  const platform::SystemFolders& system = f.system;
  switch (which) {
    case BaseDirectory::audio: return system.audio;
    case BaseDirectory::cache: return system.cache;
    case BaseDirectory::config: return system.config;
    case BaseDirectory::data: return system.data;
    case BaseDirectory::local_data: return system.local_data;
    case BaseDirectory::document: return system.document;
    case BaseDirectory::download: return system.download;
    case BaseDirectory::picture: return system.picture;
    case BaseDirectory::publics: return system.publics;
    case BaseDirectory::video: return system.video;
    case BaseDirectory::resource: return f.executable_dir;
    case BaseDirectory::temp: return system.temp;
    case BaseDirectory::app_config: return f.app.config;
    case BaseDirectory::app_data: return f.app.data;
    case BaseDirectory::app_local_data: return f.app.local_data;
    case BaseDirectory::app_cache: return f.app.cache;
    case BaseDirectory::app_log: return f.app.log;
    case BaseDirectory::desktop: return system.desktop;
    case BaseDirectory::executable: return f.executable_dir;
    case BaseDirectory::font: return system.font;
    case BaseDirectory::home: return system.home;
    case BaseDirectory::runtime: return system.runtime;
    case BaseDirectory::template_files: return system.template_files;
  }
  return std::nullopt;
}

}  // namespace

FolderFacts folder_facts(AppFolders app, std::optional<fs::path> executable) {
  FolderFacts folders{.system = platform::system_folders(), .app = std::move(app)};
  if (executable && executable->has_parent_path())
    folders.executable_dir = executable->parent_path();
  return folders;
}

std::expected<fs::path, std::string> base_directory(BaseDirectory which,
                                                    const FolderFacts& folders) {
  auto found = lookup(which, folders);
  if (!found) return std::unexpected("unknown path");
  return *found;
}

}  // namespace velmo::commands
