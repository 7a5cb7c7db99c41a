#include "velmo/plugins/single_instance/protocol/names.h"

namespace velmo::plugins::single_instance {

InstanceNames instance_names(std::string_view identifier) {
  std::string id(identifier);
  return InstanceNames{
      .lock = id + "-sim", .window_class = id + "-sic", .window_title = id + "-siw"};
}

}  // namespace velmo::plugins::single_instance
