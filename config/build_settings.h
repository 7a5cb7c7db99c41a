#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velmo/url/url.h"

namespace orvanel::config {

struct RunnerWithOptions {
  std::string command;
  std::optional<std::filesystem::path> working_folder;
  std::optional<std::vector<std::string>> arguments;
};
using RunnerCommand = std::variant<std::string, RunnerWithOptions>;

struct HookWithFolder {
  std::string command_line;
  std::optional<std::filesystem::path> working_folder;
};
using HookCommand = std::variant<std::string, HookWithFolder>;

// The pages the application loads: an address, a folder, or a list of files.
using FrontEndLocation =
    std::variant<velmo::url::Url, std::filesystem::path, std::vector<std::filesystem::path>>;

struct BuildSettings {
  std::optional<RunnerCommand> runner;
  std::optional<velmo::url::Url> development_address;
  std::optional<FrontEndLocation> front_end;
  std::optional<HookCommand> before_development_command;
  std::optional<HookCommand> before_build_command;
  std::optional<HookCommand> before_bundle_command;
  std::optional<std::vector<std::string>> features;
  std::vector<std::filesystem::path> watch_folders;
  // Build-time switches that nothing reads at run time.
  bool reproducible_output = false;
  bool compress_assets = true;
};

}  // namespace orvanel::config
