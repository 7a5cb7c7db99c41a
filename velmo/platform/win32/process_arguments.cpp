#include "velmo/platform/process_arguments.h"

#include "velmo/platform/win32/command_line.h"
#include "velmo/platform/win32/wide_text.h"

namespace velmo::platform {

std::vector<std::string> process_arguments() {
  std::vector<std::string> arguments;
  // An argument that is not valid UTF-16 stays visibly invalid: the shell refuses it.
  for (const std::wstring& word : win32::command_line_words()) {
    arguments.push_back(win32::utf8_keeping_unpaired(word));
  }
  return arguments;
}

}  // namespace velmo::platform
