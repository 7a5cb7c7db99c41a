#include "velmo/commands/app_commands.h"

#include <map>
#include <mutex>
#include <set>

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/command_table.h"
#include "velmo/ipc/channel.h"

namespace velmo::commands {
namespace {

// Channels the page registered per event. Nothing emits app-level events on this platform yet;
// the table keeps registration and removal honest for when something does.
class ListenerTable {
 public:
  void add(const std::string& event, std::uint64_t channel) {
    std::lock_guard lock(mutex_);
    listeners_[event].insert(channel);
  }
  bool remove(const std::string& event, std::uint64_t channel) {
    std::lock_guard lock(mutex_);
    auto found = listeners_.find(event);
    if (found == listeners_.end() || found->second.erase(channel) == 0) return false;
    if (found->second.empty()) listeners_.erase(found);
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::set<std::uint64_t>> listeners_;
};

}  // namespace

std::shared_ptr<ipc::CommandGroup> make_app_commands(std::shared_ptr<const BuiltinFacts> facts) {
  auto listeners = std::make_shared<ListenerTable>();
  CommandMap map;
  map["version"] = [facts](const ipc::Invocation&) -> Answer { return facts->version; };
  map["name"] = [facts](const ipc::Invocation&) -> Answer { return facts->name; };
  map["velmo_version"] = [](const ipc::Invocation&) -> Answer {
    return std::string(velmo_version);
  };
  map["identifier"] = [facts](const ipc::Invocation&) -> Answer { return facts->identifier; };
  map["bundle_type"] = [facts](const ipc::Invocation&) -> Answer {
    if (!facts->bundle_type) return nullptr;
    return *facts->bundle_type;
  };
  map["supports_multiple_windows"] = [](const ipc::Invocation&) -> Answer { return true; };
  map["register_listener"] = [listeners](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(event, ipc::required_arg<std::string>(call, "event", ipc::decode_string));
    VELMO_ARG(handler, ipc::required_arg<std::uint64_t>(call, "handler", ipc::decode_channel_ref));
    listeners->add(event, handler);
    return nullptr;
  };
  map["remove_listener"] = [listeners](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(event, ipc::required_arg<std::string>(call, "event", ipc::decode_string));
    VELMO_ARG(channel, ipc::required_arg<std::uint32_t>(call, "channelId", ipc::decode_u32));
    if (!listeners->remove(event, channel)) {
      return std::unexpected("no listener with channel id " + std::to_string(channel) +
                             " for event `" + event + "`");
    }
    return nullptr;
  };
  return std::make_shared<CommandTable>("app", std::move(map));
}

}  // namespace velmo::commands
