#include "velmo/platform/process_arguments.h"

#include <fstream>
#include <iterator>

namespace velmo::platform {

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

}  // namespace velmo::platform
