// The page's tray icons on the headless backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/commands/commands_fixture.h"
#include "tests/integration/page_menus/page_session.h"
#include "velmo/core/tray.h"

namespace velmo::commands {
namespace {

using testing::call_with;
using testing::with_app;
using Json = nlohmann::json;

struct Page : PageSession {
  Page(const ipc::CommandRegistry& registry, const AppHandle& app)
      : PageSession{registry, app, "tray"} {}
};

TEST(PageTrayTest, MakesChangesAndRemovesAnIcon) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend& backend,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    auto image =
        page.ok("new", {{"rgba", Json::array({1, 2, 3, 4})}, {"width", 1}, {"height", 1}}, "image");
    auto item =
        page.ok("new", {{"kind", "MenuItem"}, {"options", {{"id", "x"}, {"text", "X"}}}}, "menu");
    auto menu = page.ok(
        "new", {{"kind", "Menu"}, {"options", {{"items", Json::array({{item[0], "MenuItem"}})}}}},
        "menu");
    auto made = page.ok("new", {{"options",
                                 {{"id", "second"},
                                  {"tooltip", "Two"},
                                  {"icon", image},
                                  {"menu", {menu[0], "Menu"}},
                                  {"menuOnLeftClick", false}}}});
    EXPECT_EQ(made[1], "second");
    auto* native = backend.tray_icon("second");
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->in_host());
    EXPECT_EQ(native->options().tooltip, "Two");
    ASSERT_TRUE(native->options().icon.has_value());
    EXPECT_NE(native->options().menu, nullptr);
    EXPECT_FALSE(native->options().menu_on_left_click);

    const Json rid = made[0];
    EXPECT_EQ(page.ok("get_by_id", {{"id", "second"}}), rid);
    page.ok("set_tooltip", {{"rid", rid}, {"tooltip", "Zwei"}});
    page.ok("set_title", {{"rid", rid}, {"title", "2"}});
    page.ok("set_visible", {{"rid", rid}, {"visible", false}});
    page.ok("set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", true}});
    page.ok("set_icon", {{"rid", rid}, {"icon", nullptr}});
    page.ok("set_menu", {{"rid", rid}, {"menu", nullptr}});
    page.ok("set_temp_dir_path", {{"rid", rid}, {"path", "/tmp"}});
    page.ok("set_icon_as_template", {{"rid", rid}, {"asTemplate", true}});
    EXPECT_EQ(native->options().tooltip, "Zwei");
    EXPECT_EQ(native->options().title, "2");
    EXPECT_FALSE(native->options().visible);
    EXPECT_TRUE(native->options().menu_on_left_click);
    EXPECT_FALSE(native->options().icon.has_value());
    EXPECT_EQ(native->options().menu, nullptr);

    page.ok("remove_by_id", {{"id", "second"}});
    EXPECT_EQ(backend.tray_icon("second"), nullptr);
    EXPECT_TRUE(page.ok("get_by_id", {{"id", "second"}}).is_null());
    EXPECT_EQ(page.refused("set_tooltip", {{"rid", rid}, {"tooltip", "x"}}),
              "resource id " + rid.dump() + " is not an open tray icon");
  });
}

// The application's own objects answer a page as objects that do not exist would.
TEST(PageTrayTest, APageReachesOnlyWhatPagesMade) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend& backend,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    bool lock_released = false;
    const ResourceId lock = app.resources().add(make_resource([&] { lock_released = true; }));
    TrayIconBuilder shell;
    shell.id("main-tray").tooltip("Orvanel");
    ASSERT_TRUE(std::move(shell).build(app).has_value());
    auto made = page.ok("new", {{"options", {{"id", "own"}}}});
    const ResourceId own_rid = made[0].get<ResourceId>();

    EXPECT_TRUE(page.ok("get_by_id", {{"id", "main-tray"}}).is_null());
    EXPECT_TRUE(page.ok("get_by_id", {{"id", "nowhere"}}).is_null());
    page.ok("remove_by_id", {{"id", "main-tray"}});
    for (ResourceId rid = 1; rid <= 64; ++rid) {
      if (rid == own_rid) continue;
      EXPECT_EQ(page.refused("close", {{"rid", rid}}, "resources"),
                "resource id " + std::to_string(rid) + " is not open");
    }
    EXPECT_FALSE(lock_released);
    EXPECT_LT(lock, own_rid);
    auto* native = backend.tray_icon("main-tray");
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->in_host());
    EXPECT_EQ(native->options().tooltip, "Orvanel");

    EXPECT_EQ(page.ok("get_by_id", {{"id", "own"}}), own_rid);
    page.ok("close", {{"rid", own_rid}}, "resources");
    EXPECT_EQ(backend.tray_icon("own"), nullptr);
  });
}

TEST(PageTrayTest, RefusesBadArguments) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend&,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    auto made = page.ok("new", {{"options", {{"id", "taken"}}}});
    auto item = page.ok("new", {{"kind", "MenuItem"}, {"options", Json::object()}}, "menu");
    struct Row {
      std::string command;
      Json args;
      std::string error;
    };
    const std::vector<Row> rows{
        {"new",
         {{"options", {{"id", "taken"}}}},
         "invalid args `options` for command `new`: a tray icon with the id `taken` exists "
         "already"},
        {"new",
         {{"options", {{"tooltip", 5}}}},
         "invalid args `options` for command `new`: `tooltip`: invalid type: integer `5`, "
         "expected a string"},
        {"new",
         {{"options", {{"menu", {item[0], "MenuItem"}}}}},
         "invalid args `options` for command `new`: `menu`: a MenuItem is not a menu"},
        {"new",
         {{"options", {{"icon", 9999}}}},
         "invalid args `options` for command `new`: `icon`: resource id 9999 is not an open "
         "image"},
        {"set_tooltip",
         {{"rid", 9999}, {"tooltip", "x"}},
         "resource id 9999 is not an open tray icon"},
        {"set_visible",
         {{"rid", made[0]}},
         "invalid args `visible` for command `set_visible`: command set_visible missing "
         "required key visible"},
        {"set_show_menu_on_left_click",
         {{"rid", made[0]}, {"onLeft", "no"}},
         "invalid args `onLeft` for command `set_show_menu_on_left_click`: invalid type: string "
         "\"no\", expected a boolean"},
        {"get_by_id", Json::object(),
         "invalid args `id` for command `get_by_id`: command get_by_id missing required key id"},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.command + " " + row.args.dump());
      EXPECT_EQ(page.refused(row.command, row.args), row.error);
    }
  });
}

}  // namespace
}  // namespace velmo::commands
