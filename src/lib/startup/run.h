#pragma once

#include <string_view>

namespace orvanel {

// Prefix of the report when the application cannot be built.
inline constexpr std::string_view building_failure_text =
    "an error occurred while running the application";

// The program's entry, called once on the main thread; never returns normally.
[[noreturn]] void program_entry();

// Configures the framework, builds the context on the start-up thread, builds the application
// and hands it to the event loop, which ends the process.
[[noreturn]] void run();

}  // namespace orvanel
