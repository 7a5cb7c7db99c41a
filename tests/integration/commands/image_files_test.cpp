// Files a page names by path: one rule set, one refusal, and never a read on the loop thread.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/integration/commands/commands_fixture.h"
#include "tests/unit/ipc/bridge_fixture.h"
#include "velmo/commands/image_arguments.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::headless::HeadlessWebView;

const fs::path icon_png = fs::path(VELMO_SOURCE_DIR) / "icons/png/16.png";

// A folder with one file of every kind a page could name.
struct Files {
  fs::path root = fs::temp_directory_path() / ("orvanel-files-" + std::to_string(::getpid()));
  Files() {
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    fs::copy_file(icon_png, root / "icon.png");
    fs::create_symlink(root / "icon.png", root / "link.png");
    ::mkfifo((root / "fifo").c_str(), 0600);
    std::ofstream(root / "text.png") << "not a picture";
    // A PNG's signature, then more bytes than any icon file holds.
    std::ofstream big(root / "big.png", std::ios::binary);
    big << std::ifstream(icon_png, std::ios::binary).rdbuf();
    big << std::string(max_image_file_bytes, '\0');
    big.close();
    std::ofstream(root / "locked.png", std::ios::binary)
        << std::ifstream(icon_png, std::ios::binary).rdbuf();
    fs::permissions(root / "locked.png", fs::perms::none);
  }
  ~Files() { fs::remove_all(root); }
  std::string operator/(std::string_view name) const { return (root / name).string(); }

  // Every path that must be refused; an unreadable file only where this user cannot read it.
  std::vector<std::string> unusable() const {
    std::vector<std::string> paths = {*this / "missing.png", *this / "folder",   *this / "fifo",
                                      "/dev/zero",           *this / "link.png", *this / "text.png",
                                      *this / "big.png"};
    if (::access((*this / "locked.png").c_str(), R_OK) != 0) paths.push_back(*this / "locked.png");
    return paths;
  }
};

TEST(ImageFiles, EveryFileThatCannotBeUsedGetsTheOneText) {
  const Files files;
  for (const std::string& path : files.unusable()) {
    auto image = read_png_file(path);
    ASSERT_FALSE(image.has_value()) << path;
    EXPECT_EQ(image.error(), unusable_file_text) << path;
  }
  auto image = read_png_file(files / "icon.png");
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->width, 16u);
}

// Through the bridge: each path answered with the one text (or the image), whatever command
// names it; a call that needs no file is answered at once meanwhile.
TEST(ImageFiles, CommandsThatNamePathsAnswerAfterAWorkerReadTheFile) {
  const Files files;
  struct Call {
    std::string key;
    std::function<json(const std::string&)> args;
    std::string refusal_prefix;
  };
  const std::vector<Call> calls = {
      {"plugin:image|from_path",
       [](const std::string& p) {
         return json{{"path", p}};
       },
       ""},
      {"plugin:tray|new",
       [](const std::string& p) {
         return json{{"options", {{"icon", p}}}};
       },
       "invalid args `options` for command `new`: `icon`: "},
      {"plugin:menu|new",
       [](const std::string& p) {
         return json{{"kind", "Icon"}, {"options", {{"text", "I"}, {"icon", p}}}};
       },
       "invalid args `options` for command `new`: `icon`: "},
  };
  struct Sent {
    std::string what;
    std::string expected_error;  // empty: must succeed
    std::shared_ptr<HeadlessWebView::Reply> reply;
    bool answered_inside_the_call = false;
  };
  std::vector<Sent> sent;
  std::size_t outstanding = calls.size() * (files.unusable().size() + 1);
  bool version_answered_meanwhile = false;
  ipc::testing::BridgeApp app(
      [&](ipc::testing::BridgeApp& self) {
        std::uint64_t id = 1;
        // The loop ends once the last answer is in.
        auto counted = [&, handle = self.app->handle()](const HeadlessWebView::Reply&) {
          if (--outstanding == 0) handle.exit(0);
        };
        auto send = [&](const Call& call, const std::string& path, std::string expected) {
          auto reply =
              self.page().page_sends(self.request(call.key, call.args(path), id), true, counted);
          id += 2;
          sent.push_back({call.key + " " + path, std::move(expected), reply, reply->answered});
        };
        for (const Call& call : calls) {
          for (const std::string& path : files.unusable()) {
            send(call, path, call.refusal_prefix + std::string(unusable_file_text));
          }
          send(call, files / "icon.png", "");
        }
        auto version = self.page().page_sends(self.request("plugin:app|version", json{}, id));
        version_answered_meanwhile = version->answered;
      },
      {},
      [&](Builder&, ipc::CommandRegistry& registry) {
        register_builtin_commands(registry, testing::test_facts());
      });
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(version_answered_meanwhile);
  for (const Sent& s : sent) {
    SCOPED_TRACE(s.what);
    EXPECT_FALSE(s.answered_inside_the_call);
    ASSERT_TRUE(s.reply->answered);
    const json reply = ipc::testing::reply_of(*s.reply);
    if (s.expected_error.empty()) {
      EXPECT_EQ(reply["ok"], true) << reply.dump();
    } else {
      EXPECT_EQ(reply["error"], s.expected_error);
    }
  }
}

}  // namespace
}  // namespace velmo::commands
