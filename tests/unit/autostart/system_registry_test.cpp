// The start-up lists over the real registry calls, in scratch keys of the current user that
// stand for the two roots; the machine-wide one refuses writes through its key's security, as
// HKEY_LOCAL_MACHINE's Run key does for a process that is not elevated.

#include "velmo/plugins/autostart/win32/system_registry.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "velmo/plugins/autostart/platform_startup_list.h"
#include "velmo/plugins/autostart/registry/registry_startup_list.h"
#include "velmo/plugins/autostart/registry/registry_values.h"
#include "velmo/plugins/autostart/rules/page_commands.h"

namespace velmo::plugins::autostart {
namespace {

using json = nlohmann::json;

const std::wstring run_key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring approval_key =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

const std::vector<std::uint8_t> approved_bytes = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> withheld_bytes = {3, 0, 0, 0, 0x10, 0x20, 0, 0, 0, 0, 0, 0};

std::vector<std::uint8_t> utf16le_with_nul(std::wstring_view text) {
  std::vector<std::uint8_t> out;
  for (wchar_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
  }
  out.insert(out.end(), {0, 0});
  return out;
}

// A key closed when it goes.
struct OpenKey {
  HKEY key = nullptr;
  OpenKey() = default;
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (key) ::RegCloseKey(key);
  }
};

struct ReadBack {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
  bool operator==(const ReadBack&) const = default;
};

void PrintTo(const ReadBack& value, std::ostream* out) {
  *out << "type " << value.type << ", " << value.data.size() << " bytes:";
  for (std::uint8_t byte : value.data) *out << ' ' << static_cast<int>(byte);
}

// RegQueryValueExW on its own, not through the code under test.
std::optional<ReadBack> read_back(HKEY root, const std::wstring& path, const std::wstring& name) {
  OpenKey key;
  if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key.key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  ReadBack value;
  DWORD size = 0;
  if (::RegQueryValueExW(key.key, name.c_str(), nullptr, &value.type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.data.resize(size);
  if (::RegQueryValueExW(key.key, name.c_str(), nullptr, &value.type, value.data.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.data.resize(size);
  return value;
}

void make_key(HKEY root, const std::wstring& path) {
  OpenKey key;
  ASSERT_EQ(::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key.key, nullptr),
            ERROR_SUCCESS);
}

void put(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type,
         std::vector<std::uint8_t> data) {
  OpenKey key;
  ASSERT_EQ(::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key.key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetValueExW(key.key, name.c_str(), 0, type, data.data(),
                             static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

// Gives `path` a security that lets everyone read it and nothing more, the way the machine-wide
// Run key meets a process that is not elevated.
void make_read_only(HKEY root, const std::wstring& path, const wchar_t* descriptor) {
  make_key(root, path);
  PSECURITY_DESCRIPTOR security = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                     &security, nullptr));
  OpenKey key;
  ASSERT_EQ(::RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC, &key.key), ERROR_SUCCESS);
  const LSTATUS status = ::RegSetKeySecurity(key.key, DACL_SECURITY_INFORMATION, security);
  ::LocalFree(security);
  ASSERT_EQ(status, ERROR_SUCCESS);
}
const wchar_t* const read_only = L"D:P(A;;KR;;;WD)";
const wchar_t* const open_to_all = L"D:P(A;;KA;;;WD)";

Entry entry_named(std::string name) {
  return Entry{.name = std::move(name),
               .program = "C:\\Program Files\\Orvanel 1\\orvanel.exe",
               .arguments = {"--minimized"}};
}
const std::wstring expected_line = L"\"C:\\Program Files\\Orvanel 1\\orvanel.exe\" --minimized";

std::string system_text(DWORD number) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, number, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  for (DWORD i = 0; i < length; ++i) text.push_back(static_cast<char>(buffer[i]));
  ::LocalFree(buffer);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// What a page call answers: the value, or the rejection text.
struct Answer {
  json value;
  std::optional<std::string> error;
  bool operator==(const Answer&) const = default;
};
void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.error ? "rejected: " + *answer.error : "ok: " + answer.value.dump());
}
Answer ok(json value = nullptr) {
  return {std::move(value), std::nullopt};
}

Answer call(StartupList& list, const Entry& entry, const std::string& command) {
  auto answer = run_command(list, entry, command);
  if (!answer) return {nullptr, "not a command"};
  if (!*answer) return {nullptr, answer->error().message};
  return ok(**answer);
}

// Two scratch keys of the current user's, one for each root, removed again afterwards.
class SystemRegistryLists : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = L"Software\\OrvanelTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(++serial_);
    for (auto [name, key] : {std::pair{L"machine", &machine}, std::pair{L"user", &user}}) {
      ASSERT_EQ(
          ::RegCreateKeyExW(HKEY_CURRENT_USER, (scratch_ + L"\\" + name).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key->key, nullptr),
          ERROR_SUCCESS);
    }
    list = std::make_unique<registry::RegistryStartupList>(std::make_shared<win32::SystemRegistry>(
        win32::RegistryRoots{.local_machine = machine.key, .current_user = user.key}));
  }
  void TearDown() override {
    // The owner may always rewrite a key's security: open the refusing keys up again first.
    OpenKey run;
    if (::RegOpenKeyExW(machine.key, run_key.c_str(), 0, WRITE_DAC, &run.key) == ERROR_SUCCESS) {
      PSECURITY_DESCRIPTOR security = nullptr;
      if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(open_to_all, SDDL_REVISION_1,
                                                                 &security, nullptr)) {
        ::RegSetKeySecurity(run.key, DACL_SECURITY_INFORMATION, security);
        ::LocalFree(security);
      }
    }
    list.reset();
    for (OpenKey* key : {&machine, &user}) {
      if (key->key) ::RegCloseKey(key->key);
      key->key = nullptr;
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
  }

  OpenKey machine;
  OpenKey user;
  std::unique_ptr<StartupList> list;

 private:
  std::wstring scratch_;
  static inline int serial_ = 0;
};

TEST_F(SystemRegistryLists, RefusedMachineWideRunKeyFallsBackToThePerUserRoot) {
  make_read_only(machine.key, run_key, read_only);
  make_key(machine.key, approval_key);
  make_key(user.key, approval_key);
  {
    // The refusal is the system's own, not the adapter's.
    OpenKey probe;
    ASSERT_EQ(::RegOpenKeyExW(machine.key, run_key.c_str(), 0, KEY_SET_VALUE, &probe.key),
              ERROR_ACCESS_DENIED);
  }
  const Entry entry = entry_named("Orvanel");

  EXPECT_EQ(call(*list, entry, "enable"), ok());
  EXPECT_EQ(read_back(user.key, run_key, L"Orvanel"),
            (ReadBack{REG_SZ, utf16le_with_nul(expected_line)}));
  EXPECT_EQ(read_back(user.key, approval_key, L"Orvanel"), (ReadBack{REG_BINARY, approved_bytes}));
  EXPECT_FALSE(read_back(machine.key, run_key, L"Orvanel")) << "the machine-wide list is untouched";
  EXPECT_FALSE(read_back(machine.key, approval_key, L"Orvanel"));
  EXPECT_EQ(call(*list, entry, "is_enabled"), ok(true));

  EXPECT_EQ(call(*list, entry, "disable"), ok());
  EXPECT_FALSE(read_back(user.key, run_key, L"Orvanel"));
  EXPECT_EQ(read_back(user.key, approval_key, L"Orvanel"), (ReadBack{REG_BINARY, approved_bytes}))
      << "disable leaves the approval";
  EXPECT_EQ(call(*list, entry, "is_enabled"), ok(false));
  EXPECT_EQ(call(*list, entry, "disable"), ok()) << "nothing left to remove";
}

TEST_F(SystemRegistryLists, WritableMachineWideRootTakesTheEntryAlone) {
  make_key(machine.key, approval_key);
  make_key(user.key, approval_key);
  const Entry entry = entry_named("Orvanel");

  EXPECT_EQ(call(*list, entry, "enable"), ok());
  EXPECT_EQ(read_back(machine.key, run_key, L"Orvanel"),
            (ReadBack{REG_SZ, utf16le_with_nul(expected_line)}));
  EXPECT_EQ(read_back(machine.key, approval_key, L"Orvanel"),
            (ReadBack{REG_BINARY, approved_bytes}));
  EXPECT_FALSE(read_back(user.key, run_key, L"Orvanel"));
  EXPECT_FALSE(read_back(user.key, approval_key, L"Orvanel"));
  EXPECT_EQ(call(*list, entry, "is_enabled"), ok(true));
  EXPECT_EQ(call(*list, entry, "disable"), ok());
  EXPECT_EQ(call(*list, entry, "is_enabled"), ok(false));
}

TEST_F(SystemRegistryLists, WithoutApprovalKeysOnlyTheStartValueIsWrittenAndNoKeyIsMade) {
  const Entry entry = entry_named("Orvanel");
  EXPECT_EQ(call(*list, entry, "enable"), ok());
  EXPECT_TRUE(read_back(machine.key, run_key, L"Orvanel"));
  OpenKey approval;
  EXPECT_EQ(::RegOpenKeyExW(machine.key, approval_key.c_str(), 0, KEY_READ, &approval.key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(call(*list, entry, "is_enabled"), ok(true));
}

TEST_F(SystemRegistryLists, WhatStandsInTheRegistryDecidesIsEnabled) {
  const Entry entry = entry_named("Orvanel");
  struct Case {
    const char* name;
    std::function<void(HKEY machine, HKEY user)> arrange;
    Answer answer;
  };
  const std::vector<std::uint8_t> line = utf16le_with_nul(expected_line);
  const Case cases[] = {
      {"nothing anywhere", [](HKEY, HKEY) {}, ok(false)},
      {"per-user start value, no approvals",
       [&](HKEY, HKEY u) { put(u, run_key, L"Orvanel", REG_SZ, line); }, ok(true)},
      {"expandable string counts",
       [&](HKEY m, HKEY) { put(m, run_key, L"Orvanel", REG_EXPAND_SZ, line); }, ok(true)},
      {"per-user approval withheld",
       [&](HKEY m, HKEY u) {
         put(m, run_key, L"Orvanel", REG_SZ, line);
         put(u, approval_key, L"Orvanel", REG_BINARY, withheld_bytes);
       },
       ok(false)},
      {"short approval counts as approved",
       [&](HKEY m, HKEY) {
         put(m, run_key, L"Orvanel", REG_SZ, line);
         put(m, approval_key, L"Orvanel", REG_BINARY, {3, 0, 0, 7});
       },
       ok(true)},
      {"a number under the entry's name",
       [](HKEY m, HKEY) {
         put(m, run_key, L"Orvanel", REG_DWORD, {1, 0, 0, 0});
       },
       {nullptr, system_text(0x8007000D) + " (os error -2147024883)"}},
      {"a lone surrogate",
       [](HKEY, HKEY u) {
         put(u, run_key, L"Orvanel", REG_SZ, {0x41, 0, 0x00, 0xD8, 0, 0});
       },
       {nullptr, system_text(0x80070459) + " (os error -2147023783)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(machine.key, user.key);
    EXPECT_EQ(call(*list, entry, "is_enabled"), c.answer);
  }
}

TEST_F(SystemRegistryLists, ErrorTextsComeFromTheSystemTable) {
  // Windows knows the HRESULT form of its errors; the text is its message and the number.
  const std::string text = system_text(0x80070005);
  EXPECT_FALSE(text.empty());
  win32::SystemRegistry registry;
  EXPECT_EQ(registry::registry_error(registry, 5).text, text + " (os error -2147024891)");
  EXPECT_TRUE(registry::registry_error(registry, 5).access_denied);
}

// The system's own roots, in this Wine prefix: the process runs as its administrator, so the
// machine-wide list takes the entry. A name of its own keeps the prefix's lists otherwise as they
// are.
TEST(SystemStartupLists, EnableIsEnabledDisableOnTheRealRoots) {
  const std::string name = "OrvanelTest" + std::to_string(::GetCurrentProcessId());
  const std::wstring wide_name(name.begin(), name.end());
  const Entry entry = entry_named(name);
  auto list = make_platform_startup_list("com.example.app");

  EXPECT_EQ(call(*list, entry, "enable"), ok());
  EXPECT_EQ(read_back(HKEY_LOCAL_MACHINE, run_key, wide_name),
            (ReadBack{REG_SZ, utf16le_with_nul(expected_line)}));
  EXPECT_FALSE(read_back(HKEY_CURRENT_USER, run_key, wide_name));
  EXPECT_EQ(call(*list, entry, "is_enabled"), ok(true));
  EXPECT_EQ(call(*list, entry, "disable"), ok());
  EXPECT_FALSE(read_back(HKEY_LOCAL_MACHINE, run_key, wide_name));
  EXPECT_EQ(call(*list, entry, "is_enabled"), ok(false));
}

}  // namespace
}  // namespace velmo::plugins::autostart
