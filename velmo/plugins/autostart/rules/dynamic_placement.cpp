#include "velmo/plugins/autostart/rules/dynamic_placement.h"

namespace velmo::plugins::autostart {

ListResult<void> enable(StartupList& list, const Entry& entry) {
  auto machine = list.register_entry(Root::machine, entry);
  if (machine || !machine.error().access_denied) return machine;
  return list.register_entry(Root::user, entry);
}

ListResult<void> disable(StartupList& list, std::string_view name) {
  auto machine = list.remove_entry(Root::machine, name);
  if (!machine && !machine.error().access_denied) return machine;
  return list.remove_entry(Root::user, name);
}

ListResult<bool> is_enabled(StartupList& list, std::string_view name) {
  auto present = list.start_value_present(Root::machine, name);
  if (!present) return present;
  if (!*present) {
    present = list.start_value_present(Root::user, name);
    if (!present || !*present) return present;
  }
  auto machine = list.approved(Root::machine, name);
  if (!machine || !*machine) return machine;
  return list.approved(Root::user, name);
}

}  // namespace velmo::plugins::autostart
