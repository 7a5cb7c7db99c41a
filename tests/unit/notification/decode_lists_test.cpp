#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "page_arguments.h"
#include "velmo/plugins/notification/records/decode.h"

namespace velmo::plugins::notification {
namespace {

Decoded<std::vector<ActionTypeRecord>> decode_types(const std::string& types) {
  const auto request = page_arguments(R"({"types":)" + types + "}");
  return decode_action_types(request.payload["types"], "/types", request.repeated_keys);
}

Decoded<std::vector<std::int32_t>> decode_ids(const std::string& notifications) {
  const auto request = page_arguments(R"({"notifications":)" + notifications + "}");
  return decode_notification_ids(request.payload["notifications"], "/notifications",
                                 request.repeated_keys);
}

// The buttons, as (id, title) per action type.
using Buttons = std::vector<std::vector<std::pair<std::string, std::string>>>;

Buttons buttons_of(const std::vector<ActionTypeRecord>& types) {
  Buttons out;
  for (const auto& type : types) {
    auto& buttons = out.emplace_back();
    for (const auto& action : type.actions) buttons.emplace_back(action.id, action.title);
  }
  return out;
}

TEST(ActionTypeDecoding, KeepsTheButtonsInOrderOrRefusesWithThePageTexts) {
  struct Case {
    const char* what;
    std::string types;
    std::optional<Buttons> buttons;  // nothing: refused with `error`
    std::string error;
  };
  const Case cases[] = {
      {"two types, buttons in order",
       R"([{"id":"reply","actions":[{"id":"b","title":"B"},{"id":"a","title":"A"}]},{"id":"none"}])",
       Buttons{{{"b", "B"}, {"a", "A"}}, {}}},
      {"every optional key given",
       R"([{"id":"t","actions":[{"id":"a","title":"A","requiresAuthentication":true,)"
       R"("foreground":false,"destructive":true,"input":true,"inputButtonTitle":null,)"
       R"("inputPlaceholder":"…"}],"hiddenPreviewsBodyPlaceholder":null,)"
       R"("customDismissAction":true,"allowInCarPlay":false,"hiddenPreviewsShowTitle":true,)"
       R"("hiddenPreviewsShowSubtitle":false}])",
       Buttons{{{"a", "A"}}}},
      {"records as sequences", R"([["t",[["a","A"],["b","B",false]]]])",
       Buttons{{{"a", "A"}, {"b", "B"}}}},
      {"no types", "[]", Buttons{}},
      {"not a list", R"({"id":"t"})", std::nullopt, "invalid type: map, expected a sequence"},
      {"a type not a record", "[5]", std::nullopt,
       "invalid type: integer `5`, expected an action type"},
      {"type without id", R"([{"actions":[]}])", std::nullopt, "missing field `id`"},
      {"type id twice", R"([{"id":"t","id":"u"}])", std::nullopt, "duplicate field `id`"},
      {"actions null", R"([{"id":"t","actions":null}])", std::nullopt,
       "invalid type: null, expected a sequence"},
      {"action without title", R"([{"id":"t","actions":[{"id":"a"}]}])", std::nullopt,
       "missing field `title`"},
      {"action title twice, in the second type",
       R"([{"id":"s"},{"id":"t","actions":[{"id":"a","title":"A","title":"B"}]}])", std::nullopt,
       "duplicate field `title`"},
      {"action flag a number", R"([{"id":"t","actions":[{"id":"a","title":"A","input":1}]}])",
       std::nullopt, "invalid type: integer `1`, expected a boolean"},
      {"placeholder a flag", R"([{"id":"t","hiddenPreviewsBodyPlaceholder":true}])", std::nullopt,
       "invalid type: boolean `true`, expected a string"},
      {"action a text", R"([{"id":"t","actions":["a"]}])", std::nullopt,
       R"(invalid type: string "a", expected an action)"},
      {"action sequence too long", R"([{"id":"t","actions":[["a","A",1,2,3,4,5,6,7]]}])",
       std::nullopt, "invalid value: sequence of 9 elements, expected at most 8 elements"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_types(c.types);
    if (c.buttons) {
      ASSERT_TRUE(decoded) << c.what << ": " << decoded.error();
      EXPECT_EQ(buttons_of(*decoded), *c.buttons) << c.what;
    } else {
      ASSERT_FALSE(decoded) << c.what;
      EXPECT_EQ(decoded.error(), c.error) << c.what;
    }
  }
}

TEST(NotificationIdDecoding, ReadsTheIdsOrRefusesWithThePageTexts) {
  struct Case {
    const char* what;
    std::string notifications;
    std::optional<std::vector<std::int32_t>> ids;
    std::string error;
  };
  const Case cases[] = {
      {"ids in order", R"([{"id":1},{"id":-2147483648},{"id":2147483647,"other":true}])",
       std::vector<std::int32_t>{1, -2147483648, 2147483647}},
      {"as sequences", "[[3]]", std::vector<std::int32_t>{3}},
      {"none", "[]", std::vector<std::int32_t>{}},
      {"not a list", R"("x")", std::nullopt, R"(invalid type: string "x", expected a sequence)"},
      {"without id", "[{}]", std::nullopt, "missing field `id`"},
      {"id twice", R"([{"id":1,"id":2}])", std::nullopt, "duplicate field `id`"},
      {"id above i32", R"([{"id":2147483648}])", std::nullopt,
       "invalid value: integer `2147483648`, expected i32"},
      {"id null", R"([{"id":null}])", std::nullopt, "invalid type: null, expected i32"},
      {"entry a number", "[1]", std::nullopt,
       "invalid type: integer `1`, expected a notification with an id"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_ids(c.notifications);
    if (c.ids) {
      ASSERT_TRUE(decoded) << c.what << ": " << decoded.error();
      EXPECT_EQ(*decoded, *c.ids) << c.what;
    } else {
      ASSERT_FALSE(decoded) << c.what;
      EXPECT_EQ(decoded.error(), c.error) << c.what;
    }
  }
}

}  // namespace
}  // namespace velmo::plugins::notification
