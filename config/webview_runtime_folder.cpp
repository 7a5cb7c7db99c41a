#include "config/webview_runtime_folder.h"

#include <string>

#include "velmo/diag/error.h"
#include "velmo/diag/fatal.h"
#include "velmo/platform/process_facts.h"

namespace orvanel::config {

std::optional<std::filesystem::path> webview_runtime_folder(
    const WebViewRuntimeInstall& install, const std::optional<std::filesystem::path>& executable) {
  const auto* fixed = std::get_if<FixedRuntime>(&install);
  if (fixed == nullptr || !executable || !executable->has_parent_path()) return std::nullopt;
  return executable->parent_path() / fixed->path;
}

void apply_webview_runtime_folder(const WebViewRuntimeInstall& install,
                                  const std::optional<std::filesystem::path>& executable) {
  const auto folder = webview_runtime_folder(install, executable);
  if (!folder) return;
  // UTF-8 on every system; string() would be the ANSI code page on Windows.
  const std::u8string utf8 = folder->u8string();
  const std::string value(utf8.begin(), utf8.end());
  if (const int error =
          velmo::platform::set_environment_variable(webview_runtime_folder_variable, value);
      error != 0) {
    velmo::fatal(std::string("failed to set the environment variable ") +
                 webview_runtime_folder_variable + " to \"" + value +
                 "\": " + velmo::os_error_text(error));
  }
}

}  // namespace orvanel::config
