#include "velmo/platform/gtk/engine_start.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/e2e/gtk_backend/pump.h"

namespace {

using velmo::platform::CompositingPolicy;
using velmo::platform::gtk::choose_engine_renderer;
using velmo::platform::gtk::start_network_early;
using velmo::platform::gtk::testing::pump_until;

constexpr const char* kDisable = "WEBKIT_DISABLE_DMABUF_RENDERER";
constexpr const char* kForce = "WEBKIT_FORCE_DMABUF_RENDERER";

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void put(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

TEST(EngineRenderer, OnlyAViewWithoutCompositingSkipsTheDmaBufRendererAndTheUserWins) {
  const struct {
    const char* what;
    CompositingPolicy compositing;
    std::optional<std::string> disable_before;
    std::optional<std::string> force_before;
    std::optional<std::string> disable_after;
  } cases[] = {
      {"off", CompositingPolicy::never, std::nullopt, std::nullopt, "1"},
      {"forced on", CompositingPolicy::always, std::nullopt, std::nullopt, std::nullopt},
      {"the engine's choice", CompositingPolicy::engine_default, std::nullopt, std::nullopt,
       std::nullopt},
      {"the user's own 0 stays", CompositingPolicy::never, "0", std::nullopt, "0"},
      {"the user's force wins", CompositingPolicy::never, std::nullopt, "1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(kDisable, c.disable_before);
    put(kForce, c.force_before);
    choose_engine_renderer(c.compositing);
    EXPECT_EQ(variable(kDisable), c.disable_after);
    EXPECT_EQ(variable(kForce), c.force_before);
  }
  put(kDisable, std::nullopt);
  put(kForce, std::nullopt);
}

// The engine's network process, if this process has one among its children.
bool network_process_started() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces, so read from the last ')'.
    const auto close = line.rfind(')');
    const auto open = line.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %*c %ld", &parent) != 1) continue;
    if (parent == static_cast<long>(::getpid()) && name.starts_with("WebKitNetwork")) return true;
  }
  return false;
}

// A context that keeps browsing data, as the client's do: the engine starts its network process
// for such a context only when something needs it (an ephemeral one starts it at once).
WebKitWebContext* keeping_context(const std::filesystem::path& folder) {
  const std::string path = folder.string();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", path.c_str(), "base-cache-directory", path.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}

TEST(NetworkStart, AnAddressOnTheNetworkStartsTheNetworkProcessBeforeAnyView) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  const auto folder = std::filesystem::temp_directory_path() /
                      ("velmo-network-start-" + std::to_string(::getpid()));

  // Addresses without a host, or not fetched over the network, and text that is no address,
  // start nothing.
  WebKitWebContext* idle = keeping_context(folder / "idle");
  for (const char* url : {"", "not an address", "file:///tmp/page.html", "data:text/html,x",
                          "http://", "https://[::1", "about:blank", "HTTP//localhost/",
                          "ftp://localhost/", "app://localhost/index.html"}) {
    start_network_early(idle, url);
  }
  EXPECT_FALSE(pump_until(network_process_started, 0.5));

  WebKitWebContext* context = keeping_context(folder / "network");
  start_network_early(context, "HTTP://localhost:9/page");
  EXPECT_TRUE(pump_until(network_process_started, 20));
  g_object_unref(context);
  g_object_unref(idle);
  std::filesystem::remove_all(folder);
}

}  // namespace
