#include "src/lib/second_instance.h"

#include <utility>

#include "src/lib/main_window.h"

namespace orvanel {

void on_second_instance(const velmo::AppHandle& app, std::vector<std::string> /*arguments*/,
                        std::string /*directory*/) {
  raise_main_window(app);
}

void on_second_instance_once(const velmo::AppHandle& app, std::vector<std::string>&& arguments,
                             std::string&& directory) {
  on_second_instance(app, std::move(arguments), std::move(directory));
}

}  // namespace orvanel
