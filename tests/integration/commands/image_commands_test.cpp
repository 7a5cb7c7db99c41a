#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/integration/commands/commands_fixture.h"

namespace velmo::commands {
namespace {

using nlohmann::json;

const std::string icon_path = std::string(VELMO_SOURCE_DIR) + "/icons/png/16.png";

json file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
  return json(bytes);
}

TEST(ImageCommands, ImagesAreHeldAsResourcesUntilClosed) {
  testing::with_app([](const AppHandle& app, auto&, const ipc::CommandRegistry& registry) {
    const std::size_t held_before = app.resources().size();
    auto made = testing::call(registry, app, "image", "new",
                              R"({"rgba": [1,2,3,4, 5,6,7,8], "width": 2, "height": 1})");
    ASSERT_TRUE(made.ok) << made.value.dump();
    const std::string rid = made.value.dump();
    EXPECT_EQ(app.resources().size(), held_before + 1);

    auto pixels = testing::call(registry, app, "image", "rgba", R"({"rid": )" + rid + "}");
    EXPECT_EQ(pixels.value, json::parse("[1,2,3,4,5,6,7,8]"));
    auto size = testing::call(registry, app, "image", "size", R"({"rid": )" + rid + "}");
    EXPECT_EQ(size.value, json::parse(R"({"width": 2, "height": 1})"));

    auto closed = testing::call(registry, app, "resources", "close", R"({"rid": )" + rid + "}");
    EXPECT_TRUE(closed.ok) << closed.value.dump();
    EXPECT_EQ(app.resources().size(), held_before);
    auto gone = testing::call(registry, app, "image", "size", R"({"rid": )" + rid + "}");
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.value, "resource id " + rid + " is not an open image");
    auto again = testing::call(registry, app, "resources", "close", R"({"rid": )" + rid + "}");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.value, "resource id " + rid + " is not open");
  });
}

TEST(ImageCommands, ReadsPngFromBytesAndFromAPath) {
  testing::with_app([](const AppHandle& app, auto&, const ipc::CommandRegistry& registry) {
    const json by_bytes{{"bytes", file_bytes(icon_path)}};
    const json by_path{{"path", icon_path}};
    for (const auto& [command, args] :
         {std::pair{"from_bytes", by_bytes}, {"from_path", by_path}}) {
      SCOPED_TRACE(command);
      auto made = testing::call(registry, app, "image", command, args.dump());
      ASSERT_TRUE(made.ok) << made.value.dump();
      auto size = testing::call(registry, app, "image", "size", json{{"rid", made.value}}.dump());
      EXPECT_EQ(size.value, json::parse(R"({"width": 16, "height": 16})"));
      auto pixels = testing::call(registry, app, "image", "rgba", json{{"rid", made.value}}.dump());
      EXPECT_EQ(pixels.value.size(), 16u * 16u * 4u);
    }
  });
}

TEST(ImageCommands, RefusesBadInput) {
  testing::run_table(
      "image",
      {
          {"new", R"({"rgba": [1,2,3], "width": 1, "height": 1})", false,
           "invalid image: 3 bytes given for 1x1 pixels, which take 4"},
          {"new", R"({"rgba": [], "width": 65536, "height": 65536})", false,
           "invalid image: 0 bytes given for 65536x65536 pixels, which take 17179869184"},
          {"new", R"({"rgba": [], "width": 4294967295, "height": 4294967295})", false,
           "invalid image: 4294967295x4294967295 pixels are too many"},
          {"new", R"({"rgba": [256,0,0,0], "width": 1, "height": 1})", false,
           "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
          {"new", R"({"rgba": [-1,0,0,0], "width": 1, "height": 1})", false,
           "invalid args `rgba` for command `new`: invalid value: integer `-1`, expected u8"},
          {"new", R"({"rgba": [0.5,0,0,0], "width": 1, "height": 1})", false,
           "invalid args `rgba` for command `new`: invalid type: floating point `0.5`, expected "
           "u8"},
          {"new", R"({"rgba": [0,0,0,0], "width": 1})", false,
           "invalid args `height` for command `new`: command new missing required key height"},
          {"new", R"({"rgba": [0,0,0,0], "width": -1, "height": 1})", false,
           "invalid args `width` for command `new`: invalid value: integer `-1`, expected u32"},
          {"from_path", "{}", false,
           "invalid args `path` for command `from_path`: command from_path missing required key "
           "path"},
          {"rgba", R"({"rid": 999999})", false, "resource id 999999 is not an open image"},
          {"size", R"({"rid": "1"})", false,
           "invalid args `rid` for command `size`: invalid type: string \"1\", expected u32"},
      });
}

TEST(ImageCommands, RefusesBytesThatAreNoPng) {
  testing::with_app([](const AppHandle& app, auto&, const ipc::CommandRegistry& registry) {
    const std::size_t held_before = app.resources().size();
    json truncated = file_bytes(icon_path);
    truncated.erase(truncated.begin() + 40, truncated.end());
    for (const auto& bytes : {json::parse("[]"), json::parse("[1,2,3,4]"), truncated}) {
      auto made =
          testing::call(registry, app, "image", "from_bytes", json{{"bytes", bytes}}.dump());
      EXPECT_FALSE(made.ok);
      ASSERT_TRUE(made.value.is_string());
      EXPECT_FALSE(made.value.get<std::string>().empty());
    }
    EXPECT_EQ(app.resources().size(), held_before);
  });
}

TEST(ResourcesCommands, RefusesUnknownIdsAndBadArguments) {
  testing::run_table(
      "resources",
      {
          {"close", R"({"rid": 424242})", false, "resource id 424242 is not open"},
          {"close", "{}", false,
           "invalid args `rid` for command `close`: command close missing required key rid"},
          {"close", R"({"rid": -3})", false,
           "invalid args `rid` for command `close`: invalid value: integer `-3`, expected u32"},
      });
}

}  // namespace
}  // namespace velmo::commands
