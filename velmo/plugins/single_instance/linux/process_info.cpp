#include "velmo/plugins/single_instance/linux/process_info.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

std::vector<std::string> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  // Each argument ends with a zero byte, the last one included.
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    if (end == std::string::npos) {
      arguments.push_back(all.substr(start));
      break;
    }
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace velmo::plugins::single_instance::linux_impl
