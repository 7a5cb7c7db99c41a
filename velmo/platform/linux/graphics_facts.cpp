#include "velmo/platform/graphics_facts.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace velmo::platform {
namespace {

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

GraphicsFacts read_graphics_facts(const GraphicsFolders& folders) {
  GraphicsFacts facts;
  std::error_code error;
  // A missing folder (no DRM at all, or a container without it) means no render node.
  for (std::filesystem::directory_iterator at(folders.devices, error), end; !error && at != end;
       at.increment(error)) {
    const std::string name = at->path().filename().string();
    if (!name.starts_with("renderD")) continue;
    std::error_code link_error;
    const auto driver =
        std::filesystem::read_symlink(folders.classes / name / "device" / "driver", link_error);
    facts.render_node_drivers.push_back(link_error ? std::string() : driver.filename().string());
  }
  // Listing order is the file system's; keep the facts the same from run to run.
  std::ranges::sort(facts.render_node_drivers);
  facts.libgl_always_software = environment("LIBGL_ALWAYS_SOFTWARE");
  facts.gallium_driver = environment("GALLIUM_DRIVER");
  return facts;
}

}  // namespace velmo::platform
