// The placement rules over the Windows start-up lists, against a registry in memory.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/autostart/memory_registry.h"
#include "velmo/ipc/command.h"
#include "velmo/plugins/autostart/registry/registry_startup_list.h"
#include "velmo/plugins/autostart/registry/registry_values.h"
#include "velmo/plugins/autostart/rules/page_commands.h"

namespace velmo::plugins::autostart {
namespace {

using registry::Hive;
using registry::ValueType;
using testing_support::MemoryRegistry;
using json = nlohmann::json;

const std::u16string run_key(registry::start_key);
const std::u16string approval_key(registry::approval_key);
const std::u16string name = u"Orvanel";
constexpr Hive machine = Hive::local_machine;
constexpr Hive user = Hive::current_user;

const char* const access_denied = "Access is denied. (os error -2147024891)";
const char* const invalid_data = "The data is invalid. (os error -2147024883)";
const char* const no_translation =
    "No mapping for the Unicode character exists in the target multi-byte code page. (os error "
    "-2147023783)";
// ERROR_BADDB (1009), for which the table has no message.
const char* const bad_database =
    "OS Error -2147023887 (FormatMessageW() returned error 317) (os error -2147023887)";

Entry entry_at(std::string program) {
  return Entry{.name = "Orvanel", .program = std::move(program), .arguments = {"--minimized"}};
}
const Entry installed = entry_at("C:\\Program Files\\Orvanel\\orvanel.exe");

std::vector<std::uint8_t> utf16le(std::u16string_view text) {
  std::vector<std::uint8_t> out;
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}
const std::vector<std::uint8_t> approved_bytes = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> withheld_bytes = {3, 0, 0, 0, 0x10, 0x20, 0, 0, 0, 0, 0, 0};

registry::Value start_value_of(const Entry& entry) {
  return {ValueType::sz, registry::start_value_data(entry)};
}

// What a page call answers: the value, or the rejection text as the bridge sends it.
struct Answer {
  json value;
  std::optional<std::string> error;
  bool operator==(const Answer&) const = default;
};
Answer ok(json value = nullptr) {
  return {std::move(value), std::nullopt};
}
Answer rejected(std::string text) {
  return {nullptr, std::move(text)};
}

void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.error ? "rejected: " + *answer.error : "ok: " + answer.value.dump());
}

Answer call(StartupList& list, const Entry& entry, const std::string& command) {
  auto answer = run_command(list, entry, command);
  if (!answer) return rejected(ipc::not_found_text(command));
  if (!*answer) return rejected(answer->error().message);
  return ok(**answer);
}

struct Step {
  std::string command;
  Answer answer;
};

struct Case {
  const char* name;
  std::function<void(MemoryRegistry&)> arrange;
  std::vector<Step> steps;
  std::function<void(const MemoryRegistry&)> check = [](const MemoryRegistry&) {};
  Entry entry = installed;
};

void not_elevated(MemoryRegistry& r) {
  r.refuse_writes(machine);
}
// Explorer's approval keys, which exist once the user has opened the start-up settings.
void approval_keys(MemoryRegistry& r) {
  r.add_key(machine, approval_key);
  r.add_key(user, approval_key);
}

const Case cases[] = {
    {"NotElevatedWritesPerUser",
     [](MemoryRegistry& r) {
       not_elevated(r);
       approval_keys(r);
     },
     {{"enable", ok()}, {"is_enabled", ok(true)}},
     [](const MemoryRegistry& r) {
       EXPECT_EQ(r.get(user, run_key, name)->data, registry::start_value_data(installed));
       EXPECT_EQ(r.get(user, approval_key, name)->type, ValueType::binary);
       EXPECT_EQ(r.get(user, approval_key, name)->data, approved_bytes);
       EXPECT_FALSE(r.has_key(machine, run_key)) << "the machine-wide list is untouched";
       EXPECT_FALSE(r.get(machine, approval_key, name));
     }},
    {"NotElevatedWithoutApprovalKeyWritesTheStartValueOnly",
     not_elevated,
     {{"enable", ok()}, {"is_enabled", ok(true)}},
     [](const MemoryRegistry& r) {
       EXPECT_TRUE(r.get(user, run_key, name));
       EXPECT_FALSE(r.has_key(user, approval_key)) << "the approval key is never created";
     }},
    {"ElevatedWritesMachineWideOnly",
     approval_keys,
     {{"enable", ok()}, {"is_enabled", ok(true)}},
     [](const MemoryRegistry& r) {
       EXPECT_EQ(r.get(machine, run_key, name)->data, registry::start_value_data(installed));
       EXPECT_EQ(r.get(machine, approval_key, name)->data, approved_bytes);
       for (const auto& [path, access] : r.opened(user)) {
         EXPECT_EQ(access, registry::key_read) << "enable wrote under the per-user root";
       }
       EXPECT_FALSE(r.has_key(user, run_key));
     }},
    {"MachineWideWithheldApprovalIsRewrittenByAnElevatedEnable",
     [](MemoryRegistry& r) {
       approval_keys(r);
       r.put(machine, run_key, name, start_value_of(installed));
       r.put(machine, approval_key, name, {ValueType::binary, withheld_bytes});
     },
     {{"is_enabled", ok(false)}, {"enable", ok()}, {"is_enabled", ok(true)}}},
    {"PerUserWithheldApprovalIsRewrittenByAPerUserEnable",
     [](MemoryRegistry& r) {
       not_elevated(r);
       approval_keys(r);
       r.put(user, run_key, name, start_value_of(installed));
       r.put(user, approval_key, name, {ValueType::binary, withheld_bytes});
     },
     {{"is_enabled", ok(false)}, {"enable", ok()}, {"is_enabled", ok(true)}}},
    {"PerUserWithheldApprovalOutlivesAMachineWideEnable",
     [](MemoryRegistry& r) {
       approval_keys(r);
       r.put(user, run_key, name, start_value_of(installed));
       r.put(user, approval_key, name, {ValueType::binary, withheld_bytes});
     },
     {{"is_enabled", ok(false)}, {"enable", ok()}, {"is_enabled", ok(false)}},
     [](const MemoryRegistry& r) {
       EXPECT_EQ(r.get(user, approval_key, name)->data, withheld_bytes);
     }},
    {"MachineWideEntryOutlivesANonElevatedDisable",
     [](MemoryRegistry& r) {
       r.put(machine, run_key, name, start_value_of(installed));
       r.put(user, run_key, name, start_value_of(installed));
       not_elevated(r);
     },
     {{"disable", ok()}, {"is_enabled", ok(true)}},
     [](const MemoryRegistry& r) {
       EXPECT_TRUE(r.get(machine, run_key, name));
       EXPECT_FALSE(r.get(user, run_key, name));
     }},
    {"DisableWithNothingAnywhere",
     [](MemoryRegistry&) {},
     {{"disable", ok()}},
     [](const MemoryRegistry& r) { EXPECT_TRUE(r.keys.empty()) << "disable created a key"; }},
    {"DisableLeavesApprovals",
     [](MemoryRegistry& r) {
       approval_keys(r);
       r.put(machine, run_key, name, start_value_of(installed));
       r.put(machine, approval_key, name, {ValueType::binary, withheld_bytes});
     },
     {{"disable", ok()}, {"is_enabled", ok(false)}},
     [](const MemoryRegistry& r) {
       EXPECT_FALSE(r.get(machine, run_key, name));
       EXPECT_EQ(r.get(machine, approval_key, name)->data, withheld_bytes);
     }},
    {"ADwordUnderTheEntryNameIsInvalidData",
     [](MemoryRegistry& r) {
       r.put(user, run_key, name, {ValueType::dword, {1, 0, 0, 0}});
     },
     {{"is_enabled", rejected(invalid_data)}}},
    {"AnUnpairedSurrogateHasNoTranslation",
     [](MemoryRegistry& r) {
       r.put(user, run_key, name, {ValueType::sz, {0x22, 0, 0x00, 0xD8, 0x41, 0, 0, 0}});
     },
     {{"is_enabled", rejected(no_translation)}}},
    {"AnExpandableOrEmptyStringCountsAsPresent",
     [](MemoryRegistry& r) {
       r.put(machine, run_key, name, {ValueType::expand_sz, {0, 0}});
       r.put(user, run_key, name, {ValueType::sz, {}});
     },
     {{"is_enabled", ok(true)}}},
    {"AnApprovalShorterThanEightBytesApproves",
     [](MemoryRegistry& r) {
       r.put(user, run_key, name, start_value_of(installed));
       r.put(user, approval_key, name, {ValueType::binary, {3, 1, 1, 1, 1, 1, 1}});
     },
     {{"is_enabled", ok(true)}}},
    {"OnlyTheLastEightBytesOfAnApprovalCount",
     [](MemoryRegistry& r) {
       r.put(user, run_key, name, start_value_of(installed));
       r.put(user, approval_key, name,
             {ValueType::dword, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}});
     },
     {{"is_enabled", ok(true)}}},
    // A machine-wide start value stands: the per-user one, broken here, is never read.
    {"MachineWideStartValueIsReadFirst",
     [](MemoryRegistry& r) {
       r.put(machine, run_key, name, start_value_of(installed));
       r.put(user, run_key, name, {ValueType::dword, {1, 0, 0, 0}});
     },
     {{"is_enabled", ok(true)}}},
    // A machine-wide approval that withholds ends the query before the per-user approval.
    {"MachineWideWithheldApprovalEndsTheQuery",
     [](MemoryRegistry& r) {
       approval_keys(r);
       r.put(machine, run_key, name, start_value_of(installed));
       r.put(machine, approval_key, name, {ValueType::binary, withheld_bytes});
       r.fail_open(user, approval_key, 1009);
     },
     {{"is_enabled", ok(false)}}},
    {"AQueryFailureIsTheAnswer",
     [](MemoryRegistry& r) {
       r.add_key(machine, run_key);
       r.fail_open(machine, run_key, 1009);
     },
     {{"is_enabled", rejected(bad_database)}}},
    // The start value stands machine-wide although its approval could not be written.
    {"ADeniedMachineWideApprovalFallsBackAndLeavesTheStartValue",
     [](MemoryRegistry& r) {
       approval_keys(r);
       r.refuse_writes(machine, approval_key);
     },
     {{"enable", ok()}, {"is_enabled", ok(true)}},
     [](const MemoryRegistry& r) {
       EXPECT_TRUE(r.get(machine, run_key, name)) << "the leftover is kept";
       EXPECT_EQ(r.get(user, approval_key, name)->data, approved_bytes);
     }},
    {"AnotherMachineWideFailureEndsEnable",
     [](MemoryRegistry& r) { r.fail_open(machine, run_key, 1009); },
     {{"enable", rejected(bad_database)}},
     [](const MemoryRegistry& r) { EXPECT_TRUE(r.opened(user).empty()); }},
    {"AnotherMachineWideFailureEndsDisable",
     [](MemoryRegistry& r) {
       r.put(machine, run_key, name, start_value_of(installed));
       r.put(user, run_key, name, start_value_of(installed));
       r.fail_open(machine, run_key, 1009);
     },
     {{"disable", rejected(bad_database)}},
     [](const MemoryRegistry& r) { EXPECT_TRUE(r.get(user, run_key, name)); }},
    {"DeniedEverywhereIsTheAccessDeniedText",
     [](MemoryRegistry& r) {
       r.refuse_writes(machine);
       r.refuse_writes(user);
     },
     {{"enable", rejected(access_denied)}}},
    {"AnInstallFolderWithSpaces",
     [](MemoryRegistry& r) { not_elevated(r); },
     {{"enable", ok()}},
     [](const MemoryRegistry& r) {
       EXPECT_EQ(r.get(user, run_key, name)->data,
                 utf16le(std::u16string(u"\"C:\\Program Files (x86)\\Orvanel CRM\\orvanel.exe\" "
                                        u"--minimized") +
                         u'\0'));
     },
     entry_at("C:\\Program Files (x86)\\Orvanel CRM\\orvanel.exe")},
    {"CommandNamesAreCaseSensitive",
     [](MemoryRegistry&) {},
     {{"Enable", rejected("Command Enable not found")},
      {"DISABLE", rejected("Command DISABLE not found")},
      {"isEnabled", rejected("Command isEnabled not found")},
      {"is_enabled ", rejected("Command is_enabled  not found")},
      {"", rejected("Command  not found")}},
     [](const MemoryRegistry& r) { EXPECT_TRUE(r.opened(machine).empty()); }},
};

class RegistryRules : public ::testing::TestWithParam<Case> {};

TEST_P(RegistryRules, AnswersAndLeavesTheRegistryAsTheRulesSay) {
  const Case& c = GetParam();
  auto registry = std::make_shared<MemoryRegistry>();
  c.arrange(*registry);
  registry::RegistryStartupList list(registry);
  for (const auto& step : c.steps) {
    EXPECT_EQ(call(list, c.entry, step.command), step.answer) << step.command;
  }
  c.check(*registry);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryRules, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryValues, StartValueIsTheQuotedPathASpaceAndTheArgumentsInUtf16WithItsNul) {
  const auto data = registry::start_value_data(
      Entry{.name = "Orvanel", .program = "C:\\A b\\o.exe", .arguments = {"--minimized"}});
  const std::vector<std::uint8_t> expected = {
      0x22, 0, 'C', 0, ':', 0, '\\', 0, 'A',  0, ' ', 0, 'b', 0, '\\', 0, 'o', 0,
      '.',  0, 'e', 0, 'x', 0, 'e',  0, 0x22, 0, ' ', 0, '-', 0, '-',  0, 'm', 0,
      'i',  0, 'n', 0, 'i', 0, 'm',  0, 'i',  0, 'z', 0, 'e', 0, 'd',  0, 0,   0};
  EXPECT_EQ(data, expected);
  // Outside the Basic Multilingual Plane, as a surrogate pair.
  EXPECT_EQ(registry::start_value_data(
                Entry{.name = "x", .program = "\xF0\x9F\x98\x80", .arguments = {}}),
            (std::vector<std::uint8_t>{0x22, 0, 0x3D, 0xD8, 0x00, 0xDE, 0x22, 0, ' ', 0, 0, 0}));
}

TEST(RegistryValues, TheApprovalIsTwelveBytesThatApprove) {
  EXPECT_EQ(
      std::vector<std::uint8_t>(registry::approved_value.begin(), registry::approved_value.end()),
      approved_bytes);
  EXPECT_FALSE(registry::approval_withheld(registry::approved_value));
}

TEST(RegistryValues, KeysAreOpenedWithTheirAccessMasks) {
  auto registry = std::make_shared<MemoryRegistry>();
  approval_keys(*registry);
  registry::RegistryStartupList list(registry);
  ASSERT_TRUE(list.register_entry(Root::machine, installed));
  ASSERT_TRUE(list.remove_entry(Root::machine, "Orvanel"));
  ASSERT_TRUE(list.start_value_present(Root::machine, "Orvanel"));
  ASSERT_TRUE(list.approved(Root::machine, "Orvanel"));
  using Opened = std::vector<std::pair<std::u16string, registry::AccessMask>>;
  EXPECT_EQ(registry->opened(machine), (Opened{{run_key, 0x2001F},
                                               {approval_key, 0x20006},
                                               {run_key, 0x20006},
                                               {run_key, 0x20019},
                                               {approval_key, 0x20019}}));
}

}  // namespace
}  // namespace velmo::plugins::autostart
