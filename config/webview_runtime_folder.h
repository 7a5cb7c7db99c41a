#pragma once

#include <filesystem>
#include <optional>

#include "config/windows_packaging.h"

namespace orvanel::config {

inline constexpr const char* webview_runtime_folder_variable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

// The folder the web view runtime should start its browser from: only the fixed-runtime mode
// names one, relative to the executable's folder. Nothing without an executable path or parent.
std::optional<std::filesystem::path> webview_runtime_folder(
    const WebViewRuntimeInstall& install, const std::optional<std::filesystem::path>& executable);

// Sets the runtime-folder variable when the install mode asks for it; a refusal is fatal.
void apply_webview_runtime_folder(const WebViewRuntimeInstall& install,
                                  const std::optional<std::filesystem::path>& executable);

}  // namespace orvanel::config
