#pragma once

#include <string>
#include <vector>

namespace velmo::platform {

// The process's own arguments as bytes, the program path first, as the system recorded them at
// exec. Empty when the system will not tell.
std::vector<std::string> process_arguments();

}  // namespace velmo::platform
