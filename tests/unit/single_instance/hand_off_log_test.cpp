#include "velmo/plugins/single_instance/hand_off_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "environment_variable.h"
#include "temp_folder.h"

namespace velmo::plugins::single_instance {
namespace {

using testing_support::EnvironmentVariable;
using testing_support::TempFolder;

constexpr const char* variable = "VELMO_SINGLE_INSTANCE_LOG";

// Sets the variable for one test and puts the old state back.
class LogVariable : public EnvironmentVariable {
 public:
  explicit LogVariable(const char* value) : EnvironmentVariable(variable, value) {}
};

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HandOffLog, OffUnlessTheVariableNamesAFile) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    LogVariable set(value);
    EXPECT_FALSE(HandOffLog::from_environment().has_value()) << (value ? "empty" : "unset");
  }
}

TEST(HandOffLog, AppendsWholeLinesFromConcurrentWriters) {
  TempFolder folder;
  const auto file = folder.path() / "trace.log";
  { std::ofstream(file) << "earlier\n"; }
  LogVariable set(file.c_str());
  auto log = HandOffLog::from_environment();
  ASSERT_TRUE(log.has_value());

  const std::string line(300, 'x');
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&] {
      for (int n = 0; n < 50; ++n) log->write(line);
    });
  }
  for (auto& writer : writers) writer.join();

  std::string expected = "earlier\n";
  for (int i = 0; i < 8 * 50; ++i) expected += line + "\n";
  EXPECT_EQ(read_all(file), expected);
}

TEST(HandOffLog, UnwritableFileIsSkipped) {
  TempFolder folder;
  const auto file = folder.path() / "missing-folder" / "trace.log";
  LogVariable set(file.c_str());
  auto log = HandOffLog::from_environment();
  ASSERT_TRUE(log.has_value());
  log->write("sent outcome=answered searches=1 ms=0");
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace velmo::plugins::single_instance
