#pragma once

#include <filesystem>
#include <optional>

namespace velmo::plugins::autostart::testing_support {

// Makes a folder refuse every write, also to root, for its lifetime: a read-only bind mount of
// it in a mount namespace of this process's own (inside a user namespace when the process lacks
// the right to mount), which nothing outside the process sees. The namespace stays with the
// process; each test case runs in a process of its own.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(std::filesystem::path folder);
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  ~ReadOnlyMount();
  // False when the system allows neither namespace.
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// A folder under /sys, which refuses new files and folders to everyone.
inline const std::filesystem::path sys_folder = "/sys/kernel";

}  // namespace velmo::plugins::autostart::testing_support
