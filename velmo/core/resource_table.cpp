#include "velmo/core/resource_table.h"

#include <algorithm>

namespace velmo {
namespace {

class FunctionResource final : public Resource {
 public:
  explicit FunctionResource(std::move_only_function<void()> release)
      : release_(std::move(release)) {}
  ~FunctionResource() override {
    if (release_) release_();
  }

 private:
  std::move_only_function<void()> release_;
};

}  // namespace

std::unique_ptr<Resource> make_resource(std::move_only_function<void()> release) {
  return std::make_unique<FunctionResource>(std::move(release));
}

ResourceTable::~ResourceTable() {
  release_all();
}

ResourceId ResourceTable::add(std::unique_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const ResourceId id = next_id_++;
  entries_.emplace_back(id, std::move(resource));
  return id;
}

bool ResourceTable::release(ResourceId id) {
  std::unique_ptr<Resource> taken;
  {
    std::lock_guard lock(mutex_);
    auto it = std::ranges::find(entries_, id, &decltype(entries_)::value_type::first);
    if (it == entries_.end()) return false;
    taken = std::move(it->second);
    entries_.erase(it);
  }
  return true;
}

void ResourceTable::release_all() {
  decltype(entries_) taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(entries_);
  }
  while (!taken.empty()) taken.pop_back();
}

bool ResourceTable::visit(ResourceId id, const std::function<void(const Resource&)>& read) const {
  std::lock_guard lock(mutex_);
  auto it = std::ranges::find(entries_, id, &decltype(entries_)::value_type::first);
  if (it == entries_.end()) return false;
  read(*it->second);
  return true;
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace velmo
