#pragma once

// Drives tests/e2e/peers/sni_watcher.py: a StatusNotifierWatcher on the test's session bus that
// reports registrations and reads items and menus on request, one JSON line at a time.

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/integration/gtk_tray/tray_support.h"

namespace tray_test {

using json = nlohmann::json;

class WatcherPeer {
 public:
  WatcherPeer() = default;
  WatcherPeer(const WatcherPeer&) = delete;
  WatcherPeer& operator=(const WatcherPeer&) = delete;
  ~WatcherPeer() { stop(); }

  static bool available() { return std::string(PEER_PYTHON).size() > 0; }

  // Starts the peer and waits until it owns the watcher name.
  ::testing::AssertionResult start() {
    stop();
    // A peer that died must fail the test, not end it through SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::string script = std::string(VELMO_SOURCE_DIR) + "/tests/e2e/peers/sni_watcher.py";
    gchar* argv[] = {const_cast<gchar*>(PEER_PYTHON), script.data(), nullptr};
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid_, &in_fd_, &out_fd_, nullptr, &error)) {
      std::string message = error->message;
      g_error_free(error);
      return ::testing::AssertionFailure() << "cannot start the watcher peer: " << message;
    }
    fcntl(out_fd_, F_SETFL, fcntl(out_fd_, F_GETFL) | O_NONBLOCK);
    if (!wait_event("ready")) return ::testing::AssertionFailure() << "the peer never got ready";
    return ::testing::AssertionSuccess();
  }

  // Ends the peer; its bus names leave the bus with it.
  void stop() {
    if (pid_ <= 0) return;
    close(in_fd_);
    close(out_fd_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    lines_.clear();
    buffer_.clear();
  }

  // The next event named `name`, taken from the queue; other lines stay queued.
  std::optional<json> wait_event(const std::string& name, double seconds = 10.0) {
    std::optional<json> found;
    pump_until(
        [&] {
          read_available();
          for (auto it = lines_.begin(); it != lines_.end(); ++it) {
            if (it->value("event", "") == name) {
              found = *it;
              lines_.erase(it);
              return true;
            }
          }
          return false;
        },
        seconds);
    return found;
  }

  // Every queued event named `name`, after pumping for `seconds`.
  std::vector<json> drain_events(const std::string& name, double seconds = 0.3) {
    pump_for(seconds);
    read_available();
    std::vector<json> out;
    for (auto it = lines_.begin(); it != lines_.end();) {
      if (it->value("event", "") == name) {
        out.push_back(*it);
        it = lines_.erase(it);
      } else {
        ++it;
      }
    }
    return out;
  }

  // Sends `command` and pumps our loop (the peer calls into us) until its reply; the whole
  // reply line, or null when none came.
  json exchange(json command) {
    command["id"] = ++next_id_;
    const std::string line = command.dump() + "\n";
    if (write(in_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      ADD_FAILURE() << "cannot write to the peer";
      return nullptr;
    }
    json reply;
    pump_until([&] {
      read_available();
      for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (it->contains("reply") && (*it)["reply"] == next_id_) {
          reply = *it;
          lines_.erase(it);
          return true;
        }
      }
      return false;
    });
    if (reply.is_null()) ADD_FAILURE() << "no reply to " << command.dump();
    return reply;
  }

  // The result of `command`, or a failure of the test and null.
  json request(json command) {
    const json reply = exchange(command);
    if (reply.is_null()) return nullptr;
    if (!reply["ok"].get<bool>()) {
      ADD_FAILURE() << command.dump() << " failed: " << reply["error"];
      return nullptr;
    }
    return reply["result"];
  }

 private:
  void read_available() {
    char chunk[4096];
    ssize_t got;
    while ((got = read(out_fd_, chunk, sizeof chunk)) > 0) buffer_.append(chunk, got);
    std::size_t end;
    while ((end = buffer_.find('\n')) != std::string::npos) {
      lines_.push_back(json::parse(buffer_.substr(0, end)));
      buffer_.erase(0, end + 1);
    }
  }

  GPid pid_ = 0;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int next_id_ = 0;
  std::string buffer_;
  std::deque<json> lines_;
};

}  // namespace tray_test
