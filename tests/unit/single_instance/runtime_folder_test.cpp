#include "velmo/plugins/single_instance/linux/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "temp_folder.h"

namespace velmo::plugins::single_instance::linux_impl {
namespace {

using testing_support::TempFolder;
namespace fs = std::filesystem;

enum class Before {
  nothing,
  private_folder,
  open_folder,
  link_to_private_folder,
  plain_file,
  folder_of_other_uid
};

struct FolderCase {
  const char* name;
  Before before;
  bool accepted;
};

TEST(SingleInstanceRuntimeFolder, FallbackFolderChecks) {
  const FolderCase cases[] = {
      {"missing: made private", Before::nothing, true},
      {"own private folder", Before::private_folder, true},
      {"folder others may enter", Before::open_folder, false},
      {"symbolic link to a private folder", Before::link_to_private_folder, false},
      {"plain file in its place", Before::plain_file, false},
      {"folder that belongs to another user", Before::folder_of_other_uid, false},
  };
  for (const FolderCase& c : cases) {
    TempFolder root;
    uid_t uid = ::geteuid();
    const fs::path target = root.path() / ("velmo-" + std::to_string(uid));
    switch (c.before) {
      case Before::nothing: break;
      case Before::private_folder: ASSERT_EQ(::mkdir(target.c_str(), 0700), 0); break;
      case Before::open_folder:
        ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
        break;
      case Before::link_to_private_folder: {
        const fs::path real = root.path() / "elsewhere";
        ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
        fs::create_directory_symlink(real, target);
        break;
      }
      case Before::plain_file: std::ofstream(target).put('x'); break;
      case Before::folder_of_other_uid: {
        // Asked for on behalf of a user who does not own the folder that is there.
        uid += 1000;
        ASSERT_EQ(::mkdir((root.path() / ("velmo-" + std::to_string(uid))).c_str(), 0700), 0);
        break;
      }
    }
    const auto folder = private_runtime_folder(root.path(), uid);
    EXPECT_EQ(folder.has_value(), c.accepted) << c.name;
    if (!folder) continue;
    struct stat info {};
    ASSERT_EQ(::lstat(folder->c_str(), &info), 0) << c.name;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
  }
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SingleInstanceRuntimeFolder, XdgRuntimeDirFirstThenPrivateTempFolder) {
  TempFolder xdg;
  TempFolder tmp;
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", xdg.path().string());
    EXPECT_EQ(runtime_folder(), xdg.path());
  }
  const fs::path fallback = tmp.path() / ("velmo-" + std::to_string(::getuid()));
  for (std::optional<std::string> unusable :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/dir")}) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", unusable);
    EXPECT_EQ(runtime_folder(), fallback) << unusable.value_or("(unset)");
  }
}

}  // namespace
}  // namespace velmo::plugins::single_instance::linux_impl
