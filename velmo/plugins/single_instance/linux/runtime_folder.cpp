#include "velmo/plugins/single_instance/linux/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "velmo/platform/posix/unique_fd.h"

namespace velmo::plugins::single_instance::linux_impl {

using platform::posix::UniqueFd;

Result<std::filesystem::path> private_runtime_folder(const std::filesystem::path& temp_root,
                                                     uid_t uid) {
  const std::filesystem::path folder = temp_root / ("velmo-" + std::to_string(uid));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(ErrorKind::system, "cannot create the runtime folder " + folder.string() + ": " +
                                       os_error_text(errno));
  }
  // Checked through a descriptor opened without following links, so the folder checked is the
  // folder found; a link in its place fails the open.
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    return fail(ErrorKind::system,
                "cannot open the runtime folder " + folder.string() + ": " + os_error_text(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    return fail(ErrorKind::system, "cannot inspect the runtime folder " + folder.string() + ": " +
                                       os_error_text(errno));
  }
  if (!S_ISDIR(info.st_mode)) {
    return fail(ErrorKind::invalid, "the runtime folder " + folder.string() + " is not a folder");
  }
  if (info.st_uid != uid) {
    return fail(ErrorKind::invalid,
                "the runtime folder " + folder.string() + " belongs to another user");
  }
  if ((info.st_mode & 077) != 0) {
    return fail(ErrorKind::invalid,
                "the runtime folder " + folder.string() + " is open to other users");
  }
  return folder;
}

Result<std::filesystem::path> runtime_folder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
    return std::filesystem::path(xdg);
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path root = tmp && tmp[0] == '/' ? tmp : "/tmp";
  return private_runtime_folder(root, ::getuid());
}

}  // namespace velmo::plugins::single_instance::linux_impl
