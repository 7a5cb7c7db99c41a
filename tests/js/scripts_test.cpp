#include "velmo/js/scripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string read_source(const std::string& name) {
  std::ifstream in(std::string(VELMO_SOURCE_DIR) + "/velmo/js/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PageScripts, CompiledInTextsAreTheFilesByteForByte) {
  const struct {
    const char* file;
    std::string_view (*embedded)() noexcept;
  } cases[] = {
      {"bridge.js", velmo::js::bridge_template},
      {"page_api.js", velmo::js::page_api_bundle},
      {"autostart.js", velmo::js::autostart_api},
      {"notification.js", velmo::js::notification_api},
      {"web_notification.js", velmo::js::web_notification},
  };
  for (const auto& c : cases) {
    const std::string source = read_source(c.file);
    ASSERT_FALSE(source.empty()) << c.file;
    // Compared whole but reported short: a difference would otherwise print both scripts.
    EXPECT_TRUE(c.embedded() == source) << c.file << ": compiled in " << c.embedded().size()
                                        << " bytes, file has " << source.size();
  }
}

TEST(PageScripts, NotificationScriptHoldsItsSlotOnce) {
  const std::string_view text = velmo::js::web_notification();
  const auto first = text.find(velmo::js::web_notification_slot);
  ASSERT_NE(first, std::string_view::npos);
  EXPECT_EQ(text.find(velmo::js::web_notification_slot, first + 1), std::string_view::npos);
}

}  // namespace
