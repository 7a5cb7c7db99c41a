#include <array>

#include "velmo/plugins/notification/records/decode.h"
#include "velmo/plugins/notification/records/decode_schedule.h"
#include "velmo/plugins/notification/records/record_fields.h"
#include "velmo/url/url.h"

namespace velmo::plugins::notification {
namespace {

using namespace detail;

constexpr std::string_view url_expected = "an absolute URL";

// Kept in the URL's written form, which is also how it is sent back.
Decoded<std::string> decode_url(const nlohmann::json& value) {
  auto text = ipc::decode_string(value);
  if (!text) return std::unexpected(std::move(text.error()));
  auto parsed = url::Url::parse(*text);
  if (!parsed) return std::unexpected(ipc::invalid_value_text(value, url_expected));
  return parsed->href();
}

Decoded<AttachmentRecord> decode_attachment(const nlohmann::json& value, const Place& place) {
  using A = AttachmentRecord;
  static constexpr std::array<Field<A>, 2> fields = {{
      {"id", true, store<A, &A::id, ipc::decode_string>},
      {"url", true, store<A, &A::url, decode_url>},
  }};
  return decode_record(value, place, "an attachment", fields);
}

Decoded<nlohmann::json> decode_map(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(ipc::invalid_type_text(value, "a map"));
  return value;
}

}  // namespace

Decoded<NotificationOptions> decode_notification_options(
    const nlohmann::json& value, std::string_view pointer,
    std::span<const ipc::RepeatedKey> repeated) {
  using O = NotificationOptions;
  static constexpr std::array<Field<O>, 23> fields = {{
      {"id", false, store<O, &O::id, decode_i32>},
      {"channelId", false, store<O, &O::channel_id, text_or_null>},
      {"title", false, store<O, &O::title, text_or_null>},
      {"body", false, store<O, &O::body, text_or_null>},
      {"schedule", false, store<O, &O::schedule, or_null<decode_schedule>>},
      {"largeBody", false, store<O, &O::large_body, text_or_null>},
      {"summary", false, store<O, &O::summary, text_or_null>},
      {"actionTypeId", false, store<O, &O::action_type_id, text_or_null>},
      {"group", false, store<O, &O::group, text_or_null>},
      {"groupSummary", false, store<O, &O::group_summary, ipc::decode_bool>},
      {"sound", false, store<O, &O::sound, text_or_null>},
      {"inboxLines", false, store<O, &O::inbox_lines, ipc::decode_strings>},
      {"icon", false, store<O, &O::icon, text_or_null>},
      {"largeIcon", false, store<O, &O::large_icon, text_or_null>},
      {"iconColor", false, store<O, &O::icon_color, text_or_null>},
      {"attachments", false, store<O, &O::attachments, list_of<decode_attachment>>},
      {"extra", false, store<O, &O::extra, decode_map>},
      {"ongoing", false, store<O, &O::ongoing, ipc::decode_bool>},
      {"autoCancel", false, store<O, &O::auto_cancel, ipc::decode_bool>},
      {"silent", false, store<O, &O::silent, ipc::decode_bool>},
      {"when", false, store<O, &O::when, or_null<ipc::decode_integer>>},
      {"usesChronometer", false, store<O, &O::uses_chronometer, ipc::decode_bool>},
      {"chronometerCountDown", false, store<O, &O::chronometer_count_down, ipc::decode_bool>},
  }};
  return decode_record(value, Place{std::string(pointer), repeated}, "notification options",
                       fields);
}

}  // namespace velmo::plugins::notification
