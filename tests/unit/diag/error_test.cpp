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

#ifdef _WIN32
// The message table's wording differs between Windows versions and Wine: what is ours is the
// trimmed message, the number and the text for a number the table lacks.
TEST(OsErrorText, EndsWithTheNumber) {
  const std::string text = os_error_text(2);  // ERROR_FILE_NOT_FOUND
  const std::string suffix = " (os error 2)";
  ASSERT_GT(text.size(), suffix.size()) << text;
  EXPECT_TRUE(text.ends_with(suffix)) << text;
  const char before = text[text.size() - suffix.size() - 1];
  EXPECT_TRUE(before != ' ' && before != '\n' && before != '\r') << text;
  EXPECT_FALSE(text.starts_with("OS Error")) << text;
}

TEST(OsErrorText, ANumberWithoutMessageSaysWhy) {
  // 317 is ERROR_MR_MID_NOT_FOUND: the table has no message for the number.
  EXPECT_EQ(os_error_text(0x3FFF0000),
            "OS Error 1073676288 (FormatMessageW() returned error 317) (os error 1073676288)");
}
#else
TEST(OsErrorText, EndsWithTheNumber) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
}
#endif

}  // namespace
}  // namespace velmo
