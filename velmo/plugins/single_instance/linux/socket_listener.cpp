#include "velmo/plugins/single_instance/linux/socket_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmo::plugins::single_instance::linux_impl {
namespace {

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof(address.sun_path)) {
    return fail(ErrorKind::invalid, "socket path too long for the system: " + text);
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

bool peer_is(int fd, uid_t uid) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof(credentials) && credentials.uid == uid;
}

}  // namespace

Result<std::unique_ptr<SocketListener>> SocketListener::create(const std::filesystem::path& path,
                                                               FrameHandler handler,
                                                               ListenerLimits limits) {
  auto address = socket_address(path);
  if (!address) return std::unexpected(address.error());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return fail(ErrorKind::system, "cannot create a socket: " + os_error_text(errno));

  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      return fail(ErrorKind::invalid, "not a socket, left in place: " + path.string());
    }
    ::unlink(path.c_str());
  }
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    return fail(ErrorKind::system,
                "cannot bind the socket " + path.string() + ": " + os_error_text(errno));
  }
  struct stat bound {};
  if (::lstat(path.c_str(), &bound) != 0) {
    return fail(ErrorKind::system, "the socket vanished after binding: " + path.string());
  }
  // From here on the listener owns the file and removes it on every way out.
  auto listener = std::make_unique<SocketListener>(Key(), std::move(fd), path, bound.st_dev,
                                                   bound.st_ino, std::move(handler), limits);
  if (::listen(listener->fd(), SOMAXCONN) != 0) {
    return fail(ErrorKind::system,
                "cannot listen on the socket " + path.string() + ": " + os_error_text(errno));
  }
  return listener;
}

SocketListener::~SocketListener() {
  struct stat now {};
  // Another copy may already have replaced the file with its own socket after we let the lock go.
  if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_) {
    ::unlink(path_.c_str());
  }
}

void SocketListener::poll_once(std::chrono::milliseconds timeout, int wake_fd) {
  using clock = std::chrono::steady_clock;
  auto now = clock::now();
  for (const Connection& connection : connections_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(connection.deadline - now);
    timeout = std::max(std::chrono::milliseconds(0), std::min(timeout, left));
  }

  std::vector<pollfd> watched;
  watched.reserve(connections_.size() + 2);
  const bool may_accept = connections_.size() < limits_.max_connections;
  watched.push_back(pollfd{.fd = may_accept ? listen_fd_.get() : -1, .events = POLLIN});
  for (const Connection& connection : connections_) {
    watched.push_back(pollfd{.fd = connection.fd.get(), .events = POLLIN});
  }
  watched.push_back(pollfd{.fd = wake_fd, .events = POLLIN});
  const auto wait_ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60'000);
  const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(wait_ms));
  if (ready < 0) return;  // EINTR and the like: the caller simply polls again

  // Peers first: one that sent its frame in time is served even when the listener was busy
  // past its deadline.
  std::vector<Connection> kept;
  kept.reserve(connections_.size());
  clock::duration busy{};
  for (std::size_t i = 0; i < connections_.size(); ++i) {
    Connection& connection = connections_[i];
    if (watched[i + 1].revents != 0 && !read_ready(connection, busy)) continue;
    kept.push_back(std::move(connection));
  }
  // While a hand-off waited for its answer no other peer could be read: that time is not theirs.
  now = clock::now();
  std::erase_if(kept, [&](Connection& connection) {
    connection.deadline += busy;
    return now >= connection.deadline;
  });
  connections_ = std::move(kept);

  if (may_accept && (watched[0].revents & POLLIN) != 0) accept_ready();
}

void SocketListener::accept_ready() {
  while (connections_.size() < limits_.max_connections) {
    UniqueFd peer(::accept4(listen_fd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!peer) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nothing more waiting; anything else: try again next time
    }
    // The runtime folder keeps others out already; this also covers a folder that does not.
    if (!peer_is(peer.get(), limits_.peer_uid)) continue;
    connections_.push_back(Connection{
        .fd = std::move(peer),
        .reader = FrameReader(limits_.max_payload),
        .deadline = std::chrono::steady_clock::now() + limits_.read_deadline,
    });
  }
}

bool SocketListener::read_ready(Connection& connection, std::chrono::steady_clock::duration& busy) {
  std::uint8_t buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::recv(connection.fd.get(), buffer, sizeof(buffer), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    if (got == 0) return false;  // the peer left before its frame was whole
    connection.reader.feed(std::span(buffer, static_cast<std::size_t>(got)));
    switch (connection.reader.state()) {
      case FrameReader::State::need_more: continue;
      case FrameReader::State::too_large: return false;
      case FrameReader::State::complete: {
        const auto started = std::chrono::steady_clock::now();
        const auto answer =
            encode_answer(handler_(connection.reader.tag(), connection.reader.payload()));
        busy += std::chrono::steady_clock::now() - started;
        // Four bytes into a fresh socket's empty buffer; a peer that cannot take them has gone.
        (void)::send(connection.fd.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
        return false;
      }
    }
  }
}

}  // namespace velmo::plugins::single_instance::linux_impl
