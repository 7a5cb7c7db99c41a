#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "velmo/diag/error.h"
#include "velmo/plugins/single_instance/protocol/names.h"
#include "velmo/plugins/single_instance/protocol/sender.h"

namespace velmo::plugins::single_instance {

// The receiver's handling of one message: the tag and the payload in, the answer out. Called on
// a thread of the platform's, one message at a time; the next message waits until it returns.
using Delivery = std::function<std::uint32_t(std::uint64_t tag, std::span<const std::uint8_t>)>;

// The system side of the facility, one implementation per platform. The lock and the receiver
// live as long as this object; destroying it releases the lock first, then the receiver.
class InstancePlatform {
 public:
  virtual ~InstancePlatform() = default;

  // Takes the instance lock. True when another copy holds it: this copy is a second copy. A lock
  // that cannot be made at all leaves this copy the first one, without the lock.
  virtual bool another_copy_running() = 0;

  // First copy: makes the message endpoint another copy searches for. A failure leaves the copy
  // running unfound; the caller does not treat it as an error.
  virtual Result<void> open_receiver(Delivery delivery) = 0;

  // Second copy.
  virtual std::unique_ptr<SenderPlatform> sender() = 0;
  virtual std::string current_directory() = 0;
  virtual std::vector<std::string> arguments() = 0;
};

struct PlatformOptions {
  // Where the lock and the endpoint live, on platforms that keep them in a folder; nothing: the
  // user's own runtime folder.
  std::optional<std::filesystem::path> folder;
};

std::unique_ptr<InstancePlatform> make_instance_platform(const InstanceNames& names,
                                                         const PlatformOptions& options);

}  // namespace velmo::plugins::single_instance
