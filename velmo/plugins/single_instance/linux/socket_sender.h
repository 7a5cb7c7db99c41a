#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "velmo/plugins/single_instance/protocol/sender.h"

namespace velmo::plugins::single_instance::linux_impl {

// The second copy's side: a search is one connection attempt to the first copy's socket.
class SocketSenderPlatform final : public SenderPlatform {
 public:
  explicit SocketSenderPlatform(std::filesystem::path socket_path, uid_t expected_uid = ::geteuid())
      : socket_path_(std::move(socket_path)), expected_uid_(expected_uid) {}

  // Nothing while no socket listens there (or its backlog is full, or it runs as another user).
  std::unique_ptr<ReceiverLink> find_receiver() override;
  void wait(std::chrono::milliseconds interval) override;

 private:
  std::filesystem::path socket_path_;
  uid_t expected_uid_;
};

}  // namespace velmo::plugins::single_instance::linux_impl
