#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvanel::config {

// The installer fetches the runtime's bootstrapper and runs it.
struct DownloadBootstrapper {
  bool silent = true;
};

// The package carries a runtime at `path`, relative to the executable's folder.
struct FixedRuntime {
  std::filesystem::path path;
};

// How the Windows installers provide the web view runtime.
using WebViewRuntimeInstall = std::variant<DownloadBootstrapper, FixedRuntime>;

// Installer settings this program never fills.
struct WixSettings {};
struct NsisSettings {};

struct SigningCommandWithArgs {
  std::string command;
  std::vector<std::string> arguments;
};
using SigningCommand = std::variant<std::string, SigningCommandWithArgs>;

struct WindowsPackaging {
  std::optional<std::string> signing_digest;
  std::optional<std::string> certificate_thumbprint;
  std::optional<std::string> timestamp_server;
  bool timestamp_protocol = false;
  WebViewRuntimeInstall runtime_install = DownloadBootstrapper{true};
  bool allow_downgrade = true;
  std::optional<WixSettings> wix_settings;
  std::optional<NsisSettings> nsis_settings;
  std::optional<SigningCommand> signing_command;
};

}  // namespace orvanel::config
