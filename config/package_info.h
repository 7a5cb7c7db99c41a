#pragma once

#include <string>
#include <string_view>

#include "config/semantic_version.h"

namespace orvanel::config {

// What the package says about itself; the autostart entry is named after `name`.
struct PackageInfo {
  std::string name;
  SemanticVersion version;
  // Fixed texts in the program's constant data.
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

}  // namespace orvanel::config
