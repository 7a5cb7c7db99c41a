#include "config/webview_runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "velmo/diag/error.h"
#include "velmo/diag/fatal.h"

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
  const std::string value = folder->string();
  int error = 0;
  if (value.find('\0') != std::string::npos) {
    error = EINVAL;
  } else {
#if defined(_WIN32)
    error = ::_putenv_s(webview_runtime_folder_variable, value.c_str());
#else
    if (::setenv(webview_runtime_folder_variable, value.c_str(), 1) != 0) error = errno;
#endif
  }
  if (error != 0) {
    velmo::fatal(std::string("failed to set the environment variable ") +
                 webview_runtime_folder_variable + " to \"" + value +
                 "\": " + velmo::os_error_text(error));
  }
}

}  // namespace orvanel::config
