#include "velmo/plugins/single_instance/linux/process_info.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace velmo::plugins::single_instance::linux_impl {
namespace {

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};
using MallocText = std::unique_ptr<char, FreeDeleter>;

}  // namespace

std::string current_directory() {
  // With a null buffer the system allocates one of the size it needs.
  MallocText text(::getcwd(nullptr, 0));
  // A directory that was removed reads as "(unreachable)/..."; that is no directory either.
  if (!text || text.get()[0] != '/') return {};
  return text.get();
}

}  // namespace velmo::plugins::single_instance::linux_impl
