// Entries as the desktop reads them: desktop-file-validate accepts each, and GLib's own
// desktop-entry code splits its Exec line into exactly the program and "--minimized" and
// starts that program with them, whatever the install folder's name holds. A '%' is refused
// before anything is written (xdg_rules_test.cpp): GLib starts no program whose path holds one.

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/single_instance/environment_variable.h"
#include "tests/unit/single_instance/temp_folder.h"
#include "velmo/plugins/autostart/linux/xdg_startup_list.h"

namespace velmo::plugins::autostart {
namespace {

namespace fs = std::filesystem;
using single_instance::testing_support::EnvironmentVariable;
using single_instance::testing_support::TempFolder;

const char* const folder_names[] = {
    "Orvanel CRM",      "it's \"quoted\"", "$HOME and ${PATH}", "back\\slash\\\\n",
    "`uname`;|&<>*?#~", "a=b: [c]",        "Ünïcödé 客户",
};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs `command` with the shell; its status and what it wrote.
std::pair<int, std::string> run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  return {::pclose(pipe), output};
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct GFree {
  void operator()(GObject* object) const { g_object_unref(object); }
};

class DesktopEntryReaders : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    program_ = temp_.path() / "install" / GetParam() / "orvanel";
    fs::create_directories(program_.parent_path());
    // Records its arguments, NUL-separated, where the test asks.
    std::ofstream(program_) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$ORVANEL_ARGV\"\n";
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    xdg::XdgStartupList list({.machine = temp_.path() / "m", .user = temp_.path() / "u"},
                             "com.quillmere.crm");
    auto written = list.register_entry(
        Root::user,
        Entry{.name = "Orvanel", .program = program_.string(), .arguments = {"--minimized"}});
    ASSERT_TRUE(written) << written.error().text;
    entry_ = temp_.path() / "u" / "Orvanel.desktop";
  }

  TempFolder temp_;
  fs::path program_;
  fs::path entry_;
};

TEST_P(DesktopEntryReaders, DesktopFileValidateAcceptsTheEntry) {
  auto [status, output] = run("desktop-file-validate " + shell_quoted(entry_.string()));
  ASSERT_NE(status, -1);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 127)
      << "desktop-file-validate is missing (scripts/install-deps.sh installs it)";
  EXPECT_EQ(status, 0) << output << "\n" << read(entry_);
  EXPECT_EQ(output.find("error:"), std::string::npos) << output;
}

TEST_P(DesktopEntryReaders, GLibSplitsTheExecLineIntoTheProgramAndTheFlag) {
  std::unique_ptr<GObject, GFree> info(
      G_OBJECT(g_desktop_app_info_new_from_filename(entry_.c_str())));
  ASSERT_TRUE(info) << read(entry_);
  const char* line = g_app_info_get_commandline(G_APP_INFO(info.get()));
  ASSERT_NE(line, nullptr);
  gint argc = 0;
  gchar** argv = nullptr;
  GError* error = nullptr;
  ASSERT_TRUE(g_shell_parse_argv(line, &argc, &argv, &error)) << error->message;
  std::vector<std::string> words(argv, argv + argc);
  g_strfreev(argv);
  EXPECT_EQ(words, (std::vector<std::string>{program_.string(), "--minimized"})) << line;
}

TEST_P(DesktopEntryReaders, GLibStartsTheProgramWithTheFlag) {
  std::unique_ptr<GObject, GFree> info(
      G_OBJECT(g_desktop_app_info_new_from_filename(entry_.c_str())));
  ASSERT_TRUE(info);
  const fs::path record = temp_.path() / "argv";
  EnvironmentVariable argv_file("ORVANEL_ARGV", record.c_str());
  GPid pid = 0;
  GError* error = nullptr;
  const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
      G_DESKTOP_APP_INFO(info.get()), nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
      [](GDesktopAppInfo*, GPid child, gpointer out) { *static_cast<GPid*>(out) = child; }, &pid,
      &error);
  ASSERT_TRUE(launched) << error->message;
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(status, 0);
  const std::string expected = program_.string() + '\0' + "--minimized" + '\0';
  EXPECT_EQ(read(record), expected);
}

INSTANTIATE_TEST_SUITE_P(InstallFolders, DesktopEntryReaders, ::testing::ValuesIn(folder_names));

}  // namespace
}  // namespace velmo::plugins::autostart
