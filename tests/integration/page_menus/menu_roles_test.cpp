// What the predefined items do on the headless backend: the window or web view each acts on,
// and the About dialog it opens.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/integration/commands/commands_fixture.h"
#include "velmo/commands/menu_commands.h"

namespace velmo::commands {
namespace {

using platform::EditingCommand;
using platform::headless::HeadlessBackend;
using testing::call_with;
using testing::with_app;
using Json = nlohmann::json;

Json ok(const ipc::CommandRegistry& registry, const AppHandle& app, std::string_view command,
        Json args) {
  auto reply = call_with(registry, app, "menu", command, std::move(args));
  EXPECT_TRUE(reply.ok) << command << ": " << reply.value.dump();
  return reply.value;
}

// A window menu on "main" holding one predefined item; returns the item's native id.
std::string window_menu_with(const ipc::CommandRegistry& registry, const AppHandle& app,
                             HeadlessBackend& backend, Json predefined) {
  auto item = ok(registry, app, "new", {{"kind", "Predefined"}, {"options", predefined}});
  auto menu = ok(registry, app, "new",
                 {{"kind", "Menu"},
                  {"options", {{"items", Json::array({Json::array({item[0], "Predefined"})})}}}});
  ok(registry, app, "set_as_window_menu", {{"rid", menu[0]}, {"window", "main"}});
  auto* window = backend.window("main");
  EXPECT_NE(window, nullptr);
  auto* native = dynamic_cast<platform::headless::HeadlessMenu*>(window->menu_bar().get());
  EXPECT_NE(native, nullptr);
  return native ? native->items().at(0).id : std::string();
}

void choose(HeadlessBackend& backend, const std::string& id) {
  auto* native =
      dynamic_cast<platform::headless::HeadlessMenu*>(backend.window("main")->menu_bar().get());
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(native->user_chooses(id).has_value());
}

struct RoleRow {
  std::string role;
  // Checked after the loop ran what the choice posted.
  std::function<void(HeadlessBackend&)> expect;
};

void expect_editing(HeadlessBackend& backend, EditingCommand command) {
  auto* view = backend.webview("main");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->editing_commands(), std::vector<EditingCommand>{command});
}

TEST(PageMenuRoleTest, EachPredefinedItemMakesItsBackendCall) {
  auto editing = [](EditingCommand command) {
    return [command](HeadlessBackend& backend) { expect_editing(backend, command); };
  };
  const std::vector<RoleRow> rows = {
      {"Copy", editing(EditingCommand::copy)},
      {"Cut", editing(EditingCommand::cut)},
      {"Paste", editing(EditingCommand::paste)},
      {"SelectAll", editing(EditingCommand::select_all)},
      {"Undo", editing(EditingCommand::undo)},
      {"Redo", editing(EditingCommand::redo)},
      {"Minimize", [](HeadlessBackend& b) { EXPECT_TRUE(b.window("main")->is_minimized()); }},
      {"Maximize", [](HeadlessBackend& b) { EXPECT_TRUE(b.window("main")->is_maximized()); }},
      {"Fullscreen", [](HeadlessBackend& b) { EXPECT_TRUE(b.window("main")->is_fullscreen()); }},
      {"Hide", [](HeadlessBackend& b) { EXPECT_FALSE(b.window("main")->is_visible()); }},
      // Nothing else prevents it, so the close request ends the window.
      {"CloseWindow", [](HeadlessBackend& b) { EXPECT_EQ(b.window("main"), nullptr); }},
      // Inert here: the window and its page are left as they were.
      {"HideOthers",
       [](HeadlessBackend& b) {
         auto* window = b.window("main");
         ASSERT_NE(window, nullptr);
         EXPECT_TRUE(window->is_visible());
         EXPECT_FALSE(window->is_minimized());
         EXPECT_TRUE(b.webview("main")->editing_commands().empty());
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.role);
    bool checked = false;
    with_app(
        [&](const AppHandle& app, HeadlessBackend& backend, const ipc::CommandRegistry& registry) {
          backend.window("main")->show(false);
          auto id = window_menu_with(registry, app, backend, {{"item", row.role}});
          choose(backend, id);
          ASSERT_TRUE(app.post([&] {
                           row.expect(backend);
                           checked = true;
                         })
                          .has_value());
        });
    EXPECT_TRUE(checked);
  }
}

TEST(PageMenuRoleTest, FullscreenItemTogglesBack) {
  with_app(
      [](const AppHandle& app, HeadlessBackend& backend, const ipc::CommandRegistry& registry) {
        auto id = window_menu_with(registry, app, backend, {{"item", "Fullscreen"}});
        choose(backend, id);
        choose(backend, id);
        EXPECT_FALSE(backend.window("main")->is_fullscreen());
      });
}

TEST(PageMenuRoleTest, CloseWindowWaitsForTheMenuToReturn) {
  with_app(
      [](const AppHandle& app, HeadlessBackend& backend, const ipc::CommandRegistry& registry) {
        auto id = window_menu_with(registry, app, backend, {{"item", "CloseWindow"}});
        choose(backend, id);
        // The request is raised later, outside the menu's activation.
        EXPECT_NE(backend.window("main"), nullptr);
      });
}

// A window's bar acts on that window even when another one is in front; a popup on "main".
TEST(PageMenuRoleTest, ItemsActOnTheWindowShowingTheirMenu) {
  with_app([](const AppHandle& app, HeadlessBackend& backend,
              const ipc::CommandRegistry& registry) {
    ASSERT_TRUE(app.create_window(velmo::testing::window_config("second")).has_value());
    auto item = ok(registry, app, "new", {{"kind", "Predefined"}, {"options", {{"item", "Copy"}}}});
    auto menu = ok(registry, app, "new",
                   {{"kind", "Menu"},
                    {"options", {{"items", Json::array({Json::array({item[0], "Predefined"})})}}}});
    ok(registry, app, "set_as_window_menu", {{"rid", menu[0]}, {"window", "second"}});
    backend.window("main")->show(false);
    ASSERT_TRUE(backend.window("main")->request_foreground());
    auto* bar =
        dynamic_cast<platform::headless::HeadlessMenu*>(backend.window("second")->menu_bar().get());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->user_chooses(bar->items().at(0).id).has_value());
    EXPECT_EQ(backend.webview("second")->editing_commands(),
              std::vector<EditingCommand>{EditingCommand::copy});
    EXPECT_TRUE(backend.webview("main")->editing_commands().empty());

    auto popup =
        ok(registry, app, "new",
           {{"kind", "Menu"},
            {"options", {{"items", Json::array({Json::array({item[0], "Predefined"})})}}}});
    ok(registry, app, "popup", {{"rid", popup[0]}, {"kind", "Menu"}});
    auto* opened = backend.menu();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->user_chooses(opened->items().at(0).id).has_value());
    EXPECT_EQ(backend.webview("main")->editing_commands(),
              std::vector<EditingCommand>{EditingCommand::copy});
  });
}

struct AboutRow {
  std::string name;
  std::optional<MenuFacts> facts;  // the default menu's About entry, else `settings`
  Json settings;
  platform::AboutInfo expected;
};

TEST(PageMenuRoleTest, AboutOpensTheDialogWithWhatIsKnown) {
  const std::vector<AboutRow> rows = {
      {"page settings in full",
       std::nullopt,
       {{"name", "Ledger"},
        {"version", "2.1"},
        {"authors", {"Ada", "Brin"}},
        {"copyright", "© 2026 Quillmere"}},
       {.name = "Ledger",
        .version = "2.1",
        .authors = {"Ada", "Brin"},
        .copyright = "© 2026 Quillmere"}},
      {"no page settings: the product name, nothing else", std::nullopt, nullptr, {.name = "Test"}},
      {"default menu with publisher and copyright",
       MenuFacts{"Orvanel", "1.0.0", "Quillmere Ltd", "© 2026 Quillmere"},
       nullptr,
       {.name = "Orvanel",
        .version = "1.0.0",
        .authors = {"Quillmere Ltd"},
        .copyright = "© 2026 Quillmere"}},
      {"default menu without them",
       MenuFacts{"Orvanel", "1.0.0", std::nullopt, std::nullopt},
       nullptr,
       {.name = "Orvanel", .version = "1.0.0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ipc::CommandRegistry own;
    if (row.facts) own.add(make_menu_commands(*row.facts));
    with_app(
        [&](const AppHandle& app, HeadlessBackend& backend, const ipc::CommandRegistry& builtin) {
          const auto& registry = row.facts ? own : builtin;
          if (row.facts) {
            auto made = ok(registry, app, "create_default", Json::object());
            ok(registry, app, "set_as_window_menu", {{"rid", made[0]}, {"window", "main"}});
            // The About entry is the first item of the first submenu.
            auto* native = dynamic_cast<platform::headless::HeadlessMenu*>(
                backend.window("main")->menu_bar().get());
            ASSERT_NE(native, nullptr);
            choose(backend, native->items().at(0).children.at(0).id);
          } else {
            Json predefined = {{"item", {{"About", row.settings}}}};
            choose(backend, window_menu_with(registry, app, backend, predefined));
          }
          ASSERT_EQ(backend.abouts().size(), 1u);
          const auto& shown = backend.abouts().front();
          EXPECT_EQ(shown.parent_label, "main");
          EXPECT_EQ(shown.info.name, row.expected.name);
          EXPECT_EQ(shown.info.version, row.expected.version);
          EXPECT_EQ(shown.info.authors, row.expected.authors);
          EXPECT_EQ(shown.info.copyright, row.expected.copyright);
        });
  }
}

}  // namespace
}  // namespace velmo::commands
