#pragma once

#include <sys/types.h>

#include <filesystem>

#include "velmo/diag/error.h"

namespace velmo::plugins::single_instance::linux_impl {

// Where the lock file and the socket live: $XDG_RUNTIME_DIR when it is set to an absolute path,
// otherwise the user's private folder under the temporary folder ($TMPDIR, else /tmp).
Result<std::filesystem::path> runtime_folder();

// The private folder "velmo-<uid>" under `temp_root`: made with mode 0700 when missing; an
// existing one is taken only when it is a real folder (not a link) owned by `uid` that nobody
// else may enter. Anything else is refused, since another user could then plant a socket in it.
Result<std::filesystem::path> private_runtime_folder(const std::filesystem::path& temp_root,
                                                     uid_t uid);

}  // namespace velmo::plugins::single_instance::linux_impl
