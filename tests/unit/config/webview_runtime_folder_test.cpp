#include "config/webview_runtime_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "velmo/diag/fatal.h"

namespace orvanel::config {
namespace {

using std::filesystem::path;

void unset_variable(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");  // an empty value removes it there
#else
  ::unsetenv(name);
#endif
}

TEST(ConfigWebViewRuntimeFolder, OnlyTheFixedModeNamesAFolder) {
  struct Case {
    const char* name;
    WebViewRuntimeInstall install;
    std::optional<path> executable;
    std::optional<path> expected;
  };
  const Case cases[] = {
      {"download mode", DownloadBootstrapper{true}, path("/opt/app/orvanel"), {}},
      {"fixed mode", FixedRuntime{path("runtime/fixed")}, path("/opt/app/orvanel"),
       path("/opt/app/runtime/fixed")},
      {"fixed mode, no executable path", FixedRuntime{path("runtime")}, {}, {}},
      {"fixed mode, no parent folder", FixedRuntime{path("runtime")}, path("orvanel"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(webview_runtime_folder(c.install, c.executable), c.expected);
  }
}

TEST(ConfigWebViewRuntimeFolder, SetsTheVariableOnlyInFixedMode) {
  unset_variable(webview_runtime_folder_variable);
  apply_webview_runtime_folder(DownloadBootstrapper{true}, path("/opt/app/orvanel"));
  EXPECT_EQ(std::getenv(webview_runtime_folder_variable), nullptr);

  apply_webview_runtime_folder(FixedRuntime{path("rt")}, path("/opt/app/orvanel"));
  const char* value = std::getenv(webview_runtime_folder_variable);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(path(value), path("/opt/app/rt"));
  unset_variable(webview_runtime_folder_variable);
}

TEST(ConfigWebViewRuntimeFolder, AValueTheSystemCannotTakeIsFatal) {
  const std::string with_nul("r\0t", 3);
  testing::internal::CaptureStderr();
  EXPECT_THROW(apply_webview_runtime_folder(FixedRuntime{path(with_nul)}, path("/opt/app/orvanel")),
               velmo::FatalUnwind);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find(webview_runtime_folder_variable), std::string::npos) << report;
  EXPECT_NE(report.find("os error"), std::string::npos) << report;
}

}  // namespace
}  // namespace orvanel::config
