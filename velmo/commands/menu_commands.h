#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/core/resource_table.h"
#include "velmo/ipc/channel.h"
#include "velmo/ipc/command.h"
#include "velmo/platform/backend.h"

namespace velmo::commands {

// What the default menu's About entry shows besides the name and version.
struct MenuFacts {
  std::string name;
  std::string version;
  std::optional<std::string> publisher;
  std::optional<std::string> copyright_notice;
};

// The About entry of a predefined "About" item.
struct AboutMetadata {
  std::string name;
  std::string version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> copyright;
};

// "menu": menus, submenus and items the page builds, held as resources of the application;
// a choice reaches the application's menu handlers and, when the item has one, the page's action.
std::shared_ptr<ipc::CommandGroup> make_menu_commands(MenuFacts facts);

// The About entry of the predefined item open under `rid`, if it is an About item.
std::optional<AboutMetadata> about_metadata(const AppHandle& app, ResourceId rid);

// Loop thread. The native menu behind the page's reference `[rid, kind]` (a Menu or a Submenu),
// made on first use and kept in step with the page's changes.
std::expected<std::shared_ptr<platform::Menu>, std::string> native_menu_for(
    const ipc::Invocation& call, const nlohmann::json& reference);

// The calling page's channel `id`; null when the application has no command bridge.
std::shared_ptr<ipc::Channel> page_channel(const ipc::Invocation& call, std::uint64_t id);

}  // namespace velmo::commands
