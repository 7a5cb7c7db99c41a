#pragma once

#include <string>

namespace velmo::plugins::single_instance::linux_impl {

// The current directory as the system gives it; empty when it cannot be read (removed, too
// deep, not accessible).
std::string current_directory();

}  // namespace velmo::plugins::single_instance::linux_impl
