#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "velmo/diag/error.h"
#include "velmo/platform/posix/unique_fd.h"
#include "velmo/plugins/single_instance/linux/frame.h"

namespace velmo::plugins::single_instance::linux_impl {

using platform::posix::UniqueFd;

// The first copy's end of the socket. Returns the answer to send back; it may block, and while
// it does the next peers wait in the backlog, as window messages wait for a busy thread.
using FrameHandler =
    std::function<std::uint32_t(std::uint32_t tag, std::span<const std::uint8_t> payload)>;

struct ListenerLimits {
  std::uint32_t max_payload = max_frame_payload;
  // From accept to the last byte of the frame; a slower peer is dropped. Time the handler
  // spends on other peers' frames is added, so a peer waiting behind a slow answer keeps its own.
  std::chrono::milliseconds read_deadline{2000};
  // Peers being read at once; more wait in the backlog.
  std::size_t max_connections = 16;
  // Only peers running as this user are served.
  uid_t peer_uid = ::geteuid();
};

// A listening Unix stream socket that serves one frame per connection. Never blocks on a peer:
// every socket is non-blocking, and a peer that sends too much, too little or too slowly is
// dropped without an answer while the others go on being served.
//
// Thread rule: one thread drives it (poll_once); the handler runs on that thread.
class SocketListener {
 public:
  // Binds `path`. A socket file already there is a leftover of a copy that no longer holds the
  // lock (the caller holds it), so it is replaced; anything else there is refused.
  static Result<std::unique_ptr<SocketListener>> create(const std::filesystem::path& path,
                                                        FrameHandler handler,
                                                        ListenerLimits limits = {});
  struct Key {
    explicit Key() = default;
  };
  SocketListener(Key, UniqueFd fd, std::filesystem::path path, dev_t dev, ino_t ino,
                 FrameHandler handler, ListenerLimits limits)
      : listen_fd_(std::move(fd)),
        path_(std::move(path)),
        dev_(dev),
        ino_(ino),
        handler_(std::move(handler)),
        limits_(limits) {}
  SocketListener(const SocketListener&) = delete;
  SocketListener& operator=(const SocketListener&) = delete;
  // Removes the socket file only while it is still the one this listener bound.
  ~SocketListener();

  int fd() const { return listen_fd_.get(); }

  // Waits up to `timeout` (less when a peer's deadline comes sooner) for the socket or a peer,
  // then accepts, reads, answers and drops what is ready. Zero only looks. A readable `wake_fd`
  // ends the wait early; it is not read.
  void poll_once(std::chrono::milliseconds timeout, int wake_fd = -1);

  std::size_t open_connections() const { return connections_.size(); }

 private:
  struct Connection {
    UniqueFd fd;
    FrameReader reader;
    std::chrono::steady_clock::time_point deadline;
  };

  void accept_ready();
  // False when the connection is finished, served or dropped. Adds the handler's time to `busy`.
  bool read_ready(Connection& connection, std::chrono::steady_clock::duration& busy);

  UniqueFd listen_fd_;
  std::filesystem::path path_;
  dev_t dev_;
  ino_t ino_;
  FrameHandler handler_;
  ListenerLimits limits_;
  std::vector<Connection> connections_;
};

}  // namespace velmo::plugins::single_instance::linux_impl
