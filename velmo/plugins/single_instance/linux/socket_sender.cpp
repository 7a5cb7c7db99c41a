#include "velmo/plugins/single_instance/linux/socket_sender.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <thread>

#include "velmo/platform/posix/unique_fd.h"
#include "velmo/plugins/single_instance/linux/frame.h"

namespace velmo::plugins::single_instance::linux_impl {

using platform::posix::UniqueFd;
namespace {

using clock = std::chrono::steady_clock;

// Waits for `events` on `fd` until `deadline`; false when the time ran out.
bool wait_for(int fd, short events, clock::time_point deadline, bool& timed_out) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      return false;
    }
    pollfd watched{.fd = fd, .events = events};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

class SocketLink final : public ReceiverLink {
 public:
  explicit SocketLink(UniqueFd fd) : fd_(std::move(fd)) {}

  SendOutcome send(std::uint64_t tag, std::span<const std::uint8_t> payload,
                   std::chrono::milliseconds limit) override {
    if (tag > std::numeric_limits<std::uint32_t>::max() || payload.size() > max_frame_payload) {
      return SendOutcome::failed;
    }
    const auto deadline = clock::now() + limit;
    bool timed_out = false;
    const auto frame = encode_frame(static_cast<std::uint32_t>(tag), payload);
    std::size_t sent = 0;
    while (sent < frame.size()) {
      const ssize_t n = ::send(fd_.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!wait_for(fd_.get(), POLLOUT, deadline, timed_out)) break;
      } else {
        return SendOutcome::failed;
      }
    }
    if (sent < frame.size()) return timed_out ? SendOutcome::timed_out : SendOutcome::failed;

    std::array<std::uint8_t, answer_size> answer{};
    std::size_t got = 0;
    while (got < answer.size()) {
      const ssize_t n = ::recv(fd_.get(), answer.data() + got, answer.size() - got, 0);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0) {
        return SendOutcome::failed;  // closed without an answer: the frame was refused
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!wait_for(fd_.get(), POLLIN, deadline, timed_out)) {
          return timed_out ? SendOutcome::timed_out : SendOutcome::failed;
        }
      } else {
        return SendOutcome::failed;
      }
    }
    return SendOutcome::answered;
  }

 private:
  UniqueFd fd_;
};

}  // namespace

std::unique_ptr<ReceiverLink> SocketSenderPlatform::find_receiver() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = socket_path_.native();
  if (text.empty() || text.size() >= sizeof(address.sun_path)) return nullptr;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return nullptr;
  int result = 0;
  do {
    result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (result != 0 && errno == EINTR);
  // A Unix socket connects at once or not at all; EAGAIN means a full backlog, so search again.
  if (result != 0) return nullptr;

  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      credentials.uid != expected_uid_) {
    return nullptr;
  }
  return std::make_unique<SocketLink>(std::move(fd));
}

void SocketSenderPlatform::wait(std::chrono::milliseconds interval) {
  std::this_thread::sleep_for(interval);
}

}  // namespace velmo::plugins::single_instance::linux_impl
