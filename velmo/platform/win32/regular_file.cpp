#include "velmo/platform/regular_file.h"

#include <windows.h>

#include <algorithm>

#include "velmo/platform/win32/unique_handle.h"
#include "velmo/platform/win32/wide_text.h"

namespace velmo::platform {

std::expected<std::vector<std::uint8_t>, int> read_regular_file(const std::string& path,
                                                                std::size_t max_bytes) {
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const auto failed = [] { return std::unexpected(static_cast<int>(::GetLastError())); };
  // Opened without access first, the link itself rather than its target: looking at it has no
  // effect on a device or a pipe.
  const std::wstring name = win32::wide(path);
  const win32::UniqueHandle named(
      ::CreateFileW(name.c_str(), 0, share, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!named) return failed();
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(named.get()) != FILE_TYPE_DISK) return std::unexpected(ERROR_INVALID_PARAMETER);
  if (!::GetFileInformationByHandle(named.get(), &info)) return failed();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return std::unexpected(ERROR_CANT_RESOLVE_FILENAME);
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return std::unexpected(ERROR_INVALID_PARAMETER);
  }
  const ULONGLONG size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) return std::unexpected(ERROR_FILE_TOO_LARGE);

  // The same file for reading, whatever the name points at by now.
  const win32::UniqueHandle file(
      ::ReOpenFile(named.get(), GENERIC_READ, share, FILE_FLAG_OPEN_REPARSE_POINT));
  if (!file) return failed();

  // The size can change while it is read: the bound is on the bytes.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_bytes) return std::unexpected(ERROR_FILE_TOO_LARGE);
      bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    if (!::ReadFile(file.get(), bytes.data() + filled, want, &got, nullptr)) return failed();
    if (got == 0) break;
    filled += got;
  }
  if (filled > max_bytes) return std::unexpected(ERROR_FILE_TOO_LARGE);
  bytes.resize(filled);
  return bytes;
}

}  // namespace velmo::platform
