#include "velmo/commands/resources_commands.h"

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/command_table.h"

namespace velmo::commands {

std::shared_ptr<ipc::CommandGroup> make_resources_commands() {
  CommandMap map;
  map["close"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(rid, ipc::required_arg<ResourceId>(call, "rid", decode_resource_id));
    if (!call.app.resources().release(rid, ResourceMaker::page)) {
      return std::unexpected("resource id " + std::to_string(rid) + " is not open");
    }
    return nullptr;
  };
  return std::make_shared<CommandTable>("resources", std::move(map));
}

}  // namespace velmo::commands
