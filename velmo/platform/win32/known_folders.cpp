#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "velmo/platform/system_folders.h"

namespace velmo::platform {
namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  // Freed even when the call fails.
  const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::filesystem::path> folder;
  if (SUCCEEDED(result) && path != nullptr) folder = std::filesystem::path(path);
  ::CoTaskMemFree(path);
  return folder;
}

std::filesystem::path temp_folder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) return std::filesystem::path(L"C:\\Windows\\Temp");
  std::wstring text(buffer, length);
  // The system ends it with a separator; the other systems' folders have none.
  if (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
  return std::filesystem::path(text);
}

}  // namespace

SystemFolders system_folders() {
  SystemFolders folders;
  folders.home = known_folder(FOLDERID_Profile);
  folders.config = known_folder(FOLDERID_RoamingAppData);
  folders.data = folders.config;
  folders.local_data = known_folder(FOLDERID_LocalAppData);
  folders.cache = folders.local_data;
  folders.font = known_folder(FOLDERID_Fonts);
  folders.temp = temp_folder();
  folders.audio = known_folder(FOLDERID_Music);
  folders.desktop = known_folder(FOLDERID_Desktop);
  folders.document = known_folder(FOLDERID_Documents);
  folders.download = known_folder(FOLDERID_Downloads);
  folders.picture = known_folder(FOLDERID_Pictures);
  folders.publics = known_folder(FOLDERID_Public);
  folders.template_files = known_folder(FOLDERID_Templates);
  folders.video = known_folder(FOLDERID_Videos);
  return folders;
}

}  // namespace velmo::platform
