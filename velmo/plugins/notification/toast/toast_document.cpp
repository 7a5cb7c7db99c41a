#include "velmo/plugins/notification/toast/toast_document.h"

#include "velmo/plugins/notification/toast/toast_audio.h"
#include "velmo/plugins/notification/toast/xml_text.h"

namespace velmo::plugins::notification {
namespace {

XmlElement text_line(std::string id, std::string_view text) {
  return {.name = "text", .attributes = {{"id", std::move(id)}}, .text = xml_characters(text)};
}

}  // namespace

XmlElement toast_document(const ToastRequest& request, std::uint32_t system_major_version) {
  XmlElement binding{
      .name = "binding",
      .attributes = {{"template", system_major_version > 6 ? "ToastGeneric" : "ToastText04"}},
      .children = {text_line("1", request.title), text_line("2", ""), text_line("3", request.body)},
  };
  XmlElement toast{.name = "toast", .attributes = {{"duration", "short"}}};
  toast.children.push_back({.name = "visual", .children = {std::move(binding)}});
  if (auto audio = toast_audio(request.sound)) toast.children.push_back(std::move(*audio));
  if (!request.buttons.empty()) {
    XmlElement actions{.name = "actions"};
    for (const auto& button : request.buttons) {
      actions.children.push_back({.name = "action",
                                  .attributes = {{"content", xml_characters(button.title)},
                                                 {"arguments", xml_characters(button.id)}}});
    }
    toast.children.push_back(std::move(actions));
  }
  return toast;
}

}  // namespace velmo::plugins::notification
