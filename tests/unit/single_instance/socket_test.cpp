/*
 * Runs the Unix socket side of the hand-off over real sockets in a temporary folder: a listener
 * takes framed messages, passes tag and payload to a handler and sends the handler's number back
 * as the answer. Most tests let ServedListener poll on its own thread while the test plays the
 * peer, through raw socket helpers or through the real sender. Two tests do without that thread,
 * one to poll by hand and one to leave the listener unpolled, because they depend on when the
 * listener is busy. The last test feeds the frame reader directly, without a socket.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "temp_folder.h"
#include "velmo/plugins/single_instance/linux/frame.h"
#include "velmo/plugins/single_instance/linux/socket_listener.h"
#include "velmo/plugins/single_instance/linux/socket_sender.h"

namespace velmo::plugins::single_instance::linux_impl {
namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;

struct Received {
  std::uint32_t tag;
  std::vector<std::uint8_t> payload;
};

// A listener driven by a thread of its own, as the facility drives it; records every frame.
class ServedListener {
 public:
  // The handler captures this and runs on the polling thread, so the object has to stay where it
  // was built until the destructor has joined that thread.
  explicit ServedListener(const std::filesystem::path& path, ListenerLimits limits = {},
                          std::chrono::milliseconds handler_delay = 0ms) {
    auto made = SocketListener::create(
        path,
        [this, handler_delay](std::uint32_t tag, std::span<const std::uint8_t> payload) {
          // The delay comes before the lock, so a slow handler does not block wait_for_frames() or
          // received().
          std::this_thread::sleep_for(handler_delay);
          {
            std::lock_guard lock(mutex_);
            received_.push_back({tag, {payload.begin(), payload.end()}});
          }
          changed_.notify_all();
          return std::uint32_t{1};
        },
        limits);
    // A failed create is reported as a test failure and leaves the thread unstarted; the
    // destructor's joinable() check covers that case.
    if (!made) {
      ADD_FAILURE() << made.error().message;
      return;
    }
    listener_ = std::move(*made);
    thread_ = std::thread([this] {
      while (!stop_) listener_->poll_once(10ms);
    });
  }
  // The thread must be joined before the members go, since it still uses listener_, and its
  // handler uses mutex_ and received_. An idle poll lasts about 10 ms, which bounds the usual wait
  // here.
  ~ServedListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // Returns false when the limit passes first. The predicate is tested before waiting, so frames
  // recorded earlier count and their notification is not missed.
  bool wait_for_frames(std::size_t count, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
  }
  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::unique_ptr<SocketListener> listener_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> received_;
  std::thread thread_;
};

// The address starts zeroed and the copy stops one byte short, so sun_path stays terminated; a
// longer path would be cut and name another file. A failed connect is recorded, and the descriptor
// is returned all the same.
UniqueFd connect_to(const std::filesystem::path& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ADD_FAILURE() << "connect: " << std::strerror(errno);
  }
  return fd;
}

// MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would end the
// test program. The ASSERT leaves only this helper, so the calling test goes on after a failure.
void send_bytes(int fd, std::span<const std::uint8_t> bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

// The answer, or nothing when the listener closed the connection without one.
std::optional<std::uint32_t> answer_of(int fd, std::chrono::milliseconds limit = 5s) {
  std::array<std::uint8_t, answer_size> answer{};
  std::size_t got = 0;
  // A stream may deliver the answer in pieces, so reading goes on until it is full. The limit
  // applies to each wait, not to the whole answer.
  while (got < answer.size()) {
    pollfd watched{.fd = fd, .events = POLLIN};
    if (::poll(&watched, 1, static_cast<int>(limit.count())) <= 0) {
      ADD_FAILURE() << "no answer and no close in time";
      return std::nullopt;
    }
    const ssize_t n = ::recv(fd, answer.data() + got, answer.size() - got, 0);
    // Zero is an orderly close and a negative result an error such as a reset; both count as no
    // answer, even after part of one has arrived.
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return decode_answer(answer);
}

std::vector<std::uint8_t> good_frame() {
  const std::vector<std::uint8_t> payload = {'/', 0, 'a', 'p', 'p'};
  return encode_frame(1543, payload);
}

// Builds a frame that announces `length` payload bytes but carries none. The length overwrites
// bytes 4 to 7, lowest byte first, so 5 becomes 05 00 00 00.
std::vector<std::uint8_t> header(std::uint32_t tag, std::uint32_t length) {
  auto frame = encode_frame(tag, {});
  for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return frame;
}

class SingleInstanceSocket : public ::testing::Test {
 protected:
  TempFolder folder;
  // Initialised from folder, which therefore has to be declared first.
  std::filesystem::path path = folder.path() / "com.example.app-siw";
};

TEST_F(SingleInstanceSocket, FrameFromAnotherThreadIsServedAndAnswered) {
  ServedListener listener(path);
  std::thread peer([&] {
    UniqueFd fd = connect_to(path);
    send_bytes(fd.get(), good_frame());
    EXPECT_EQ(answer_of(fd.get()), 1u);
  });
  peer.join();
  ASSERT_TRUE(listener.wait_for_frames(1));
  const auto received = listener.received();
  EXPECT_EQ(received[0].tag, 1543u);
  EXPECT_EQ(received[0].payload, (std::vector<std::uint8_t>{'/', 0, 'a', 'p', 'p'}));
}

TEST_F(SingleInstanceSocket, FrameArrivingInPiecesIsReassembled) {
  ServedListener listener(path);
  UniqueFd fd = connect_to(path);
  const auto frame = encode_frame(7, std::vector<std::uint8_t>(300, 'x'));
  // The 300 payload bytes alone need at least four sends of 97; min keeps the last piece inside
  // the frame.
  for (std::size_t at = 0; at < frame.size(); at += 97) {
    send_bytes(fd.get(),
               std::span(frame).subspan(at, std::min<std::size_t>(97, frame.size() - at)));
    // The pause gives the listener time to read each piece by itself instead of finding several
    // joined in the buffer.
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(answer_of(fd.get()), 1u);
  ASSERT_TRUE(listener.wait_for_frames(1));
  EXPECT_EQ(listener.received()[0].tag, 7u);
  EXPECT_EQ(listener.received()[0].payload.size(), 300u);
}

struct BadPeer {
  const char* name;
  std::vector<std::uint8_t> bytes;
  // Oversized frames are refused on their header; short ones once the peer hangs up.
  bool hangs_up;
};

TEST_F(SingleInstanceSocket, MalformedFramesAreDroppedAndTheNextOneIsServed) {
  auto truncated = good_frame();
  truncated.pop_back();
  // The three bytes of the cut header are the start of tag 1543, which is 0x0607, lowest byte
  // first.
  const BadPeer peers[] = {
      {"length past the bound", header(1543, max_frame_payload + 1), false},
      {"length of four gigabytes", header(1543, 0xFFFFFFFFu), false},
      {"payload cut short", truncated, true},
      {"header cut short", {0x07, 0x06, 0x00}, true},
      {"nothing at all", {}, true},
  };
  ServedListener listener(path);
  std::size_t served = 0;
  for (const BadPeer& peer : peers) {
    {
      UniqueFd bad = connect_to(path);
      if (!peer.bytes.empty()) send_bytes(bad.get(), peer.bytes);
      // Closes only the sending direction: the listener sees the end of the input, while this side
      // can still read and notice the listener's close.
      if (peer.hangs_up) ::shutdown(bad.get(), SHUT_WR);
      EXPECT_EQ(answer_of(bad.get()), std::nullopt) << peer.name;
    }
    UniqueFd good = connect_to(path);
    send_bytes(good.get(), good_frame());
    EXPECT_EQ(answer_of(good.get()), 1u) << "after " << peer.name;
    // Counts good frames only, so the final comparison also shows that no malformed frame reached
    // the handler.
    ++served;
    ASSERT_TRUE(listener.wait_for_frames(served)) << peer.name;
  }
  EXPECT_EQ(listener.received().size(), served);
}

TEST_F(SingleInstanceSocket, SilentPeerIsDroppedAtItsDeadlineWhileOthersAreServed) {
  ListenerLimits limits;
  limits.read_deadline = 300ms;
  ServedListener listener(path, limits);
  UniqueFd silent = connect_to(path);
  const auto started = std::chrono::steady_clock::now();
  // Served while the silent peer still holds its connection.
  {
    UniqueFd good = connect_to(path);
    send_bytes(good.get(), good_frame());
    EXPECT_EQ(answer_of(good.get()), 1u);
  }
  EXPECT_EQ(answer_of(silent.get()), std::nullopt);
  // The clock starts after connect returns, when the listener may already be timing the peer, so
  // the measured time can fall a little short of the 300 ms deadline.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);
  EXPECT_EQ(listener.received().size(), 1u);
}

// The facility's handler waits for the event loop; a peer already accepted may send its frame
// meanwhile and must still get its full time to be read once the listener is free.
TEST_F(SingleInstanceSocket, PeerThatSendsWhileAHandOffWaitsIsServedAfterIt) {
  struct Case {
    const char* name;
    std::size_t payload;
  };
  const Case cases[] = {
      {"small frame, all of it in the socket's buffer", 5},
      // Only part of it fits; the rest follows once the listener reads again.
      {"largest frame, more than the socket's buffer", max_frame_payload},
  };
  ListenerLimits limits;
  limits.read_deadline = 300ms;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> second_frame = encode_frame(2, std::vector<std::uint8_t>(c.payload));
    UniqueFd second;
    std::thread second_sends;
    std::vector<std::uint32_t> tags;
    auto made = SocketListener::create(
        path,
        [&](std::uint32_t tag, std::span<const std::uint8_t>) {
          tags.push_back(tag);
          if (tags.size() == 1) {
            // Sent from another thread because the largest frame blocks until the listener reads
            // again, and the listener cannot read while this handler runs on the polling thread.
            second_sends = std::thread([&] { send_bytes(second.get(), second_frame); });
            // A loop busy for longer than a peer's whole read time.
            std::this_thread::sleep_for(3 * limits.read_deadline);
          }
          return static_cast<std::uint32_t>(tags.size());
        },
        limits);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    SocketListener& listener = **made;

    UniqueFd first = connect_to(path);
    second = connect_to(path);
    // Polled on the test's own thread, so the handler holds up the listener as a busy loop would.
    // The count of 100 polls keeps a missing connection from looping forever.
    for (int i = 0; i < 100 && listener.open_connections() < 2; ++i) listener.poll_once(50ms);
    ASSERT_EQ(listener.open_connections(), 2u) << "both peers should be accepted before sending";
    send_bytes(first.get(), good_frame());
    // Every wait of the listener ends at a deadline, so this ends once both peers are done.
    while (listener.open_connections() > 0) listener.poll_once(5s);
    // The thread exists only if the first frame reached the handler. It uses second and
    // second_frame, so it must end before they go out of scope.
    if (second_sends.joinable()) second_sends.join();

    EXPECT_EQ(tags, (std::vector<std::uint32_t>{1543, 2}));
    // The handler answers with the number of frames so far, so 1 and 2 tell the peers apart. The
    // answers wait in the sockets' buffers even though the listener has closed its ends.
    EXPECT_EQ(answer_of(first.get()), 1u);
    EXPECT_EQ(answer_of(second.get()), 2u);
  }
}

TEST_F(SingleInstanceSocket, PeerOfAnotherUserIsRefused) {
  ListenerLimits limits;
  limits.peer_uid = ::geteuid() + 1;  // so this process counts as someone else
  ServedListener listener(path, limits);
  UniqueFd peer = connect_to(path);
  // The listener may already have closed the connection, so the send can fail.
  const auto frame = good_frame();
  (void)::send(peer.get(), frame.data(), frame.size(), MSG_NOSIGNAL);
  EXPECT_EQ(answer_of(peer.get()), std::nullopt);
  EXPECT_TRUE(listener.received().empty());
}

TEST_F(SingleInstanceSocket, SocketFileIsReplacedWhenStaleAndRemovedOnlyWhenOurs) {
  // An ordinary file at the path makes create fail and is left in place; only a socket may be
  // replaced.
  std::ofstream(folder.path() / "plain").put('x');
  EXPECT_FALSE(SocketListener::create(folder.path() / "plain", {}).has_value());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "plain"));

  auto first = SocketListener::create(path, {});
  ASSERT_TRUE(first.has_value());
  // A later copy that took over the lock finds the file and binds its own socket there.
  auto second = SocketListener::create(path, {});
  ASSERT_TRUE(second.has_value());
  // The path now leads to the second listener's socket, so the first must recognise that the file
  // is no longer its own before removing anything.
  first->reset();
  EXPECT_TRUE(std::filesystem::exists(path)) << "removed a socket it did not make";
  second->reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SingleInstanceSocket, SenderFindsListenerAndGetsTheAnswer) {
  // The same sender is asked twice, so a search that found nothing must not spoil a later one.
  SocketSenderPlatform sender(path);
  EXPECT_EQ(sender.find_receiver(), nullptr) << "nothing listens yet";
  ServedListener listener(path);
  auto link = sender.find_receiver();
  ASSERT_NE(link, nullptr);
  const std::vector<std::uint8_t> payload = {'d', 0, 'p'};
  EXPECT_EQ(link->send(1543, payload, 5s), SendOutcome::answered);
  ASSERT_TRUE(listener.wait_for_frames(1));
  EXPECT_EQ(listener.received()[0].payload, payload);
}

TEST_F(SingleInstanceSocket, SenderGivesUpAtItsLimit) {
  // A first copy whose loop is busy: the connection sits in the backlog and nothing answers.
  auto busy = SocketListener::create(
      path, [](std::uint32_t, std::span<const std::uint8_t>) { return std::uint32_t{1}; });
  ASSERT_TRUE(busy.has_value());
  SocketSenderPlatform sender(path);
  auto link = sender.find_receiver();
  ASSERT_NE(link, nullptr);
  const auto started = std::chrono::steady_clock::now();
  const std::vector<std::uint8_t> payload = {'d'};
  EXPECT_EQ(link->send(1543, payload, 200ms), SendOutcome::timed_out);
  const auto took = std::chrono::steady_clock::now() - started;
  // The lower bound leaves 10 ms of slack below the 200 ms limit. The upper one is wide enough for
  // a slow machine and still catches a send that waits far beyond its limit.
  EXPECT_GE(took, 190ms);
  EXPECT_LT(took, 5s);
}

TEST_F(SingleInstanceSocket, SenderRefusesReceiverOfAnotherUser) {
  ServedListener listener(path);
  // The sender is told to expect a different user id from the one this process runs under, so it
  // must turn down a listener that is otherwise working.
  SocketSenderPlatform sender(path, ::geteuid() + 1);
  EXPECT_EQ(sender.find_receiver(), nullptr);
}

TEST(SingleInstanceFrame, ReaderTakesOnlyOneFrameInAnyPieces) {
  const std::vector<std::uint8_t> payload = {1, 2, 3, 0, 5};
  auto bytes = encode_frame(1542, payload);
  bytes.push_back(0xEE);  // after the frame: not the reader's
  // Tries each piece size from single bytes to everything at once. With pieces of one byte the
  // last feed holds only the extra 0xEE and must take nothing, so the total stays one below the
  // size.
  for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
    FrameReader reader;
    std::size_t taken = 0;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      taken += reader.feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    }
    EXPECT_EQ(reader.state(), FrameReader::State::complete) << piece;
    EXPECT_EQ(taken, bytes.size() - 1) << piece;
    EXPECT_EQ(reader.tag(), 1542u);
    EXPECT_EQ(std::vector<std::uint8_t>(reader.payload().begin(), reader.payload().end()), payload);
  }
  // With no payload to wait for, the frame is complete as soon as its header is.
  FrameReader empty;
  empty.feed(encode_frame(3, {}));
  EXPECT_EQ(empty.state(), FrameReader::State::complete);
  // With a bound of 4, an announced length of 5 is refused on the header alone, before any payload
  // arrives.
  FrameReader bounded(4);
  bounded.feed(header(1543, 5));
  EXPECT_EQ(bounded.state(), FrameReader::State::too_large);
}

}  // namespace
}  // namespace velmo::plugins::single_instance::linux_impl
