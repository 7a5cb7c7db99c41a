#include "velmo/core/events.h"

#include "velmo/diag/fatal.h"

namespace velmo {

void CloseAnswerChannel::send(bool prevent) {
  std::unique_lock lock(mutex_);
  if (receiver_gone_) {
    lock.unlock();
    fatal("failed to send the close-request answer: the receiving end is gone");
  }
  answers_.push_back(prevent);
}

std::optional<bool> CloseAnswerChannel::take_first_and_close() {
  std::lock_guard lock(mutex_);
  receiver_gone_ = true;
  std::optional<bool> first;
  if (!answers_.empty()) first = answers_.front();
  answers_.clear();
  return first;
}

}  // namespace velmo
