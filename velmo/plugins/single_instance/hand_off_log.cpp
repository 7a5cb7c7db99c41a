#include "velmo/plugins/single_instance/hand_off_log.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velmo::plugins::single_instance {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<HandOffLog> HandOffLog::from_environment() {
  const char* path = std::getenv("VELMO_SINGLE_INSTANCE_LOG");
  if (!path || path[0] == '\0') return std::nullopt;
  return HandOffLog(path);
}

void HandOffLog::write(std::string_view line) const {
  // Append mode, and the whole line in the stream's buffer until the close: one write at the end.
  File file(std::fopen(path_.c_str(), "a"));
  if (!file) return;
  std::string text(line);
  text += '\n';
  std::setvbuf(file.get(), nullptr, _IOFBF, text.size() + 1);
  std::fwrite(text.data(), 1, text.size(), file.get());
}

}  // namespace velmo::plugins::single_instance
