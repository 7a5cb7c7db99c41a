#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::plugins::autostart {

// The two start-up lists a start at log-on can stand in.
enum class Root { machine, user };

// A failed list operation. `text` is what the page receives; `access_denied` is what sends
// enable and disable on to the per-user list.
struct ListError {
  bool access_denied = false;
  std::string text;
};

template <class T>
using ListResult = std::expected<T, ListError>;

// What the system starts at log-on: `program`, then `arguments`, under `name`.
struct Entry {
  std::string name;
  std::string program;
  std::vector<std::string> arguments;
};

// One system's start-up lists. Each operation acts on one root and stops at its first failure,
// undoing nothing it has written. Implementations are called from several threads at once.
class StartupList {
 public:
  virtual ~StartupList() = default;
  // Writes the start value and, where the system keeps one for it, the approval.
  virtual ListResult<void> register_entry(Root root, const Entry& entry) = 0;
  // Removes the start value; one that is missing counts as removed. Approvals stay.
  virtual ListResult<void> remove_entry(Root root, std::string_view name) = 0;
  virtual ListResult<bool> start_value_present(Root root, std::string_view name) = 0;
  // True unless the system holds an approval for `name` that withholds it.
  virtual ListResult<bool> approved(Root root, std::string_view name) = 0;
};

}  // namespace velmo::plugins::autostart
