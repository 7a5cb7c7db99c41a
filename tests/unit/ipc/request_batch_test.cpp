#include "velmo/ipc/request_batch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo::ipc {
namespace {

constexpr std::string_view kKey = "0123456789abcdefghij";

std::string call(std::string_view cmd, int callback, std::string payload = "{}") {
  return R"({"cmd":")" + std::string(cmd) + R"(","callback":)" + std::to_string(callback) +
         R"(,"error":)" + std::to_string(callback + 1) + R"(,"payload":)" + payload + "}";
}

std::string message(std::string body) {
  return std::string(kKey) + "\n" + body;
}

TEST(IpcRequestBatch, DecodesEveryCallInOrderOrRefusesTheWhole) {
  std::string full = "[";
  for (std::size_t i = 0; i < max_batch_calls; ++i) {
    full += (i == 0 ? "" : ",") + call("c", 1 + 2 * static_cast<int>(i));
  }
  const std::string too_many = full + "," + call("c", 9999) + "]";
  const std::string kNotArray = "invalid request: a batch must be a JSON array of requests";
  full += "]";
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> cmds;  // empty: refused
    std::string error = {};
  };
  const Case cases[] = {
      {"one request alone", call("a", 1), {"a"}},
      {"a batch of one", "[" + call("a", 1) + "]", {"a"}},
      {"commas, brackets and quotes inside strings and values",
       "[ " + call("a,]", 1, R"({"t":"[{,\"]}","n":[1,{"k":[]}]})") + " ,\n" + call("b", 3) + " ]",
       {"a,]", "b"}},
      {"as many calls as a batch holds", full, std::vector<std::string>(max_batch_calls, "c")},
      {"no call", "[ ]", {}, "invalid request: a batch holds no call"},
      {"one call too many",
       too_many,
       {},
       "invalid request: a batch holds more than " + std::to_string(max_batch_calls) + " calls"},
      {"an empty element", "[" + call("a", 1) + ",,]", {}, kNotArray},
      {"a trailing comma", "[" + call("a", 1) + ",]", {}, kNotArray},
      {"not closed", "[" + call("a", 1), {}, kNotArray},
      {"a string not closed", "[" + call("a", 1) + R"(,"])", {}, kNotArray},
      {"text after the array", "[" + call("a", 1) + "]x", {}, kNotArray},
      {"a stray brace", "[" + call("a", 1) + "}]", {}, kNotArray},
      {"an element that is no request",
       "[" + call("a", 1) + R"(,{"cmd":"b"}])",
       {},
       "invalid request: call 2 of the batch: missing member `callback`"},
      {"an element that is no object",
       "[" + call("a", 1) + ",[1]]",
       {},
       "invalid request: call 2 of the batch: not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = decode_message(message(c.body), kKey);
    if (c.cmds.empty()) {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->batched, c.body.front() == '[');
    std::vector<std::string> cmds;
    for (const Request& request : decoded->calls) cmds.push_back(request.cmd);
    EXPECT_EQ(cmds, c.cmds);
  }
}

TEST(IpcRequestBatch, TheKeyAndTheBoundComeFirst) {
  const std::string batch = "[" + call("a", 1) + "]";
  auto no_key = decode_message(batch, kKey);
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().message, key_refusal_text);
  std::string big = "[" + call("a", 1, "\"" + std::string(max_request_bytes, 'a') + "\"") + "]";
  auto oversized = decode_message(message(std::move(big)), kKey);
  ASSERT_FALSE(oversized);
  EXPECT_EQ(oversized.error().message, oversize_refusal_text);
}

}  // namespace
}  // namespace velmo::ipc
