// The Windows facts beneath the toolkits, under Wine in CI.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "velmo/platform/diag_system.h"
#include "velmo/platform/path_rules.h"
#include "velmo/platform/process_arguments.h"
#include "velmo/platform/process_facts.h"
#include "velmo/platform/regular_file.h"
#include "velmo/platform/system_folders.h"
#include "velmo/platform/win32/unique_handle.h"
#include "velmo/platform/win32/wide_text.h"
#include "velmo/text/utf8.h"

namespace velmo::platform {
namespace {

namespace fs = std::filesystem;

TEST(Win32Thread, ReservesTheStackItWasAskedFor) {
  struct Seen {
    ULONG_PTR low = 0, high = 0;
  } seen;
  const ThreadRun run = run_system_thread(
      8 * 1024 * 1024,
      [](void* raw) {
        auto* s = static_cast<Seen*>(raw);
        ::GetCurrentThreadStackLimits(&s->low, &s->high);
      },
      &seen);
  ASSERT_EQ(run.start_error, 0);
  ASSERT_EQ(run.join_error, 0);
  EXPECT_GE(seen.high - seen.low, 8u * 1024 * 1024);
}

// The child half of the argument tests: prints each argument's bytes in hex, one a line.
int print_arguments() {
  for (const std::string& argument : process_arguments()) {
    for (unsigned char c : argument) std::printf("%02x", c);
    std::printf("\n");
  }
  return 0;
}

std::vector<std::string> arguments_of_child(const std::wstring& tail) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --print-arguments " + tail;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_raw = nullptr, write_raw = nullptr;
  EXPECT_TRUE(::CreatePipe(&read_raw, &write_raw, &inherit, 0));
  win32::UniqueHandle read_end(read_raw), write_end(write_raw);
  ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end.get();
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process));
  win32::UniqueHandle child(process.hProcess), thread(process.hThread);
  write_end.reset();
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(read_end.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
  }
  ::WaitForSingleObject(child.get(), INFINITE);
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string bytes;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
    arguments.push_back(bytes);
    start = end + 1;
  }
  return arguments;
}

TEST(Win32ProcessArguments, SplitByTheSystemRulesAndKeptAsUtf8) {
  const auto arguments = arguments_of_child(L"--minimized \"two words\" \u00e9\U0001F600");
  ASSERT_EQ(arguments.size(), 5u);
  EXPECT_EQ(arguments[2], "--minimized");
  EXPECT_EQ(arguments[3], "two words");
  EXPECT_EQ(arguments[4], "\xc3\xa9\xf0\x9f\x98\x80");
  for (const auto& argument : arguments) EXPECT_TRUE(text::is_valid_utf8(argument)) << argument;
}

TEST(Win32ProcessArguments, AnUnpairedSurrogateIsNotValidUtf8) {
  // A high surrogate with no low one after it, and a low one alone: the shell refuses both.
  const std::wstring lone_high{L'a', static_cast<wchar_t>(0xD83D), L'b'};
  const std::wstring lone_low{static_cast<wchar_t>(0xDE00)};
  const auto arguments = arguments_of_child(lone_high + L" " + lone_low);
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_FALSE(text::is_valid_utf8(arguments[2]));
  EXPECT_FALSE(text::is_valid_utf8(arguments[3]));
}

TEST(Win32ProcessFacts, ExecutablePathAndRandomBytes) {
  const auto path = executable_path();
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_EQ(path->extension(), fs::path(".exe"));
  EXPECT_TRUE(fs::exists(*path));

  std::vector<std::byte> a(64), b(64);
  ASSERT_EQ(fill_random(a), 0);
  ASSERT_EQ(fill_random(b), 0);
  EXPECT_NE(std::memcmp(a.data(), b.data(), a.size()), 0);
}

TEST(Win32ProcessFacts, EnvironmentReachesTheCRunTimeAndRefusesNul) {
  ASSERT_EQ(set_environment_variable("VELMO_TEST_VALUE", "caf\xc3\xa9"), 0);
  wchar_t value[32] = {};
  ASSERT_GT(::GetEnvironmentVariableW(L"VELMO_TEST_VALUE", value, 32), 0u);
  EXPECT_EQ(std::wstring(value), L"caf\u00e9");
  EXPECT_NE(std::getenv("VELMO_TEST_VALUE"), nullptr);
  EXPECT_EQ(set_environment_variable("VELMO_TEST_VALUE", std::string_view("a\0b", 3)),
            ERROR_INVALID_PARAMETER);
}

TEST(Win32Folders, KnownFoldersAreAbsolute) {
  const SystemFolders folders = system_folders();
  for (const auto& folder : {folders.home, folders.config, folders.local_data, folders.document,
                             folders.download, folders.picture}) {
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->is_absolute()) << folder->string();
  }
  EXPECT_FALSE(folders.runtime);
  EXPECT_TRUE(folders.temp.is_absolute());
  EXPECT_NE(folders.temp.native().back(), L'\\');
}

TEST(Win32RegularFile, ReadsBoundedRegularFilesOnly) {
  const fs::path folder = fs::temp_directory_path() / "velmo-regular-file";
  fs::create_directories(folder);
  const fs::path file = folder / "five.bin";
  std::ofstream(file, std::ios::binary) << "12345";
  const std::string name = win32::utf8(file.native());

  const auto bytes = read_regular_file(name, 5);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "12345");
  EXPECT_EQ(read_regular_file(name, 4).error(), ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(read_regular_file(win32::utf8(folder.native()), 100).error(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(read_regular_file(name + ".missing", 100).error(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read_regular_file("NUL", 100).error(), ERROR_INVALID_PARAMETER);
}

TEST(Win32PathRules, BackslashesDrivesAndShares) {
  struct Case {
    const char* path;
    const char* normal;
    const char* dirname;  // nullptr: refused
    const char* basename;
    bool absolute;
  };
  const Case cases[] = {
      {"C:\\a\\b\\..\\c", "C:\\a\\c", "C:\\a\\b\\..", "c", true},
      {"C:/a//b/./", "C:\\a\\b\\", "C:/a//b", "b", true},
      {"C:\\..\\x", "C:\\x", "C:\\..", "x", true},
      {"C:\\", "C:\\", nullptr, nullptr, true},
      {"C:rel\\x", "C:rel\\x", "C:rel", "x", false},
      {"\\\\server\\share\\dir\\f.txt", "\\\\server\\share\\dir\\f.txt", "\\\\server\\share\\dir",
       "f.txt", true},
      {"\\\\server\\share\\..", "\\\\server\\share\\", "\\\\server\\share\\", nullptr, true},
      {"\\rooted\\x", "\\rooted\\x", "\\rooted", "x", true},
      {"..\\up", "..\\up", "..", "up", false},
      {"a\\..\\..", "..", "a\\..", nullptr, false},
      {"", ".", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(normalize_path(c.path), c.normal);
    EXPECT_EQ(path_is_absolute(c.path), c.absolute);
    const auto dirname = path_dirname(c.path);
    if (c.dirname) {
      EXPECT_EQ(dirname.value_or("<refused>"), c.dirname);
    } else {
      EXPECT_FALSE(dirname) << *dirname;
    }
    const auto basename = path_basename(c.path, std::nullopt);
    if (c.basename) {
      EXPECT_EQ(basename.value_or("<refused>"), c.basename);
    } else {
      EXPECT_FALSE(basename) << *basename;
    }
  }
  const std::vector<std::string> parts{"a", "C:\\b", "..\\c"};
  EXPECT_EQ(resolve_paths(parts, "D:\\cwd"), "C:\\c");
  EXPECT_EQ(resolve_paths(std::vector<std::string>{"x\\"}, "D:\\cwd"), "D:\\cwd\\x");
  EXPECT_EQ(resolve_paths(std::vector<std::string>{}, "D:\\"), "D:\\");
  EXPECT_EQ(join_paths(std::vector<std::string>{"a", "", "b/c", "..\\d"}), "a\\b\\d");
}

}  // namespace
}  // namespace velmo::platform

// Runs the tests, or, started by them with --print-arguments, prints its own arguments.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--print-arguments") == 0) {
    return velmo::platform::print_arguments();
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
