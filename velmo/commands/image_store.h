#pragma once

// Images a page made, held as resources of the application until the page closes them.

#include <memory>
#include <optional>

#include "velmo/core/resource_table.h"
#include "velmo/platform/backend.h"

namespace velmo::commands {

// Any thread. The image lives until its id is released from `table`.
ResourceId add_image(ResourceTable& table, platform::RgbaImage image);
// The image held under `id` in `table`, or null when the id is not an open image.
std::shared_ptr<const platform::RgbaImage> find_image(const ResourceTable& table, ResourceId id);

}  // namespace velmo::commands
