#pragma once

#include <string>
#include <string_view>

namespace velmo::plugins::single_instance {

// The three names another copy looks for: each is the application identifier followed at once by
// a fixed suffix, with nothing else added.
struct InstanceNames {
  std::string lock;          // "<id>-sim"
  std::string window_class;  // "<id>-sic"
  std::string window_title;  // "<id>-siw"; the socket's name on Linux
};

InstanceNames instance_names(std::string_view identifier);

}  // namespace velmo::plugins::single_instance
