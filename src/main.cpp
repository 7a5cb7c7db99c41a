#include <exception>
#include <source_location>
#include <string>

#include "src/lib/startup/run.h"
#include "velmo/diag/fatal.h"
#include "velmo/diag/startup_marks.h"

int main() {
  velmo::startup_mark("main");
  velmo::set_current_thread_name("main");
  try {
    orvanel::program_entry();
  } catch (const velmo::FatalUnwind& unwind) {
    return unwind.exit_code;
  } catch (const std::exception& error) {
    // Anything else that unwinds this far is a fatal failure too, reported the same way.
    velmo::write_fatal_report(std::string("uncaught exception: ") + error.what(),
                              std::source_location::current());
    return 101;
  } catch (...) {
    velmo::write_fatal_report("uncaught exception of unknown type",
                              std::source_location::current());
    return 101;
  }
}
