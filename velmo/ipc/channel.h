#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "velmo/core/handles.h"
#include "velmo/core/page_bridge.h"
#include "velmo/diag/error.h"

namespace velmo::ipc {

inline constexpr std::string_view channel_prefix = "__CHANNEL__:";

// The id in "__CHANNEL__:<id>" (decimal, no sign, no leading zero, > 0), or nothing.
std::optional<std::uint64_t> parse_channel_ref(std::string_view text);
// The argument decoder every command that takes a channel uses, so that all of them accept the
// same references and refuse the others with the same text.
std::expected<std::uint64_t, std::string> decode_channel_ref(const nlohmann::json& value);

// The pages of the bridge's web views, reached by label. Any thread: scripts for a page are
// run on the loop thread, in the order they were handed in.
class PageSet : public std::enable_shared_from_this<PageSet> {
 public:
  // Holds the application weakly: the application holds the bridge that holds this.
  void attach(const AppHandle& app, std::string label, ScriptRunner run);
  // With `document`, the script is dropped unless that document is still the page's when the
  // loop runs it: ids the page made mean nothing to the documents after it.
  Result<void> run(const std::string& label, std::string script,
                   std::optional<std::uint64_t> document = std::nullopt);

  // The engine committed a new document in the web view (loop thread).
  void new_document(std::string_view label);
  // The number of the web view's current document; a new document gets a new number.
  std::uint64_t document(std::string_view label);

 private:
  Result<void> run_here(const std::string& label, std::string_view script,
                        std::optional<std::uint64_t> document);
  std::uint64_t document_locked(std::string_view label) const;

  std::mutex mutex_;
  std::weak_ptr<detail::AppCore> app_;
  std::map<std::string, ScriptRunner, std::less<>> runners_;
  std::map<std::string, std::uint64_t, std::less<>> documents_;
};

// Values kept natively until the page fetches them through the channel-fetch command.
class ChannelData {
 public:
  std::uint64_t put(nlohmann::json value);
  // Once: a fetched value is gone.
  std::optional<nlohmann::json> take(std::uint64_t id);

 private:
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, nlohmann::json> values_;
};

// The script that calls the page's dispatch function with `id` and `payload`.
std::string dispatch_script(std::uint64_t id, const nlohmann::json& payload);

// The script that hands one channel message to the page.
std::string channel_message_script(std::uint64_t channel, std::uint64_t index,
                                   const nlohmann::json& message);

// One page channel: messages are numbered 0, 1, 2, ... in the order send() is called, and the
// page hands them on in that order whatever order the engine runs the scripts in. A channel
// belongs to the document it was made in and sends nothing once the web view shows another.
class Channel {
 public:
  Channel(std::uint64_t id, std::string webview_label, std::shared_ptr<PageSet> pages,
          std::shared_ptr<ChannelData> data)
      : id_(id),
        webview_label_(std::move(webview_label)),
        pages_(std::move(pages)),
        data_(std::move(data)),
        document_(pages_->document(webview_label_)) {}

  std::uint64_t id() const { return id_; }
  const std::string& webview_label() const { return webview_label_; }

  // Any thread.
  Result<void> send(const nlohmann::json& message);
  // Any thread. For large values: the page fetches it when its turn comes.
  Result<void> send_by_fetch(nlohmann::json value);

 private:
  std::uint64_t id_;
  std::string webview_label_;
  std::shared_ptr<PageSet> pages_;
  std::shared_ptr<ChannelData> data_;
  std::uint64_t document_;
  std::mutex mutex_;  // the index and the hand-over go together, so numbers follow call order
  std::uint64_t next_index_ = 0;
};

}  // namespace velmo::ipc
