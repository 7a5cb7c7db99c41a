#pragma once

// What the built-in command groups answer from besides the running windows: the package's
// identity, the folders, and the parts of a window that only its definition records.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "velmo/commands/base_directory.h"
#include "velmo/core/context.h"
#include "velmo/core/handles.h"
#include "velmo/platform/backend.h"

namespace velmo::commands {

// The framework's own version, as pages read it.
inline constexpr std::string_view velmo_version = "1.0.0";

// The window's settings that no system query reports.
struct WindowTraits {
  std::string label;
  std::string title;
  platform::LogicalSize size{800, 600};
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool fullscreen = false;
  bool focusable = true;
};

struct BuiltinFacts {
  std::string version;
  std::string name;
  std::string identifier;
  // The kind of package this build was shipped in; absent for a plain build.
  std::optional<std::string> bundle_type;
  std::optional<std::string> publisher;
  std::optional<std::string> copyright_notice;
  FolderFacts folders;
  std::vector<WindowTraits> windows;
  // The working folder that relative paths resolve against.
  std::filesystem::path working_directory = "/";
};

// From the application's context and the environment; `executable` places the resource folder.
BuiltinFacts builtin_facts(const Context& context, std::optional<std::filesystem::path> executable);

}  // namespace velmo::commands
