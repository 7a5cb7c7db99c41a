#include "velmo/ipc/channel.h"

#include <charconv>

namespace velmo::ipc {

std::optional<std::uint64_t> parse_channel_ref(std::string_view text) {
  if (!text.starts_with(channel_prefix)) return std::nullopt;
  const std::string_view digits = text.substr(channel_prefix.size());
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

std::expected<std::uint64_t, std::string> decode_channel_ref(const nlohmann::json& value) {
  if (value.is_string()) {
    if (auto id = parse_channel_ref(value.get_ref<const std::string&>())) return *id;
  }
  return std::unexpected("invalid value: " + value.dump() +
                         ", expected a string value of the format \"__CHANNEL__:<channel_id>\"");
}

void PageSet::attach(const AppHandle& app, std::string label, ScriptRunner run) {
  std::lock_guard lock(mutex_);
  app_ = app.core();
  runners_[std::move(label)] = std::move(run);
}

void PageSet::new_document(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = documents_.find(label);
  if (found == documents_.end()) {
    documents_.emplace(std::string(label), 1);
  } else {
    ++found->second;
  }
}

std::uint64_t PageSet::document(std::string_view label) {
  std::lock_guard lock(mutex_);
  return document_locked(label);
}

std::uint64_t PageSet::document_locked(std::string_view label) const {
  auto found = documents_.find(label);
  return found == documents_.end() ? 0 : found->second;
}

Result<void> PageSet::run_here(const std::string& label, std::string_view script,
                               std::optional<std::uint64_t> document) {
  ScriptRunner runner;
  {
    std::lock_guard lock(mutex_);
    // A message for a document that is gone is dropped, as it would be had the page closed.
    if (document && document_locked(label) != *document) return {};
    auto found = runners_.find(label);
    if (found == runners_.end()) {
      return fail(ErrorKind::not_found, "no web view labelled `" + label + "`");
    }
    runner = found->second;
  }
  return runner(script);
}

Result<void> PageSet::run(const std::string& label, std::string script,
                          std::optional<std::uint64_t> document) {
  std::shared_ptr<detail::AppCore> core;
  {
    std::lock_guard lock(mutex_);
    core = app_.lock();
  }
  if (!core) return fail(ErrorKind::runtime, "the application has ended");
  const AppHandle app(std::move(core));
  if (app.is_loop_thread()) return run_here(label, script, document);
  // The loop runs posted tasks in order, so scripts keep the order they were handed in.
  return app.post([weak = weak_from_this(), label, script = std::move(script), document] {
    if (auto pages = weak.lock()) (void)pages->run_here(label, script, document);
  });
}

std::uint64_t ChannelData::put(nlohmann::json value) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  values_.emplace(id, std::move(value));
  return id;
}

std::optional<nlohmann::json> ChannelData::take(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto found = values_.find(id);
  if (found == values_.end()) return std::nullopt;
  nlohmann::json value = std::move(found->second);
  values_.erase(found);
  return value;
}

std::string dispatch_script(std::uint64_t id, const nlohmann::json& payload) {
  // Native values may hold bytes that are not UTF-8; they must not break the script.
  return "window.__VELMO_IPC__.dispatch(" + std::to_string(id) + "," +
         payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
}

std::string channel_message_script(std::uint64_t channel, std::uint64_t index,
                                   const nlohmann::json& message) {
  return dispatch_script(channel, {{"index", index}, {"message", message}});
}

Result<void> Channel::send(const nlohmann::json& message) {
  std::lock_guard lock(mutex_);
  auto sent =
      pages_->run(webview_label_, channel_message_script(id_, next_index_, message), document_);
  // A number is used up even when the page is gone, so later messages never wait for it.
  ++next_index_;
  return sent;
}

Result<void> Channel::send_by_fetch(nlohmann::json value) {
  const std::uint64_t data_id = data_->put(std::move(value));
  return send(std::string(channel_prefix) + std::to_string(data_id));
}

}  // namespace velmo::ipc
