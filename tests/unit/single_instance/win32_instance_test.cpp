// The single-instance facility's Windows form under the real window manager: this process is
// the first copy (the platform alone, or the whole facility in an App), and copies of
// win32_second_copy.exe, started as processes of their own, are the second copies.

#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "velmo/core/builder.h"
#include "velmo/platform/headless/headless_backend.h"
#include "velmo/platform/win32/unique_handle.h"
#include "velmo/platform/win32/wide_text.h"
#include "velmo/plugins/single_instance/facility.h"
#include "velmo/plugins/single_instance/protocol/hand_off.h"
#include "velmo/plugins/single_instance/protocol/instance_platform.h"

namespace velmo::plugins::single_instance {
namespace {

using platform::win32::UniqueHandle;
using platform::win32::utf8;
using platform::win32::wide;
using Bytes = std::vector<std::uint8_t>;

std::wstring folder_of_this_program() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path.substr(0, path.find_last_of(L'\\') + 1);
}
const std::wstring second_copy_program = folder_of_this_program() + L"win32_second_copy.exe";

Bytes bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// A name of this run's own, so that no other run of the suite meets it.
std::string unique_identifier() {
  static int serial = 0;
  return "com.example.win32test." + std::to_string(::GetCurrentProcessId()) + "." +
         std::to_string(++serial);
}

// Sets an environment variable of this process, and so of the copies it starts, for a scope.
class Environment {
 public:
  Environment(const wchar_t* name, const std::wstring& value) : name_(name) {
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  ~Environment() { ::SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

// Starts a second copy with `arguments` after its program path, in `folder`.
UniqueHandle start_copy(const std::vector<std::wstring>& arguments, const std::wstring& folder) {
  std::wstring line = L"\"" + second_copy_program + L"\"";
  for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(second_copy_program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    ADD_FAILURE() << "cannot start the second copy: " << ::GetLastError();
    return {};
  }
  ::CloseHandle(started.hThread);
  return UniqueHandle(started.hProcess);
}

// A bound on a copy that hangs, so that the suite fails instead of waiting forever.
constexpr DWORD copy_bound_ms = 120'000;

int exit_code_of(const UniqueHandle& process) {
  if (!process) return -1;
  if (::WaitForSingleObject(process.get(), copy_bound_ms) != WAIT_OBJECT_0) return -2;
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  return static_cast<int>(code);
}

std::vector<std::string> lines_of(const std::wstring& file) {
  std::vector<std::string> lines;
  std::ifstream in{std::filesystem::path(file)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What the first copy's platform was handed, as it came off the window.
class Recorder {
 public:
  Delivery delivery() {
    return [this](std::uint64_t tag, std::span<const std::uint8_t> payload) {
      std::lock_guard lock(mutex_);
      messages_.emplace_back(tag, Bytes(payload.begin(), payload.end()));
      return hand_off_answer;
    };
  }
  std::vector<std::pair<std::uint64_t, Bytes>> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, Bytes>> messages_;
};

class Win32SecondLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(::GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    folder = temp + L"orvanel-\u00FCber " + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // Beside it, in plain letters: the trace's path goes through the system's code page.
    trace = temp + L"orvanel-trace-" + wide(identifier) + L".log";
    ::DeleteFileW(trace.c_str());
  }
  void TearDown() override {
    ::DeleteFileW(trace.c_str());
    ::RemoveDirectoryW(folder.c_str());
  }

  // This process as the first copy, its window handing each message to `delivery`; nothing
  // when it cannot be.
  std::unique_ptr<InstancePlatform> first_copy(Delivery delivery) {
    auto first = make_instance_platform(names, {});
    if (first->another_copy_running()) {
      ADD_FAILURE() << "another copy holds the mutex";
      return nullptr;
    }
    if (auto opened = first->open_receiver(std::move(delivery)); !opened) {
      ADD_FAILURE() << opened.error().message;
      return nullptr;
    }
    return first;
  }

  const std::string identifier = unique_identifier();
  const InstanceNames names = instance_names(identifier);
  Environment identifier_variable{L"VELMO_TEST_IDENTIFIER", wide(identifier)};
  std::wstring folder;
  std::wstring trace;
};

TEST_F(Win32SecondLaunch, SecondCopyHandsOverTheExactPayloadAndExitsZero) {
  Recorder recorder;
  const auto first = first_copy(recorder.delivery());
  ASSERT_TRUE(first);
  const Environment log(L"VELMO_SINGLE_INSTANCE_LOG", trace);

  EXPECT_EQ(exit_code_of(start_copy({L"--minimized", L"two words", L"", L"\u4E2D"}, folder)), 0);

  const auto messages = recorder.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 1543u);
  Bytes expected = bytes_of(utf8(folder));
  for (const std::string& argument :
       {utf8(second_copy_program), std::string("--minimized"), std::string("two words"),
        std::string(), std::string("\xE4\xB8\xAD")}) {
    expected.push_back(0);
    expected.insert(expected.end(), argument.begin(), argument.end());
  }
  EXPECT_EQ(messages[0].second, expected);
  const auto lines = lines_of(trace);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("sent outcome=answered searches=1 ")) << lines[0];
}

TEST_F(Win32SecondLaunch, HiddenWindowIsTheTopLevelWindowOfTheNamesAndStyles) {
  Recorder recorder;
  auto first = first_copy(recorder.delivery());
  ASSERT_TRUE(first);

  const HWND window =
      ::FindWindowW(wide(identifier + "-sic").c_str(), wide(identifier + "-siw").c_str());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::GetParent(window), nullptr);
  EXPECT_EQ(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow()) << "not a message-only window";
  // The system adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) & ~WS_CLIPSIBLINGS,
            static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
  const DWORD extended = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
  const DWORD wanted = WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
  EXPECT_EQ(extended & wanted, wanted);
  EXPECT_EQ(::GetClassLongPtrW(window, GCL_STYLE), 0u);
  // Another process cannot close it: a second copy still finds it afterwards.
  DWORD_PTR result = 0;
  EXPECT_NE(::SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 60'000, &result), 0);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_EQ(exit_code_of(start_copy({L"--minimized"}, folder)), 0);
  EXPECT_EQ(recorder.messages().size(), 1u);

  // Gone with the platform, and the next copy is a first one again.
  first.reset();
  EXPECT_EQ(::FindWindowW(wide(identifier + "-sic").c_str(), wide(identifier + "-siw").c_str()),
            nullptr);
  EXPECT_FALSE(make_instance_platform(names, {})->another_copy_running());
}

TEST_F(Win32SecondLaunch, BurstOfTwentyCopiesAllHandOffAndExitZero) {
  Recorder recorder;
  const auto first = first_copy(recorder.delivery());
  ASSERT_TRUE(first);

  std::vector<UniqueHandle> copies;
  for (int i = 0; i < 20; ++i)
    copies.push_back(start_copy({L"copy-" + std::to_wstring(i)}, folder));
  for (const UniqueHandle& copy : copies) EXPECT_EQ(exit_code_of(copy), 0);

  std::set<std::string> received;
  for (const auto& [tag, payload] : recorder.messages()) {
    EXPECT_EQ(tag, 1543u);
    const auto hand_off = decode_hand_off(tag, payload);
    ASSERT_TRUE(hand_off);
    ASSERT_EQ(hand_off->arguments.size(), 2u);
    received.insert(hand_off->arguments[1]);
  }
  std::set<std::string> sent;
  for (int i = 0; i < 20; ++i) sent.insert("copy-" + std::to_string(i));
  EXPECT_EQ(received, sent);
  EXPECT_EQ(recorder.messages().size(), 20u);
}

TEST_F(Win32SecondLaunch, MutexWithoutWindowGivesUpAfterFortySearchesAndExitsZero) {
  const UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, wide(identifier + "-sim").c_str()));
  ASSERT_TRUE(mutex);
  const Environment log(L"VELMO_SINGLE_INSTANCE_LOG", trace);

  EXPECT_EQ(exit_code_of(start_copy({L"--minimized"}, folder)), 0);

  const auto lines = lines_of(trace);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("sent outcome=not_found searches=40 ")) << lines[0];
}

TEST_F(Win32SecondLaunch, FirstCopyThatDoesNotAnswerIsGivenUpAfterTheLimit) {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  const auto first = first_copy([&](std::uint64_t, std::span<const std::uint8_t>) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return released; });
    return hand_off_answer;
  });
  ASSERT_TRUE(first);
  const Environment log(L"VELMO_SINGLE_INSTANCE_LOG", trace);

  EXPECT_EQ(exit_code_of(start_copy({}, folder)), 0);
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();

  const auto lines = lines_of(trace);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("sent outcome=timed_out searches=1 ")) << lines[0];
}

struct Call {
  std::vector<std::string> arguments;
  std::string directory;
  std::thread::id thread;
};

// Sends one message as a second copy would, and returns the window procedure's answer.
LRESULT send_raw(HWND window, ULONG_PTR tag, const std::string* payload) {
  COPYDATASTRUCT data{};
  data.dwData = tag;
  data.cbData = payload ? static_cast<DWORD>(payload->size()) : 0;
  data.lpData = payload ? const_cast<char*>(payload->data()) : nullptr;
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                             60'000, &answer)) {
    return -1;
  }
  return static_cast<LRESULT>(answer);
}

TEST_F(Win32SecondLaunch, FacilityRunsEachAcceptedHandOffOnTheLoopAndAnswersOne) {
  std::vector<Call> calls;
  auto builder = Builder::create(platform::headless::make_headless_backend());
  ASSERT_TRUE(builder.has_value());
  builder->plugin(single_instance_facility(
      [&](const AppHandle&, std::vector<std::string> arguments, std::string directory) {
        calls.push_back({std::move(arguments), std::move(directory), std::this_thread::get_id()});
      }));
  Context context;
  context.identifier = identifier;
  auto app = std::move(*builder).build(std::move(context));
  ASSERT_TRUE(app.has_value()) << app.error().message;
  const std::wstring window_class = wide(names.window_class);
  const std::wstring title = wide(names.window_title);

  // Sent before the loop runs: each waits for it, and is answered once it has run the callback.
  std::vector<LRESULT> answers;
  int copy_exit = -1;
  std::thread second_copies([&] {
    const HWND window = ::FindWindowW(window_class.c_str(), title.c_str());
    const std::string zero_separated("C:\\Work\0C:\\Apps\\client.exe\0--minimized", 38);
    const std::string bar_joined("D:\\x|a|b\0ignored|c", 18);
    answers.push_back(send_raw(window, 1543, &zero_separated));
    answers.push_back(send_raw(window, 7, &zero_separated));
    answers.push_back(send_raw(window, 1542, &bar_joined));
    answers.push_back(send_raw(window, 1543, nullptr));
    copy_exit = exit_code_of(start_copy({L"--minimized"}, folder));
    // Each hand-off was answered only once the loop had run its callback.
    (*app)->handle().exit(0);
  });
  EXPECT_EQ((*app)->run(), 0);
  second_copies.join();

  EXPECT_EQ(answers, (std::vector<LRESULT>{1, 1, 1, 1}));
  EXPECT_EQ(copy_exit, 0);
  ASSERT_EQ(calls.size(), 4u) << "the unknown tag calls nobody";
  EXPECT_EQ(calls[0].directory, "C:\\Work");
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"C:\\Apps\\client.exe", "--minimized"}));
  EXPECT_EQ(calls[1].directory, "D:\\x");
  EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(calls[2].directory, "");
  EXPECT_TRUE(calls[2].arguments.empty());
  EXPECT_EQ(calls[3].directory, utf8(folder));
  EXPECT_EQ(calls[3].arguments,
            (std::vector<std::string>{utf8(second_copy_program), "--minimized"}));
  for (const Call& call : calls) EXPECT_EQ(call.thread, std::this_thread::get_id());

  // The exit clean-up let the mutex and the window go: the next copy is a first one.
  EXPECT_EQ(::FindWindowW(window_class.c_str(), title.c_str()), nullptr);
  const UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, wide(names.lock).c_str()));
  EXPECT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

}  // namespace
}  // namespace velmo::plugins::single_instance
