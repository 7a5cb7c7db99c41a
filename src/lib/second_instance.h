#pragma once

#include <string>
#include <vector>

#include "velmo/core/handles.h"

namespace orvanel {

// The running copy's answer to a second launch: raise the window "main". What the other copy
// handed over (its arguments, program path first, and its working directory) means nothing
// here, "--minimized" included, and is dropped unread. Loop thread; keeps no state.
void on_second_instance(const velmo::AppHandle& app, std::vector<std::string> arguments,
                        std::string directory);

// The same, for a caller that hands its one hand-off over by value.
void on_second_instance_once(const velmo::AppHandle& app, std::vector<std::string>&& arguments,
                             std::string&& directory);

}  // namespace orvanel
