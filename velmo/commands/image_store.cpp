#include "velmo/commands/image_store.h"

#include <map>
#include <mutex>
#include <utility>

namespace velmo::commands {
namespace {

// The resource table only owns and releases; this index lets commands read an image back. The
// table owns the image, the index only watches it, so a release anywhere ends the lookup too.
struct ImageIndex {
  std::mutex mutex;
  std::map<std::pair<const ResourceTable*, ResourceId>, std::weak_ptr<const platform::RgbaImage>>
      entries;
};

// Every image holds the index too: a table released during static destruction still finds it.
const std::shared_ptr<ImageIndex>& shared_index() {
  static const auto instance = std::make_shared<ImageIndex>();
  return instance;
}

ImageIndex& index() {
  return *shared_index();
}

class ImageResource final : public Resource {
 public:
  explicit ImageResource(std::shared_ptr<const platform::RgbaImage> image)
      : image_(std::move(image)), index_(shared_index()) {}
  ~ImageResource() override {
    // Entries of released images are dropped here so the index never grows past the open ones.
    const platform::RgbaImage* raw = image_.get();
    image_.reset();
    auto& idx = *index_;
    std::lock_guard lock(idx.mutex);
    std::erase_if(idx.entries, [raw](const auto& entry) {
      return entry.second.expired() || entry.second.lock().get() == raw;
    });
  }

 private:
  std::shared_ptr<const platform::RgbaImage> image_;
  std::shared_ptr<ImageIndex> index_;
};

}  // namespace

ResourceId add_image(ResourceTable& table, platform::RgbaImage image) {
  auto shared = std::make_shared<const platform::RgbaImage>(std::move(image));
  std::weak_ptr<const platform::RgbaImage> watch = shared;
  auto& idx = index();
  // Held across add() so no lookup sees the id before the index knows it.
  std::lock_guard lock(idx.mutex);
  const ResourceId id = table.add(std::make_unique<ImageResource>(std::move(shared)));
  idx.entries[{&table, id}] = std::move(watch);
  return id;
}

std::shared_ptr<const platform::RgbaImage> find_image(const ResourceTable& table, ResourceId id) {
  auto& idx = index();
  std::lock_guard lock(idx.mutex);
  auto found = idx.entries.find({&table, id});
  if (found == idx.entries.end()) return nullptr;
  return found->second.lock();
}

}  // namespace velmo::commands
