#pragma once

// Work that must happen on the loop thread, with its result sent back on a one-shot channel.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "velmo/core/handles.h"

namespace velmo {

inline constexpr std::string_view handover_failure_text =
    "runtime error: failed to send message to the webview";
inline constexpr std::string_view no_reply_text = "failed to receive message";

namespace detail {

// One value at most, from one sender to one receiver. Dropping the sender unsent closes it.
template <class T>
class OneShot {
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<T> value;
    bool closed = false;
  };

 public:
  class Sender {
   public:
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) noexcept = delete;
    ~Sender() { close(std::nullopt); }
    void send(T value) { close(std::move(value)); }

   private:
    void close(std::optional<T> value) {
      if (!state_) return;
      {
        std::lock_guard lock(state_->mutex);
        if (value) state_->value = std::move(value);
        state_->closed = true;
      }
      state_->ready.notify_all();
      state_.reset();
    }
    std::shared_ptr<State> state_;
  };

  OneShot() : state_(std::make_shared<State>()) {}
  Sender sender() const { return Sender(state_); }

  // Blocks without a time limit until the sender sent or went away.
  std::optional<T> receive() {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return state_->closed; });
    return std::move(state_->value);
  }

 private:
  std::shared_ptr<State> state_;
};

// Inline on the loop thread, posted from any other.
Result<void> hand_over(const AppHandle& app, platform::Task task);

// Gives `native` up on the loop thread; at once when already there or when the loop has gone.
void release_on_loop(const std::weak_ptr<AppCore>& app, std::shared_ptr<void> native);

}  // namespace detail

// Runs `task` (returning Result<T>) on the loop thread and waits for its result. Safe from any
// thread; on the loop thread it runs inside the call, so it never blocks there.
template <class T, class F>
Result<T> run_on_loop(const AppHandle& app, F task) {
  detail::OneShot<Result<T>> channel;
  platform::Task job = [task = std::move(task), reply = channel.sender()]() mutable {
    reply.send(task());
  };
  if (auto handed = detail::hand_over(app, std::move(job)); !handed) {
    return fail(ErrorKind::runtime, std::string(handover_failure_text));
  }
  auto reply = channel.receive();
  if (!reply) return fail(ErrorKind::runtime, std::string(no_reply_text));
  return std::move(*reply);
}

}  // namespace velmo
