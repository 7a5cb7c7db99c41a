#include <array>

#include "velmo/plugins/notification/records/decode.h"
#include "velmo/plugins/notification/records/record_fields.h"

namespace velmo::plugins::notification {
namespace {

using namespace detail;

Decoded<ActionRecord> decode_action(const nlohmann::json& value, const Place& place) {
  using A = ActionRecord;
  static constexpr std::array<Field<A>, 8> fields = {{
      {"id", true, store<A, &A::id, ipc::decode_string>},
      {"title", true, store<A, &A::title, ipc::decode_string>},
      {"requiresAuthentication", false, store<A, &A::requires_authentication, ipc::decode_bool>},
      {"foreground", false, store<A, &A::foreground, ipc::decode_bool>},
      {"destructive", false, store<A, &A::destructive, ipc::decode_bool>},
      {"input", false, store<A, &A::input, ipc::decode_bool>},
      {"inputButtonTitle", false, store<A, &A::input_button_title, text_or_null>},
      {"inputPlaceholder", false, store<A, &A::input_placeholder, text_or_null>},
  }};
  return decode_record(value, place, "an action", fields);
}

Decoded<ActionTypeRecord> decode_action_type(const nlohmann::json& value, const Place& place) {
  using T = ActionTypeRecord;
  static constexpr std::array<Field<T>, 7> fields = {{
      {"id", true, store<T, &T::id, ipc::decode_string>},
      {"actions", false, store<T, &T::actions, list_of<decode_action>>},
      {"hiddenPreviewsBodyPlaceholder", false,
       store<T, &T::hidden_previews_body_placeholder, text_or_null>},
      {"customDismissAction", false, store<T, &T::custom_dismiss_action, ipc::decode_bool>},
      {"allowInCarPlay", false, store<T, &T::allow_in_car_play, ipc::decode_bool>},
      {"hiddenPreviewsShowTitle", false,
       store<T, &T::hidden_previews_show_title, ipc::decode_bool>},
      {"hiddenPreviewsShowSubtitle", false,
       store<T, &T::hidden_previews_show_subtitle, ipc::decode_bool>},
  }};
  return decode_record(value, place, "an action type", fields);
}

struct NotificationReference {
  std::int32_t id = 0;
};

Decoded<std::int32_t> decode_reference(const nlohmann::json& value, const Place& place) {
  using R = NotificationReference;
  static constexpr std::array<Field<R>, 1> fields = {{
      {"id", true, store<R, &R::id, decode_i32>},
  }};
  auto reference = decode_record(value, place, "a notification with an id", fields);
  if (!reference) return std::unexpected(std::move(reference.error()));
  return reference->id;
}

}  // namespace

Decoded<std::vector<ActionTypeRecord>> decode_action_types(
    const nlohmann::json& value, std::string_view pointer,
    std::span<const ipc::RepeatedKey> repeated) {
  return list_of<decode_action_type>(value, Place{std::string(pointer), repeated});
}

Decoded<std::vector<std::int32_t>> decode_notification_ids(
    const nlohmann::json& value, std::string_view pointer,
    std::span<const ipc::RepeatedKey> repeated) {
  return list_of<decode_reference>(value, Place{std::string(pointer), repeated});
}

}  // namespace velmo::plugins::notification
