// The placement rules over the XDG autostart folders, in temporary folders; the machine-wide
// folder refuses writes for real where a case needs it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/unit/autostart/refusing_folder.h"
#include "tests/unit/single_instance/temp_folder.h"
#include "velmo/ipc/command.h"
#include "velmo/plugins/autostart/linux/xdg_startup_list.h"
#include "velmo/plugins/autostart/rules/page_commands.h"

namespace velmo::plugins::autostart {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using single_instance::testing_support::TempFolder;
using testing_support::ReadOnlyMount;

const Entry installed{
    .name = "Orvanel", .program = "/opt/Orvanel CRM/orvanel", .arguments = {"--minimized"}};
const char* const icon = "com.quillmere.crm";
const std::string entry_text =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Orvanel\n"
    "Exec=\"/opt/Orvanel CRM/orvanel\" --minimized\n"
    "Icon=com.quillmere.crm\n"
    "X-GNOME-Autostart-enabled=true\n";
const std::string hidden_entry = "[Desktop Entry]\nType=Application\nExec=o\nHidden=true\n";
const std::string disabled_entry =
    "[Desktop Entry]\nType=Application\nExec=o\nX-GNOME-Autostart-enabled=false\n";

std::optional<std::string> read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// How the machine-wide folder behaves: writable (an elevated process), a read-only mount, or a
// folder under /sys.
enum class Machine { writable, read_only, sys };

struct Folders {
  TempFolder temp;
  fs::path machine_base = temp.path() / "xdg";
  fs::path machine = machine_base / "autostart";
  fs::path user = temp.path() / "config" / "autostart";
};

struct Step {
  std::string command;
  json answer;  // the value, or the rejection text when `rejected`
  bool rejected = false;
};

struct Case {
  const char* name;
  Machine machine;
  std::function<void(Folders&)> arrange;
  std::vector<Step> steps;
  std::function<void(const Folders&)> check = [](const Folders&) {};
  Entry entry = installed;
};

Step ok(std::string command, json answer = nullptr) {
  return {std::move(command), answer};
}
Step rejected(std::string command, std::string text) {
  return {std::move(command), std::move(text), true};
}

const Case cases[] = {
    {"NotElevatedWritesPerUser",
     Machine::read_only,
     [](Folders&) {},
     {ok("enable"), ok("is_enabled", true)},
     [](const Folders& f) {
       EXPECT_EQ(read(f.user / "Orvanel.desktop"), entry_text);
       EXPECT_FALSE(fs::exists(f.machine)) << "the machine-wide folder is untouched";
     }},
    {"AFolderUnderSysRefusesAsWell",
     Machine::sys,
     [](Folders&) {},
     {ok("enable"), ok("is_enabled", true), ok("disable"), ok("is_enabled", false)},
     [](const Folders& f) { EXPECT_FALSE(fs::exists(f.user / "Orvanel.desktop")); }},
    {"ElevatedWritesMachineWideOnly",
     Machine::writable,
     [](Folders&) {},
     {ok("enable"), ok("is_enabled", true)},
     [](const Folders& f) {
       EXPECT_EQ(read(f.machine / "Orvanel.desktop"), entry_text);
       EXPECT_FALSE(fs::exists(f.user)) << "the per-user folder is untouched";
     }},
    {"MachineWideHiddenEntryIsRewrittenByAnElevatedEnable",
     Machine::writable,
     [](Folders& f) { write(f.machine / "Orvanel.desktop", hidden_entry); },
     {ok("is_enabled", false), ok("enable"), ok("is_enabled", true)}},
    {"PerUserDisabledEntryIsRewrittenByAPerUserEnable",
     Machine::read_only,
     [](Folders& f) { write(f.user / "Orvanel.desktop", disabled_entry); },
     {ok("is_enabled", false), ok("enable"), ok("is_enabled", true)}},
    {"PerUserHiddenEntryOutlivesAMachineWideEnable",
     Machine::writable,
     [](Folders& f) { write(f.user / "Orvanel.desktop", hidden_entry); },
     {ok("is_enabled", false), ok("enable"), ok("is_enabled", false)},
     [](const Folders& f) { EXPECT_EQ(read(f.user / "Orvanel.desktop"), hidden_entry); }},
    {"MachineWideEntryOutlivesANonElevatedDisable",
     Machine::read_only,
     [](Folders& f) {
       write(f.machine / "Orvanel.desktop", entry_text);
       write(f.user / "Orvanel.desktop", entry_text);
     },
     {ok("disable"), ok("is_enabled", true)},
     [](const Folders& f) {
       EXPECT_TRUE(fs::exists(f.machine / "Orvanel.desktop"));
       EXPECT_FALSE(fs::exists(f.user / "Orvanel.desktop"));
     }},
    {"DisableWithNothingAnywhere",
     Machine::writable,
     [](Folders&) {},
     {ok("disable")},
     [](const Folders& f) {
       EXPECT_FALSE(fs::exists(f.machine));
       EXPECT_FALSE(fs::exists(f.user));
     }},
    {"AFolderAtTheEntryNameIsAFailure",
     Machine::read_only,
     [](Folders& f) { fs::create_directories(f.user / "Orvanel.desktop"); },
     {rejected("is_enabled", "Is a directory (os error 21)")}},
    {"APipeAtTheEntryNameNeitherBlocksNorCounts",
     Machine::read_only,
     [](Folders& f) {
       fs::create_directories(f.user);
       ASSERT_EQ(::mkfifo((f.user / "Orvanel.desktop").c_str(), 0644), 0);
     },
     {rejected("is_enabled", "Invalid argument (os error 22)"), ok("enable"),
      ok("is_enabled", true)},
     [](const Folders& f) { EXPECT_TRUE(fs::is_regular_file(f.user / "Orvanel.desktop")); }},
    {"ASymlinkAtTheEntryNameIsReplacedNotFollowed",
     Machine::read_only,
     [](Folders& f) {
       write(f.temp.path() / "victim", "kept");
       fs::create_directories(f.user);
       fs::create_symlink(f.temp.path() / "victim", f.user / "Orvanel.desktop");
     },
     {ok("enable")},
     [](const Folders& f) {
       EXPECT_EQ(read(f.temp.path() / "victim"), "kept");
       EXPECT_FALSE(fs::is_symlink(f.user / "Orvanel.desktop"));
       EXPECT_EQ(read(f.user / "Orvanel.desktop"), entry_text);
     }},
    {"APathWithALineBreakIsNeverWritten",
     Machine::writable,
     [](Folders&) {},
     {rejected("enable",
               "the program path cannot be written into a desktop entry: it holds a line break"),
      ok("is_enabled", false)},
     [](const Folders& f) {
       EXPECT_FALSE(fs::exists(f.machine));
       EXPECT_FALSE(fs::exists(f.user));
     },
     Entry{.name = "Orvanel", .program = "/opt/a\nExec=/bin/evil", .arguments = {"--minimized"}}},
    {"APathThatIsNotUtf8IsNeverWritten",
     Machine::read_only,
     [](Folders&) {},
     {rejected("enable",
               "the program path cannot be written into a desktop entry: it is not "
               "valid UTF-8")},
     [](const Folders& f) { EXPECT_FALSE(fs::exists(f.user)); },
     Entry{.name = "Orvanel", .program = "/opt/\xFF/o", .arguments = {"--minimized"}}},
    {"APathWithAPercentSignIsNeverWritten",
     Machine::writable,
     [](Folders&) {},
     {rejected("enable",
               "the program path cannot be written into a desktop entry: it holds a "
               "'%', which desktop launchers read as a field code")},
     [](const Folders& f) { EXPECT_FALSE(fs::exists(f.machine)); },
     Entry{.name = "Orvanel", .program = "/opt/100% CRM/orvanel", .arguments = {"--minimized"}}},
    {"CommandNamesAreCaseSensitive",
     Machine::writable,
     [](Folders&) {},
     {rejected("Enable", "Command Enable not found"),
      rejected("Is_Enabled", "Command Is_Enabled not found")},
     [](const Folders& f) { EXPECT_FALSE(fs::exists(f.machine)); }},
};

class XdgRules : public ::testing::TestWithParam<Case> {};

TEST_P(XdgRules, AnswersAndLeavesTheFoldersAsTheRulesSay) {
  const Case& c = GetParam();
  Folders folders;
  fs::create_directories(folders.machine_base);
  c.arrange(folders);
  std::optional<ReadOnlyMount> read_only;
  bool locked = false;
  if (c.machine == Machine::read_only) {
    read_only.emplace(folders.machine_base);
    if (!read_only->mounted()) {
      // Without namespaces a folder without write permission refuses all but root.
      if (::geteuid() == 0) GTEST_SKIP() << "root without a mount namespace for a read-only folder";
      fs::permissions(folders.machine_base,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      locked = true;
    }
  }
  const fs::path machine =
      c.machine == Machine::sys ? testing_support::sys_folder / "autostart" : folders.machine;
  xdg::XdgStartupList list({.machine = machine, .user = folders.user}, icon);
  for (const auto& step : c.steps) {
    auto answer = run_command(list, c.entry, step.command);
    if (!answer) {
      EXPECT_TRUE(step.rejected) << step.command;
      EXPECT_EQ(json(ipc::not_found_text(step.command)), step.answer);
    } else if (!*answer) {
      EXPECT_TRUE(step.rejected) << step.command << ": " << answer->error().message;
      EXPECT_EQ(json(answer->error().message), step.answer) << step.command;
    } else {
      EXPECT_FALSE(step.rejected) << step.command;
      EXPECT_EQ(**answer, step.answer) << step.command;
    }
  }
  c.check(folders);
  read_only.reset();
  if (locked) fs::permissions(folders.machine_base, fs::perms::owner_write, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(Cases, XdgRules, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XdgEntryFile, IsWrittenWholeWithMode0644WhateverTheUmask) {
  TempFolder temp;
  const mode_t old = ::umask(077);
  xdg::XdgStartupList list({.machine = temp.path() / "m", .user = temp.path() / "u"}, icon);
  ASSERT_TRUE(list.register_entry(Root::user, installed));
  ASSERT_TRUE(list.register_entry(Root::user, installed)) << "an existing entry is replaced";
  ::umask(old);
  struct stat status {};
  ASSERT_EQ(::lstat((temp.path() / "u" / "Orvanel.desktop").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  std::vector<std::string> names;
  for (const auto& file : fs::directory_iterator(temp.path() / "u")) {
    names.push_back(file.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Orvanel.desktop"}) << "a temporary file was left";
}

TEST(XdgEntryFile, ApprovalFollowsTheEntryGroupAsGLibReadsIt) {
  struct Row {
    const char* text;
    bool approved;
  };
  const Row rows[] = {
      {"[Desktop Entry]\nExec=o\n", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden = true\n", false},
      {"[Desktop Entry]\nHidden=1\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=0\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nHidden=true\nHidden=false\n", true},
      {"[Desktop Entry]\r\nHidden=true\r\n", false},
      {"[Desktop Action x]\nHidden=true\n", true},
      {"[Desktop Entry]\n[Other]\nHidden=true\n", true},
      {"[Desktop Entry]\n# Hidden=true\nHidden[de]=true\n", true},
      {"", true},
  };
  TempFolder temp;
  xdg::XdgStartupList list({.machine = temp.path() / "m", .user = temp.path() / "u"}, icon);
  for (const auto& row : rows) {
    write(temp.path() / "u" / "Orvanel.desktop", row.text);
    EXPECT_EQ(list.approved(Root::user, "Orvanel"), row.approved) << row.text;
  }
}

TEST(XdgEntryFile, AnEntryNameThatIsNoFileNameIsRefused) {
  TempFolder temp;
  xdg::XdgStartupList list({.machine = temp.path() / "m", .user = temp.path() / "u"}, icon);
  for (const char* name : {"", ".", "..", "../Orvanel", "a/b"}) {
    Entry entry = installed;
    entry.name = name;
    auto written = list.register_entry(Root::user, entry);
    ASSERT_FALSE(written) << name;
    EXPECT_EQ(written.error().text,
              "the entry name `" + std::string(name) + "` cannot name a desktop entry file");
    EXPECT_FALSE(list.start_value_present(Root::user, name)) << name;
  }
  EXPECT_FALSE(fs::exists(temp.path() / "u"));
  EXPECT_FALSE(fs::exists(temp.path() / "Orvanel.desktop"));
}

TEST(XdgEntryFile, WithoutAPerUserFolderTheCommandsSaySo) {
  xdg::XdgStartupList list({.machine = testing_support::sys_folder / "autostart", .user = {}},
                           icon);
  auto enabled = list.register_entry(Root::user, installed);
  ASSERT_FALSE(enabled);
  EXPECT_EQ(enabled.error().text,
            "the per-user autostart folder is unknown: neither XDG_CONFIG_HOME nor HOME is an "
            "absolute path");
}

}  // namespace
}  // namespace velmo::plugins::autostart
