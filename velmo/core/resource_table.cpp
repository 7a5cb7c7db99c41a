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

ResourceId ResourceTable::add(std::unique_ptr<Resource> resource, ResourceMaker maker) {
  std::lock_guard lock(mutex_);
  const ResourceId id = next_id_++;
  entries_.push_back({id, maker, std::move(resource)});
  return id;
}

bool ResourceTable::release(ResourceId id, ResourceMaker by) {
  std::unique_ptr<Resource> taken;
  {
    std::lock_guard lock(mutex_);
    auto it = std::ranges::find(entries_, id, &Entry::id);
    if (it == entries_.end()) return false;
    if (by == ResourceMaker::page && it->maker != ResourceMaker::page) return false;
    taken = std::move(it->resource);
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
  auto it = std::ranges::find(entries_, id, &Entry::id);
  if (it == entries_.end()) return false;
  read(*it->resource);
  return true;
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace velmo
