/*
 * Wraps images as resources so that the general table can hold them beside other kinds. add_image
 * moves the pixels into a shared const image, and find_image hands out further references to it.
 */
#include "velmo/commands/image_store.h"

#include <utility>

namespace velmo::commands {
namespace {

// The table owns the image, so a release anywhere ends the lookup too.
class ImageResource final : public Resource {
 public:
  explicit ImageResource(std::shared_ptr<const platform::RgbaImage> image)
      : image_(std::move(image)) {}
  const std::shared_ptr<const platform::RgbaImage>& image() const { return image_; }

 private:
  std::shared_ptr<const platform::RgbaImage> image_;
};

}  // namespace

ResourceId add_image(ResourceTable& table, platform::RgbaImage image) {
  return table.add(std::make_unique<ImageResource>(
                       std::make_shared<const platform::RgbaImage>(std::move(image))),
                   ResourceMaker::page);
}

std::shared_ptr<const platform::RgbaImage> find_image(const ResourceTable& table, ResourceId id) {
  std::shared_ptr<const platform::RgbaImage> found;
  (void)table.visit(id, [&](const Resource& resource) {
    // The cast filters by kind: an id of another resource gives null, as an unknown id does.
    // Copying the pointer during the visit lets the image outlive a later release of its id.
    if (const auto* image = dynamic_cast<const ImageResource*>(&resource)) found = image->image();
  });
  return found;
}

}  // namespace velmo::commands
