#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmo {

// Something the application holds until its exit clean-up; releasing it is destroying it.
class Resource {
 public:
  virtual ~Resource() = default;
};

// A resource whose release is one function, run once.
std::unique_ptr<Resource> make_resource(std::move_only_function<void()> release);

using ResourceId = std::uint64_t;

// Any thread. Released resources are destroyed outside the lock, newest first.
class ResourceTable {
 public:
  ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;
  ~ResourceTable();

  ResourceId add(std::unique_ptr<Resource> resource);
  // True when the id was held; the resource is released.
  bool release(ResourceId id);
  void release_all();
  std::size_t size() const;
  // Calls `read` with the resource held under `id`, under the table's lock: `read` must not
  // reach the table. False when the id is not held.
  bool visit(ResourceId id, const std::function<void(const Resource&)>& read) const;

 private:
  mutable std::mutex mutex_;
  ResourceId next_id_ = 1;
  std::vector<std::pair<ResourceId, std::unique_ptr<Resource>>> entries_;
};

}  // namespace velmo
