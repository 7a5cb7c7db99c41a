#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velmo/core/app_folders.h"
#include "velmo/core/compositing.h"
#include "velmo/platform/backend.h"

namespace velmo {

// An absolute address, loaded unchanged.
struct ExternalAddress {
  std::string url;
};

// A path of the application, resolved against the base address.
struct AppAddress {
  std::string path;
};

using WindowAddress = std::variant<ExternalAddress, AppAddress>;

// One window the application may create when its loop starts, with its web view of the same
// label.
struct WindowConfig {
  bool create = true;
  WindowAddress address = AppAddress{"index.html"};
  platform::WindowOptions window;  // window.label is the label of both
  // What no system query reports; pages read these back.
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool always_on_top = false;
  bool fullscreen = false;
  bool focusable = true;
};

// What the framework needs of the application's compiled-in context. The application's own
// record travels along in `application` and lives as long as the App.
struct Context {
  std::string identifier;
  std::optional<std::string> product_name;
  std::string package_name;  // what facilities name their system entries after
  std::string version;       // the package's version, as pages read it
  // What the default menu's About entry shows besides the name and version.
  std::optional<std::string> publisher;
  std::optional<std::string> copyright_notice;
  std::vector<WindowConfig> windows;
  std::optional<platform::RgbaImage> default_window_icon;
  // Run in every page after the bridge script, in this order.
  std::vector<std::string> page_scripts;
  std::string development_address;  // base address of a development build
  std::string front_end_address;    // base address of a release build
  bool development_build = false;   // which of the two is the base address
  std::filesystem::path local_data_directory;
  AppFolders app_folders;
  // The web views' compositing, turned into a policy against the machine's graphics facts.
  CompositingRequest compositing = CompositingRequest::automatic;
  // The running executable as the system reports it, or why it could not.
  Result<std::filesystem::path> executable_path =
      std::unexpected(Error{ErrorKind::not_found, "the executable's path is not known"});
  std::shared_ptr<void> application;
};

// The base address application paths resolve against.
const std::string& base_address(const Context& context);

// The address a web view loads: "index.html" byte for byte is the base address itself; any other
// application path is a relative reference against the base.
Result<std::string> resolve_window_address(const WindowAddress& address, const std::string& base);

}  // namespace velmo
