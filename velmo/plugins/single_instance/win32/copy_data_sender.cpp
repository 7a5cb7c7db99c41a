#include "velmo/plugins/single_instance/win32/copy_data_sender.h"

#include <windows.h>

#include <vector>

#include "velmo/platform/win32/unique_handle.h"

namespace velmo::plugins::single_instance::win32 {
namespace {

using platform::win32::UniqueHandle;

class CopyDataLink final : public ReceiverLink {
 public:
  explicit CopyDataLink(HWND window) : window_(window) {}

  SendOutcome send(std::uint64_t tag, std::span<const std::uint8_t> payload,
                   std::chrono::milliseconds limit) override {
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(tag);
    data.cbData = static_cast<DWORD>(payload.size());
    data.lpData = const_cast<std::uint8_t*>(payload.data());
    const LRESULT sent =
        ::SendMessageTimeoutW(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                              static_cast<UINT>(limit.count()), nullptr);
    if (sent != 0) return SendOutcome::answered;
    return ::GetLastError() == ERROR_TIMEOUT ? SendOutcome::timed_out : SendOutcome::failed;
  }

 private:
  HWND window_;
};

// The user a process's token names, as the bytes of its SID; nothing when the system will not say.
std::vector<std::uint8_t> token_user(HANDLE process) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  const UniqueHandle token(raw);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    return {};
  }
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
  if (!::IsValidSid(sid)) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(sid);
  return {bytes, bytes + ::GetLengthSid(sid)};
}

// False only when the system shows the window's process to be of another session or user.
bool runs_as_this_user(DWORD process_id) {
  DWORD theirs = 0;
  DWORD ours = 0;
  if (::ProcessIdToSessionId(process_id, &theirs) &&
      ::ProcessIdToSessionId(::GetCurrentProcessId(), &ours) && theirs != ours) {
    return false;
  }
  const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return true;
  const std::vector<std::uint8_t> them = token_user(process.get());
  const std::vector<std::uint8_t> us = token_user(::GetCurrentProcess());
  return them.empty() || us.empty() || them == us;
}

}  // namespace

std::unique_ptr<ReceiverLink> CopyDataSender::find_receiver() {
  HWND found = nullptr;
  while ((found = ::FindWindowExW(nullptr, found, window_class_.c_str(), title_.c_str()))) {
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(found, &process_id);
    if (process_id != 0 && !runs_as_this_user(process_id)) continue;
    if (process_id != 0) (void)::AllowSetForegroundWindow(process_id);
    return std::make_unique<CopyDataLink>(found);
  }
  return nullptr;
}

void CopyDataSender::wait(std::chrono::milliseconds interval) {
  ::Sleep(static_cast<DWORD>(interval.count()));
}

}  // namespace velmo::plugins::single_instance::win32
