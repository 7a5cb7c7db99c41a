#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "page_arguments.h"
#include "velmo/plugins/notification/records/decode.h"
#include "velmo/plugins/notification/records/write.h"

namespace velmo::plugins::notification {
namespace {

using nlohmann::json;

// The "options" of a notify call, given as the page's JSON text.
Decoded<NotificationOptions> decode_options(const std::string& options) {
  const auto request = page_arguments(R"({"options":)" + options + "}");
  return decode_notification_options(request.payload["options"], "/options", request.repeated_keys);
}

TEST(NotificationOptionsDecoding, RefusesWithThePageTexts) {
  struct Case {
    const char* what;
    std::string options;
    std::string error;
  };
  const std::string date_expected = "expected a date and time with offset in ISO 8601 form";
  const auto nulls = [](int count) {
    std::string list = "[null";
    for (int i = 1; i < count; ++i) list += ",null";
    return list + "]";
  };
  const Case cases[] = {
      // The record itself.
      {"a string", R"("hi")", R"(invalid type: string "hi", expected notification options)"},
      {"null", "null", "invalid type: null, expected notification options"},
      {"a key twice", R"({"title":"a","title":"b"})", "duplicate field `title`"},
      {"the repeat is named before a wrong type", R"({"id":"x","body":"a","body":"b"})",
       "duplicate field `body`"},
      {"the first wrong value in table order", R"({"silent":1,"id":"x"})",
       R"(invalid type: string "x", expected i32)"},
      {"longer than the table as a sequence", nulls(24),
       "invalid value: sequence of 24 elements, expected at most 23 elements"},
      {"a sequence in table order", R"([1,null,7])",
       "invalid type: integer `7`, expected a string"},
      // Numbers.
      {"id as text", R"({"id":"1"})", R"(invalid type: string "1", expected i32)"},
      {"id with a fraction", R"({"id":1.5})", "invalid type: floating point `1.5`, expected i32"},
      {"id null", R"({"id":null})", "invalid type: null, expected i32"},
      {"id above i32", R"({"id":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {"id below i32", R"({"id":-2147483649})",
       "invalid value: integer `-2147483649`, expected i32"},
      {"when above i64", R"({"when":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"when as text", R"({"when":"soon"})", R"(invalid type: string "soon", expected i64)"},
      // Texts, flags, lists, the map.
      {"title a number", R"({"title":5})", "invalid type: integer `5`, expected a string"},
      {"sound a list", R"({"sound":["Mail"]})", "invalid type: sequence, expected a string"},
      {"flag null", R"({"groupSummary":null})", "invalid type: null, expected a boolean"},
      {"flag as text", R"({"silent":"true"})",
       R"(invalid type: string "true", expected a boolean)"},
      {"flag as number", R"({"ongoing":0})", "invalid type: integer `0`, expected a boolean"},
      {"inbox lines a text", R"({"inboxLines":"a"})",
       R"(invalid type: string "a", expected a sequence)"},
      {"inbox line a number", R"({"inboxLines":["a",1]})",
       "invalid type: integer `1`, expected a string"},
      {"inbox lines null", R"({"inboxLines":null})", "invalid type: null, expected a sequence"},
      {"extra a list", R"({"extra":[]})", "invalid type: sequence, expected a map"},
      {"extra null", R"({"extra":null})", "invalid type: null, expected a map"},
      // Attachments.
      {"attachments a map", R"({"attachments":{}})", "invalid type: map, expected a sequence"},
      {"attachment a text", R"({"attachments":["x"]})",
       R"(invalid type: string "x", expected an attachment)"},
      {"attachment without url", R"({"attachments":[{"id":"a"}]})", "missing field `url`"},
      {"attachment without id", R"({"attachments":[{"url":"https://a.example/"}]})",
       "missing field `id`"},
      {"a wrong type before a missing key", R"({"attachments":[{"url":5}]})",
       "invalid type: integer `5`, expected a string"},
      {"attachment url relative", R"({"attachments":[{"id":"a","url":"pics/a.png"}]})",
       R"(invalid value: string "pics/a.png", expected an absolute URL)"},
      {"attachment url twice",
       R"({"attachments":[{"id":"a","url":"https://a.example/"},)"
       R"({"id":"b","url":"https://b.example/","url":"https://c.example/"}]})",
       "duplicate field `url`"},
      {"attachment as a short sequence", R"({"attachments":[["a"]]})", "missing field `url`"},
      // Schedules.
      {"schedule a text", R"({"schedule":"at"})",
       R"(invalid type: string "at", expected a schedule)"},
      {"schedule a sequence", R"({"schedule":[]})", "invalid type: sequence, expected a schedule"},
      {"schedule empty", R"({"schedule":{}})",
       "invalid value: map with 0 keys, expected a map with a single key"},
      {"schedule of two kinds",
       R"({"schedule":{"at":{"date":"2026-01-01T00:00:00Z"},"every":{"interval":"day","count":1}}})",
       "invalid value: map with 2 keys, expected a map with a single key"},
      {"schedule kind twice",
       R"({"schedule":{"at":{"date":"2026-01-01T00:00:00Z"},"at":{"date":"2026-01-01T00:00:00Z"}}})",
       "invalid value: map with 2 keys, expected a map with a single key"},
      {"unknown kind", R"({"schedule":{"on":{}}})",
       "unknown variant `on`, expected one of `at`, `interval`, `every`"},
      {"kind in upper case", R"({"schedule":{"At":{}}})",
       "unknown variant `At`, expected one of `at`, `interval`, `every`"},
      {"at without date", R"({"schedule":{"at":{"repeating":true}}})", "missing field `date`"},
      {"at date a number", R"({"schedule":{"at":{"date":5}}})",
       "invalid type: integer `5`, " + date_expected},
      {"at date not a day", R"({"schedule":{"at":{"date":"2026-02-29T00:00:00Z"}}})",
       R"(invalid value: string "2026-02-29T00:00:00Z", )" + date_expected},
      {"at date without offset", R"({"schedule":{"at":{"date":"2026-01-01T00:00:00"}}})",
       R"(invalid value: string "2026-01-01T00:00:00", )" + date_expected},
      {"at date twice",
       R"({"schedule":{"at":{"date":"2026-01-01T00:00:00Z","date":"2026-01-01T00:00:00Z"}}})",
       "duplicate field `date`"},
      {"at repeating as text",
       R"({"schedule":{"at":{"date":"2026-01-01T00:00:00Z","repeating":"no"}}})",
       R"(invalid type: string "no", expected a boolean)"},
      {"at a text", R"({"schedule":{"at":"2026-01-01T00:00:00Z"}})",
       R"(invalid type: string "2026-01-01T00:00:00Z", expected an `at` schedule)"},
      {"interval without fields", R"({"schedule":{"interval":{}}})", "missing field `interval`"},
      {"calendar field above u8", R"({"schedule":{"interval":{"interval":{"hour":300}}}})",
       "invalid value: integer `300`, expected u8"},
      {"calendar field negative", R"({"schedule":{"interval":{"interval":{"day":-1}}}})",
       "invalid value: integer `-1`, expected u8"},
      {"calendar field twice", R"({"schedule":{"interval":{"interval":{"minute":5,"minute":6}}}})",
       "duplicate field `minute`"},
      {"calendar fields a number", R"({"schedule":{"interval":{"interval":7}}})",
       "invalid type: integer `7`, expected calendar fields"},
      {"every unknown period", R"({"schedule":{"every":{"interval":"fortnight","count":1}}})",
       "unknown every kind 'fortnight'"},
      {"every period named as sent", R"({"schedule":{"every":{"interval":"Fortnight","count":1}}})",
       "unknown every kind 'Fortnight'"},
      {"every period a number", R"({"schedule":{"every":{"interval":5,"count":1}}})",
       "invalid type: integer `5`, expected a string"},
      {"every without count", R"({"schedule":{"every":{"interval":"day"}}})",
       "missing field `count`"},
      {"every without period", R"({"schedule":{"every":{"count":1}}})", "missing field `interval`"},
      {"every count above u8", R"({"schedule":{"every":{"interval":"day","count":256}}})",
       "invalid value: integer `256`, expected u8"},
      {"every count twice", R"({"schedule":{"every":{"interval":"day","count":1,"count":2}}})",
       "duplicate field `count`"},
      // A repeat inside a record given as a sequence is found at its index.
      {"repeat inside a sequence form",
       R"([1,null,null,null,{"at":{"date":"2026-01-01T00:00:00Z","date":"x"}}])",
       "duplicate field `date`"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_options(c.options);
    ASSERT_FALSE(decoded) << c.what;
    EXPECT_EQ(decoded.error(), c.error) << c.what;
  }
}

// What the decoder kept, read through the written-back record.
TEST(NotificationOptionsDecoding, KeepsWhatThePageSent) {
  struct Case {
    const char* what;
    std::string options;
    const char* key;
    std::string written;  // that key's value in the written-back record
  };
  const Case cases[] = {
      {"every period lower-cased", R"({"schedule":{"every":{"interval":"TWOWEEKS","count":3}}})",
       "schedule", R"({"every":{"allowWhileIdle":false,"count":3,"interval":"twoWeeks"}})"},
      {"every period mixed case",
       R"({"schedule":{"every":{"interval":"Second","count":255,"allowWhileIdle":true}}})",
       "schedule", R"({"every":{"allowWhileIdle":true,"count":255,"interval":"second"}})"},
      {"at with an offset",
       R"({"schedule":{"at":{"date":"2026-03-01T08:30:00+02:00","repeating":true}}})", "schedule",
       R"({"at":{"allowWhileIdle":false,"date":"2026-03-01T08:30:00.000000000+02:00","repeating":true}})"},
      {"at as a sequence", R"({"schedule":{"at":["2026-03-01T08:30:00.5z",false,true]}})",
       "schedule",
       R"({"at":{"allowWhileIdle":true,"date":"2026-03-01T08:30:00.500000000Z","repeating":false}})"},
      {"interval with some fields",
       R"({"schedule":{"interval":{"interval":{"hour":8,"minute":null,"weekday":0}}}})", "schedule",
       R"({"interval":{"allowWhileIdle":false,"interval":{"day":null,"hour":8,"minute":null,)"
       R"("month":null,"second":null,"weekday":0,"year":null}}})"},
      {"calendar fields as a sequence", R"({"schedule":{"interval":{"interval":[1,2,3]}}})",
       "schedule",
       R"({"interval":{"allowWhileIdle":false,"interval":{"day":3,"hour":null,"minute":null,)"
       R"("month":2,"second":null,"weekday":null,"year":1}}})"},
      {"schedule null", R"({"schedule":null})", "schedule", "null"},
      {"attachment url normalised",
       R"({"attachments":[{"id":"a","url":"HTTPS://Example.COM/a/../b c"}]})", "attachments",
       R"([{"id":"a","url":"https://example.com/b%20c"}])"},
      {"attachments as sequences", R"({"attachments":[["x","file:///tmp/a.png"]]})", "attachments",
       R"([{"id":"x","url":"file:///tmp/a.png"}])"},
      {"extra keeps any values", R"({"extra":{"k":[1,{"b":null}],"a":"x"}})", "extra",
       R"({"a":"x","k":[1,{"b":null}]})"},
      {"a repeat inside extra is the page's own data", R"({"extra":{"k":1,"k":2}})", "extra",
       R"({"k":2})"},
      {"unlisted keys are ignored, repeats included", R"({"x":1,"x":2,"Title":5,"title":"t"})",
       "title", R"("t")"},
      {"null counts as absent", R"({"title":null})", "title", "null"},
      {"id at both ends of i32", R"({"id":-2147483648})", "id", "-2147483648"},
      {"when at the end of i64", R"({"when":-9223372036854775808})", "when",
       "-9223372036854775808"},
      {"options as a sequence", R"([7,"ch","T"])", "channelId", R"("ch")"},
      {"an empty sequence takes every default", "[]", "inboxLines", "[]"},
      {"a sequence as long as the table",
       R"([1,null,null,null,null,null,null,null,null,false,null,[],null,null,null,[],{},)"
       R"(false,false,false,null,false,true])",
       "chronometerCountDown", "true"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_options(c.options);
    ASSERT_TRUE(decoded) << c.what << ": " << decoded.error();
    if (!decoded->id) decoded->id = 1;
    const auto written = write_notification(*decoded);
    ASSERT_TRUE(written) << c.what;
    EXPECT_EQ(json::parse(*written)[c.key].dump(), json::parse(c.written).dump()) << c.what;
  }
}

}  // namespace
}  // namespace velmo::plugins::notification
