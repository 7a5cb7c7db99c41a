#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "velmo/plugins/notification/rules/desktop_notifier.h"

namespace velmo::plugins::notification::testing_support {

// A desktop that keeps what it is asked to show; the test answers in the user's place.
class RecordingNotifier final : public DesktopNotifier {
 public:
  struct Shown {
    ToastRequest request;
    AnswerSink answer;  // empty: not waiting
  };

  Result<void> show(ToastRequest request, AnswerSink answer) override {
    if (refusal) return std::unexpected(*refusal);
    std::lock_guard lock(mutex_);
    shown.push_back(Shown{std::move(request), std::move(answer)});
    return {};
  }

  std::optional<Error> refusal;
  std::vector<Shown> shown;

 private:
  std::mutex mutex_;
};

}  // namespace velmo::plugins::notification::testing_support
