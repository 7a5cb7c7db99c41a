#include "velmo/commands/path_commands.h"

#include "velmo/commands/arg_decoders.h"
#include "velmo/commands/command_table.h"
#include "velmo/platform/path_rules.h"

namespace velmo::commands {
namespace {

using platform::join_paths;
using platform::normalize_path;
using platform::path_basename;
using platform::path_dirname;
using platform::path_extname;
using platform::path_is_absolute;
using platform::resolve_paths;

std::expected<BaseDirectory, std::string> decode_base_directory(const nlohmann::json& value) {
  auto number = ipc::decode_integer(value);
  if (!number) return std::unexpected(std::move(number.error()));
  if (*number < static_cast<std::int64_t>(BaseDirectory::audio) ||
      *number > static_cast<std::int64_t>(BaseDirectory::template_files)) {
    return std::unexpected("invalid value: integer `" + std::to_string(*number) +
                           "`, expected a base directory from 1 to 23");
  }
  return static_cast<BaseDirectory>(*number);
}

Answer from(std::expected<std::string, std::string> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return std::move(*result);
}

}  // namespace

std::shared_ptr<ipc::CommandGroup> make_path_commands(std::shared_ptr<const BuiltinFacts> facts) {
  CommandMap map;
  map["resolve_directory"] = [facts](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(which, ipc::required_arg<BaseDirectory>(call, "directory", decode_base_directory));
    VELMO_ARG(tail, ipc::optional_arg<std::string>(call, "path", ipc::decode_string));
    auto base = base_directory(which, facts->folders);
    if (!base) return std::unexpected(std::move(base.error()));
    if (!tail) return base->string();
    const std::string parts[] = {base->string(), *tail};
    return join_paths(parts);
  };
  map["resolve"] = [facts](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(paths, ipc::required_arg<std::vector<std::string>>(call, "paths", decode_strings));
    return resolve_paths(paths, facts->working_directory.string());
  };
  map["normalize"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(path, ipc::required_arg<std::string>(call, "path", ipc::decode_string));
    return normalize_path(path);
  };
  map["join"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(paths, ipc::required_arg<std::vector<std::string>>(call, "paths", decode_strings));
    return join_paths(paths);
  };
  map["dirname"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(path, ipc::required_arg<std::string>(call, "path", ipc::decode_string));
    return from(path_dirname(path));
  };
  map["extname"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(path, ipc::required_arg<std::string>(call, "path", ipc::decode_string));
    return from(path_extname(path));
  };
  map["basename"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(path, ipc::required_arg<std::string>(call, "path", ipc::decode_string));
    VELMO_ARG(ext, ipc::optional_arg<std::string>(call, "ext", ipc::decode_string));
    return from(path_basename(path, ext));
  };
  map["is_absolute"] = [](const ipc::Invocation& call) -> Answer {
    VELMO_ARG(path, ipc::required_arg<std::string>(call, "path", ipc::decode_string));
    return path_is_absolute(path);
  };
  return std::make_shared<CommandTable>("path", std::move(map));
}

}  // namespace velmo::commands
