#include "velmo/plugins/autostart/rules/page_commands.h"

#include "velmo/plugins/autostart/rules/dynamic_placement.h"

namespace velmo::plugins::autostart {
namespace {

template <class T>
Result<nlohmann::json> page_answer(ListResult<T> result) {
  if (!result) return fail(ErrorKind::system, std::move(result.error().text));
  if constexpr (std::is_void_v<T>) {
    return nlohmann::json(nullptr);
  } else {
    return nlohmann::json(*result);
  }
}

}  // namespace

std::optional<Result<nlohmann::json>> run_command(StartupList& list, const Entry& entry,
                                                  std::string_view command) {
  if (command == "enable") return page_answer(enable(list, entry));
  if (command == "disable") return page_answer(disable(list, entry.name));
  if (command == "is_enabled") return page_answer(is_enabled(list, entry.name));
  return std::nullopt;
}

}  // namespace velmo::plugins::autostart
