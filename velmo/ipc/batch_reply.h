#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "velmo/core/handles.h"
#include "velmo/ipc/channel.h"
#include "velmo/ipc/command.h"
#include "velmo/ipc/request.h"
#include "velmo/platform/backend.h"

namespace velmo::ipc {

// The answers of one batch message. Those given before the bridge has admitted the whole batch
// go back as the message's reply, a JSON array of reply texts in the order they were given; a
// later one (a worker's, or one a command keeps) reaches the page as a call of its dispatch
// function, and only while the document that sent the batch is still the page's. Later answers
// given close together go in one script: workers answer a batch's calls side by side.
class BatchReply : public std::enable_shared_from_this<BatchReply> {
 public:
  BatchReply(const AppHandle& app, platform::ScriptReply reply, std::shared_ptr<PageSet> pages,
             std::string label, std::uint64_t document);

  // Where the answer of `call`, one of the batch's, goes. Any thread.
  Responder::Sink sink(const Request& call);
  // Sends the reply with the answers given so far. Loop thread, once.
  void close();

 private:
  void answer(std::uint64_t callback, std::uint64_t error, bool ok, const nlohmann::json& value);
  void send_late();

  // Weak: a responder a command keeps must not keep the application.
  std::weak_ptr<detail::AppCore> app_;
  platform::ScriptReply reply_;
  std::shared_ptr<PageSet> pages_;
  std::string label_;
  std::uint64_t document_;
  std::mutex mutex_;
  std::string answers_ = "[";
  bool closed_ = false;
  std::string late_;  // dispatch calls not yet sent
  bool late_posted_ = false;
};

}  // namespace velmo::ipc
