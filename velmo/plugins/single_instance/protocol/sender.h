#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace velmo::plugins::single_instance {

// How long a second copy looks for the first one: 40 searches, with a wait after each one that
// finds nothing (about a second in all), then it gives up without sending.
inline constexpr int search_attempts = 40;
inline constexpr std::chrono::milliseconds search_interval{25};
// How long a second copy waits for the first copy to take the hand-off and answer.
inline constexpr std::chrono::milliseconds send_limit{10'000};

enum class SendOutcome {
  answered,   // the receiver took the message and answered
  timed_out,  // no answer within the limit
  failed,     // the link broke or the system refused
};

// A found receiver, ready for one message.
class ReceiverLink {
 public:
  virtual ~ReceiverLink() = default;
  // Blocks until the receiver has answered or `limit` has passed.
  virtual SendOutcome send(std::uint64_t tag, std::span<const std::uint8_t> payload,
                           std::chrono::milliseconds limit) = 0;
};

// What the sender needs of the system; a fake in tests.
class SenderPlatform {
 public:
  virtual ~SenderPlatform() = default;
  // One search. Nothing when no receiver can be reached right now.
  virtual std::unique_ptr<ReceiverLink> find_receiver() = 0;
  virtual void wait(std::chrono::milliseconds interval) = 0;
};

struct SendReport {
  int searches = 0;
  // Nothing when no receiver was found and so nothing was sent.
  std::optional<SendOutcome> outcome;
};

// Searches for the running copy and hands `payload` over with the zero-separated tag. The
// caller ends the process with code 0 whatever the report says.
SendReport send_hand_off(SenderPlatform& platform, std::span<const std::uint8_t> payload);

}  // namespace velmo::plugins::single_instance
