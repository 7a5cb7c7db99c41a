#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvanel::config {

// Plug-in name -> that plug-in's settings.
class PluginSettings {
 public:
  // A plug-in without settings of its own gets JSON null.
  nlohmann::json settings_for(std::string_view plugin) const {
    const auto found = entries_.find(std::string(plugin));
    return found == entries_.end() ? nlohmann::json(nullptr) : found->second;
  }

  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }

 private:
  std::unordered_map<std::string, nlohmann::json> entries_;
};

}  // namespace orvanel::config
