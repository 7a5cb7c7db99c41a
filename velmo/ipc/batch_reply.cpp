#include "velmo/ipc/batch_reply.h"

#include <utility>

#include "velmo/core/app_core.h"
#include "velmo/ipc/bridge.h"

namespace velmo::ipc {

BatchReply::BatchReply(const AppHandle& app, platform::ScriptReply reply,
                       std::shared_ptr<PageSet> pages, std::string label, std::uint64_t document)
    : app_(app.core()),
      reply_(std::move(reply)),
      pages_(std::move(pages)),
      label_(std::move(label)),
      document_(document) {}

Responder::Sink BatchReply::sink(const Request& call) {
  return [self = shared_from_this(), callback = call.callback, error = call.error](
             bool ok, nlohmann::json value) { self->answer(callback, error, ok, value); };
}

void BatchReply::answer(std::uint64_t callback, std::uint64_t error, bool ok,
                        const nlohmann::json& value) {
  bool late = false;
  {
    std::lock_guard lock(mutex_);
    late = closed_;
  }
  if (!late) {
    // Written outside the lock, on the answering thread: a large value never holds up the loop.
    const std::string text = reply_text(callback, ok, value);
    std::lock_guard lock(mutex_);
    if (!closed_) {
      if (answers_.size() > 1) answers_.push_back(',');
      answers_.append(text);
      return;
    }
  }
  // The page waits on both ids of a batched call; the error id rejects it.
  const std::string script = dispatch_script(ok ? callback : error, value) + ";";
  {
    std::lock_guard lock(mutex_);
    late_.append(script);
    if (late_posted_) return;
    late_posted_ = true;
  }
  auto core = app_.lock();
  if (!core) return;  // the loop has ended: no page is left to answer
  (void)AppHandle(std::move(core)).post([self = shared_from_this()] { self->send_late(); });
}

void BatchReply::send_late() {
  std::string script;
  {
    std::lock_guard lock(mutex_);
    script = std::move(late_);
    late_.clear();
    late_posted_ = false;
  }
  (void)pages_->run(label_, std::move(script), document_);
}

void BatchReply::close() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    answers_.push_back(']');
    text = std::move(answers_);
  }
  // Taken out to end here: the batch itself may outlive the loop's hold on it in a worker's
  // answer, and what the engine gave for the reply must be let go on the loop thread.
  platform::ScriptReply reply = std::exchange(reply_, nullptr);
  reply(true, std::move(text));
}

}  // namespace velmo::ipc
