#include <sys/eventfd.h>

#include <atomic>
#include <thread>

#include "velmo/platform/process_arguments.h"
#include "velmo/plugins/single_instance/linux/instance_lock.h"
#include "velmo/plugins/single_instance/linux/process_info.h"
#include "velmo/plugins/single_instance/linux/runtime_folder.h"
#include "velmo/plugins/single_instance/linux/socket_listener.h"
#include "velmo/plugins/single_instance/linux/socket_sender.h"
#include "velmo/plugins/single_instance/protocol/instance_platform.h"

namespace velmo::plugins::single_instance {
namespace {

using namespace linux_impl;

// Serves the socket on a thread of its own, so that no peer is ever read on the loop thread;
// the delivery decides how long each message waits for the loop.
class ReceiverThread {
 public:
  static Result<std::unique_ptr<ReceiverThread>> start(const std::filesystem::path& path,
                                                       Delivery delivery) {
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return fail(ErrorKind::system, "cannot create an eventfd: " + os_error_text(errno));
    auto listener = SocketListener::create(
        path,
        [delivery = std::move(delivery)](std::uint32_t tag, std::span<const std::uint8_t> payload) {
          return delivery(tag, payload);
        });
    if (!listener) return std::unexpected(listener.error());
    return std::make_unique<ReceiverThread>(std::move(*listener), std::move(wake));
  }

  ReceiverThread(std::unique_ptr<SocketListener> listener, UniqueFd wake)
      : listener_(std::move(listener)), wake_(std::move(wake)), thread_([this] { serve(); }) {}
  ReceiverThread(const ReceiverThread&) = delete;
  ReceiverThread& operator=(const ReceiverThread&) = delete;

  ~ReceiverThread() {
    stopping_ = true;
    const std::uint64_t one = 1;
    (void)::write(wake_.get(), &one, sizeof(one));
    thread_.join();
  }

 private:
  void serve() {
    while (!stopping_) listener_->poll_once(std::chrono::hours(1), wake_.get());
  }

  std::unique_ptr<SocketListener> listener_;
  UniqueFd wake_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

class LinuxInstancePlatform final : public InstancePlatform {
 public:
  LinuxInstancePlatform(const InstanceNames& names, const PlatformOptions& options)
      : names_(names) {
    if (options.folder) {
      folder_ = *options.folder;
    } else if (auto found = runtime_folder()) {
      folder_ = *found;
    }
  }

  ~LinuxInstancePlatform() override {
    lock_.reset();
    receiver_.reset();
  }

  bool another_copy_running() override {
    // Without a usable folder there is no lock to take: run as the first copy.
    if (folder_.empty()) return false;
    lock_.emplace(InstanceLock::try_take(folder_ / names_.lock));
    return lock_->state() == LockState::held_elsewhere;
  }

  Result<void> open_receiver(Delivery delivery) override {
    if (folder_.empty()) return fail(ErrorKind::system, "no runtime folder for the socket");
    auto receiver = ReceiverThread::start(folder_ / names_.window_title, std::move(delivery));
    if (!receiver) return std::unexpected(receiver.error());
    receiver_ = std::move(*receiver);
    return {};
  }

  std::unique_ptr<SenderPlatform> sender() override {
    return std::make_unique<SocketSenderPlatform>(folder_ / names_.window_title);
  }
  std::string current_directory() override { return linux_impl::current_directory(); }
  std::vector<std::string> arguments() override { return platform::process_arguments(); }

 private:
  InstanceNames names_;
  std::filesystem::path folder_;
  std::optional<InstanceLock> lock_;
  std::unique_ptr<ReceiverThread> receiver_;
};

}  // namespace

std::unique_ptr<InstancePlatform> make_instance_platform(const InstanceNames& names,
                                                         const PlatformOptions& options) {
  return std::make_unique<LinuxInstancePlatform>(names, options);
}

}  // namespace velmo::plugins::single_instance
