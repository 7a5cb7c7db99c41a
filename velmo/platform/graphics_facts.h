#pragma once

// The rendering hardware as the system describes it; each system's folder implements this.

#include <filesystem>

#include "velmo/platform/backend.h"

namespace velmo::platform {

// Where the system lists its render nodes and their drivers; tests point these elsewhere.
struct GraphicsFolders {
  std::filesystem::path devices = "/dev/dri";
  std::filesystem::path classes = "/sys/class/drm";
};

// Reads folder listings, links and the environment only; never opens a device or a driver.
GraphicsFacts read_graphics_facts(const GraphicsFolders& folders = {});

}  // namespace velmo::platform
