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

// Who made a resource. The application's own (the facilities' locks, the shell's tray icon) are
// out of a page's reach: a page releases only what pages made.
enum class ResourceMaker { application, page };

// Any thread. Released resources are destroyed outside the lock, newest first.
class ResourceTable {
 public:
  ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;
  ~ResourceTable();

  ResourceId add(std::unique_ptr<Resource> resource,
                 ResourceMaker maker = ResourceMaker::application);
  // True when the id was held (and, for a page, made by one); the resource is released.
  bool release(ResourceId id, ResourceMaker by = ResourceMaker::application);
  void release_all();
  std::size_t size() const;
  // Calls `read` with the resource held under `id`, under the table's lock: `read` must not
  // reach the table. False when the id is not held.
  bool visit(ResourceId id, const std::function<void(const Resource&)>& read) const;

 private:
  mutable std::mutex mutex_;
  ResourceId next_id_ = 1;
  struct Entry {
    ResourceId id;
    ResourceMaker maker;
    std::unique_ptr<Resource> resource;
  };
  std::vector<Entry> entries_;
};

}  // namespace velmo
