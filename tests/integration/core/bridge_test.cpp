#include <gtest/gtest.h>

#include <array>
#include <set>

#include "tests/integration/core/app_fixture.h"
#include "velmo/core/bridge_key.h"
#include "velmo/core/bridge_script.h"
#include "velmo/core/z85.h"

namespace velmo {
namespace {

std::vector<std::byte> bytes(std::initializer_list<unsigned> values) {
  std::vector<std::byte> out;
  for (unsigned v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

TEST(Z85, EncodesTheReferenceVector) {
  const auto encoded = z85_encode(bytes({0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}));
  ASSERT_TRUE(encoded);
  EXPECT_EQ(*encoded, "HelloWorld");
}

TEST(Z85, EncodesGroupExtremes) {
  struct Case {
    std::vector<std::byte> input;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {bytes({0, 0, 0, 0}), "00000"},
      // 0xFFFFFFFF = 84*85^4 + ... : the largest group uses the top of the alphabet.
      {bytes({0xFF, 0xFF, 0xFF, 0xFF}), "%nSc0"},
  };
  for (const auto& c : cases) {
    auto encoded = z85_encode(c.input);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, c.expected);
  }
}

TEST(Z85, RefusesLengthsThatAreNotWholeGroups) {
  for (std::size_t size : {1u, 2u, 3u, 5u, 15u}) {
    std::vector<std::byte> input(size);
    EXPECT_FALSE(z85_encode(input)) << size;
  }
}

TEST(BridgeKey, IsTwentyAlphabetCharactersAndFreshEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    auto backend = platform::headless::make_headless_backend();
    auto key = draw_bridge_key(*backend);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), bridge_key_length);
    EXPECT_EQ(key->find_first_not_of(z85_alphabet), std::string::npos) << *key;
    seen.insert(*key);
  }
  EXPECT_EQ(seen.size(), 8u);
}

constexpr std::array<const char*, 7> kSlots{
    "__VELMO_ENCODE_FN__",    "__VELMO_TRANSPORT__",
    "__VELMO_OS_NAME__",      "__VELMO_CHANNEL_FETCH_COMMAND__",
    "__VELMO_BRIDGE_KEY__",   "__VELMO_WINDOW_LABEL__",
    "__VELMO_WEBVIEW_LABEL__"};

TEST(BridgeKey, BuilderHoldsTheKeyAndWritesItIntoTheScript) {
  auto made = testing::make_builder();
  const std::string& key = made.builder.bridge_key();
  EXPECT_EQ(key.size(), bridge_key_length);
  auto script = made.builder.bridge_script().for_webview("main", "main");
  ASSERT_TRUE(script) << script.error().message;
  EXPECT_NE(script->find("JSON.parse(\"\\\"" + key + "\\\"\")"), std::string::npos);
  // The backend's own transport, not another engine's.
  EXPECT_NE(script->find(std::string(made.backend->script_transport())), std::string::npos);
  EXPECT_EQ(script->find("messageHandlers"), std::string::npos);
  for (const char* slot : kSlots) EXPECT_EQ(script->find(slot), std::string::npos) << slot;
}

TEST(JsonParseExpression, YieldsTheValueWhateverItHolds) {
  struct Case {
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"linux", R"(JSON.parse("\"linux\""))"},
      {"", R"(JSON.parse("\"\""))"},
      {"a\"b", R"(JSON.parse("\"a\\\"b\""))"},
      {"back\\slash", R"(JSON.parse("\"back\\\\slash\""))"},
      {"\");alert(1);(\"", R"(JSON.parse("\"\\\");alert(1);(\\\"\""))"},
      {"line\nbreak", R"(JSON.parse("\"line\\nbreak\""))"},
      {"\xE2\x80\xA8", R"(JSON.parse("\"\\u2028\""))"},
      {"</script>", R"(JSON.parse("\"</script>\""))"},
  };
  for (const auto& c : cases) {
    auto expression = json_parse_expression(c.value);
    ASSERT_TRUE(expression) << c.value;
    EXPECT_EQ(*expression, c.expected) << c.value;
  }
}

TEST(JsonParseExpression, RefusesInvalidUtf8) {
  EXPECT_FALSE(json_parse_expression("\xC3\x28"));
  EXPECT_FALSE(json_parse_expression("\xFF"));
}

TEST(BridgeScript, FillsEveryPlaceholderOnceWithoutRescanningValues) {
  const std::string_view tmpl =
      "e=__VELMO_ENCODE_FN__;t=__VELMO_TRANSPORT__;o=__VELMO_OS_NAME__;"
      "c=__VELMO_CHANNEL_FETCH_COMMAND__;k=__VELMO_BRIDGE_KEY__;again=__VELMO_BRIDGE_KEY__;"
      "w=__VELMO_WINDOW_LABEL__;v=__VELMO_WEBVIEW_LABEL__;w2=__VELMO_WINDOW_LABEL__";
  auto filled = BridgeScript::fill(tmpl, {.encode_function = "(x)=>x /*__VELMO_OS_NAME__*/",
                                          .transport = "post /*__VELMO_WINDOW_LABEL__*/",
                                          .os_name = "linux",
                                          .channel_fetch_command = "plugin:channel|fetch",
                                          .bridge_key = "__VELMO_OS_NAME__"});
  ASSERT_TRUE(filled) << filled.error().message;
  auto script = filled->for_webview("main", "__VELMO_WEBVIEW_LABEL__");
  ASSERT_TRUE(script) << script.error().message;
  EXPECT_EQ(*script,
            "e=(x)=>x /*__VELMO_OS_NAME__*/;t=post /*__VELMO_WINDOW_LABEL__*/;"
            "o=JSON.parse(\"\\\"linux\\\"\");"
            "c=JSON.parse(\"\\\"plugin:channel|fetch\\\"\");"
            "k=JSON.parse(\"\\\"__VELMO_OS_NAME__\\\"\");"
            "again=JSON.parse(\"\\\"__VELMO_OS_NAME__\\\"\");"
            "w=JSON.parse(\"\\\"main\\\"\");"
            "v=JSON.parse(\"\\\"__VELMO_WEBVIEW_LABEL__\\\"\");"
            "w2=JSON.parse(\"\\\"main\\\"\")");
  // Each web view gets its own labels from the same filled script.
  auto other = filled->for_webview("side", "panel");
  ASSERT_TRUE(other);
  EXPECT_NE(other->find("w=JSON.parse(\"\\\"side\\\"\");v=JSON.parse(\"\\\"panel\\\"\")"),
            std::string::npos);
}

TEST(BridgeScript, RefusesATemplateThatLacksAPlaceholder) {
  for (const char* missing : kSlots) {
    SCOPED_TRACE(missing);
    std::string tmpl;
    for (const char* slot : kSlots) {
      if (slot != missing) tmpl += std::string(slot) + ";";
    }
    auto filled = BridgeScript::fill(tmpl, {.encode_function = "f",
                                            .transport = "t",
                                            .os_name = "linux",
                                            .channel_fetch_command = "c",
                                            .bridge_key = "k"});
    ASSERT_FALSE(filled);
    EXPECT_NE(filled.error().message.find(missing), std::string::npos);
  }
}

TEST(BridgeScript, RefusesLabelsThatAreNotText) {
  auto filled =
      BridgeScript::fill(bridge_script_template(), {.encode_function = message_encode_function(),
                                                    .transport = "undefined",
                                                    .os_name = "linux",
                                                    .channel_fetch_command = channel_fetch_command,
                                                    .bridge_key = "0123456789abcdefghij"});
  ASSERT_TRUE(filled) << filled.error().message;
  EXPECT_TRUE(filled->for_webview("main", "main"));
  EXPECT_FALSE(filled->for_webview("\xFF", "main"));
  EXPECT_FALSE(filled->for_webview("main", "\xC3\x28"));
}

}  // namespace
}  // namespace velmo
