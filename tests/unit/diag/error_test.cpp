#include "velmo/diag/error.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(DiagnosticText, NamesTheKindOnceAndThePlace) {
  struct Case {
    ErrorKind kind;
    std::string message;
    std::string expected_start;
  };
  const Case cases[] = {
      {ErrorKind::plugin, "the lock is held", "plugin error: the lock is held (at "},
      {ErrorKind::menu, "menu error: item refused", "menu error: item refused (at "},
      {ErrorKind::tray, "tray icon error: no host", "tray icon error: no host (at "},
      // Only the whole kind followed by ": " counts as already written.
      {ErrorKind::menu, "menu errors pile up", "menu error: menu errors pile up (at "},
      {ErrorKind::runtime, "", "runtime error:  (at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string text = diagnostic_text(Error::make(c.kind, c.message));
    EXPECT_EQ(text.substr(0, c.expected_start.size()), c.expected_start);
    EXPECT_NE(text.find("error_test.cpp:"), std::string::npos);
  }
}

TEST(OsErrorText, EndsWithTheNumber) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace velmo
