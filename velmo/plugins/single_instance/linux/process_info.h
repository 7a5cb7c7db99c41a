#pragma once

#include <string>
#include <vector>

namespace velmo::plugins::single_instance::linux_impl {

// The current directory as the system gives it; empty when it cannot be read (removed, too
// deep, not accessible).
std::string current_directory();

// The process's own arguments, the program path first, as the system recorded them at exec.
std::vector<std::string> process_arguments();

}  // namespace velmo::plugins::single_instance::linux_impl
