// A page's notification options, through the bridge's request decoding (so that repeated keys
// are recorded as for a real call) and the options decoder: whatever the text, the decoder
// answers; what it accepts is written back with all its keys, and reads back as the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "velmo/ipc/request.h"
#include "velmo/plugins/notification/records/decode.h"
#include "velmo/plugins/notification/records/write.h"

namespace {

using namespace velmo::plugins::notification;

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view options(reinterpret_cast<const char*>(data), size);
  const std::string text = R"({"cmd":"plugin:notification|notify","callback":1,"error":2,)"
                           R"("payload":{"options":)" +
                           std::string(options) + "}}";
  auto request = velmo::ipc::decode_request_body(text);
  if (!request || !request->payload.is_object() || !request->payload.contains("options")) {
    return 0;
  }
  const auto& value = request->payload["options"];
  (void)decode_action_types(value, "/options", request->repeated_keys);
  (void)decode_notification_ids(value, "/options", request->repeated_keys);

  auto decoded = decode_notification_options(value, "/options", request->repeated_keys);
  if (!decoded) {
    check(!decoded.error().empty());
    return 0;
  }
  if (!decoded->id) decoded->id = 0;
  const auto written = write_notification(*decoded);
  if (!written) {
    check(decoded->schedule && std::holds_alternative<ScheduleAt>(*decoded->schedule));
    return 0;
  }
  const auto record = nlohmann::json::parse(*written, nullptr, false);
  check(record.is_object() && record.size() == 23);
  auto again = decode_notification_options(record, "", {});
  check(again.has_value());
  check(write_notification(*again) == written);
  return 0;
}
