#pragma once

// The running process as the system beneath any toolkit sees it; each system's folder
// implements these. The process's arguments are in process_arguments.h.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace velmo::platform {

// The executable file of this process, as the system names it when asked.
std::expected<std::filesystem::path, std::error_code> executable_path();

// Fills `out` from the system's random source; zero or the system's error number.
int fill_random(std::span<std::byte> out) noexcept;

// Sets a variable of this process's environment; zero or the system's error number, also for a
// name or value that holds a NUL, which no system's environment can keep.
int set_environment_variable(std::string_view name, std::string_view value) noexcept;

}  // namespace velmo::platform
