// The page's menus on the headless backend: building, reading back, errors, and where a choice
// goes.

#include "velmo/commands/menu_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/commands/commands_fixture.h"
#include "tests/integration/page_menus/page_session.h"
#include "velmo/core/menu.h"
#include "velmo/core/tray.h"

namespace velmo::commands {
namespace {

using testing::call;
using testing::call_with;
using testing::Case;
using testing::expect_answer;
using testing::with_app;
using Json = nlohmann::json;

// A page session in the menu group, with shorthands for items.
struct Page : PageSession {
  Page(const ipc::CommandRegistry& registry, const AppHandle& app)
      : PageSession{registry, app, "menu"} {}

  // [rid, kind] of a new item.
  Json make(std::string kind, Json options) {
    auto made = ok("new", {{"kind", kind}, {"options", std::move(options)}});
    return Json::array({made[0], kind});
  }
  Json on(const Json& item, Json extra = Json::object()) {
    extra["rid"] = item[0];
    extra["kind"] = item[1];
    return extra;
  }
};

TEST(PageMenuTest, BuildsAMenuAndReadsItBack) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend& backend,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    auto plain = page.make("MenuItem", {{"id", "a"}, {"text", "Alpha"}});
    auto check = page.make("Check", {{"id", "c"}, {"text", "Gamma"}, {"checked", true}});
    auto sub = page.make("Submenu", {{"id", "s"},
                                     {"text", "More"},
                                     {"items", Json::array({{{"id", "inner"}, {"text", "In"}}})}});
    auto sep = page.make("Predefined", {{"item", "Separator"}});
    auto menu = page.make("Menu", {{"items", Json::array({plain, sub})}});
    page.ok("append", page.on(menu, {{"items", Json::array({check})}}));
    page.ok("insert", page.on(menu, {{"items", Json::array({sep})}, {"position", 1}}));

    auto items = page.ok("items", page.on(menu));
    ASSERT_EQ(items.size(), 4u);
    std::vector<std::string> order;
    for (const auto& entry : items)
      order.push_back(entry[1].get<std::string>() + ":" + entry[2].get<std::string>());
    EXPECT_EQ(order[0], "a:MenuItem");
    EXPECT_EQ(order[2], "s:Submenu");
    EXPECT_EQ(order[3], "c:Check");
    EXPECT_EQ(items[1][2], "Predefined");

    // Changes read back through the same rids.
    page.ok("set_text", page.on(plain, {{"text", "Alef"}}));
    EXPECT_EQ(page.ok("text", page.on(plain)), "Alef");
    page.ok("set_enabled", page.on(check, {{"enabled", false}}));
    EXPECT_EQ(page.ok("is_enabled", page.on(check)), false);
    EXPECT_EQ(page.ok("is_checked", page.on(check)), true);
    page.ok("set_checked", page.on(check, {{"checked", false}}));
    EXPECT_EQ(page.ok("is_checked", page.on(check)), false);
    page.ok("set_accelerator", page.on(plain, {{"accelerator", "CmdOrCtrl+Shift+A"}}));
    EXPECT_EQ(page.ok("text", page.on(sep)), "");

    // get finds nested ids; an item made inline gets a rid of its own when listed.
    auto inner = page.ok("get", page.on(menu, {{"id", "inner"}}));
    ASSERT_TRUE(inner.is_array());
    EXPECT_EQ(page.ok("text", {{"rid", inner[0]}, {"kind", "MenuItem"}}), "In");
    EXPECT_TRUE(page.ok("get", page.on(menu, {{"id", "nothing"}})).is_null());

    auto image = page.ok(
        "new", {{"rgba", Json::array({0, 0, 255, 255})}, {"width", 1}, {"height", 1}}, "image");
    auto pictured = page.make("Icon", {{"text", "P"}, {"icon", image}});
    page.ok("append", page.on(sub, {{"items", Json::array({pictured})}}));

    // The native menu follows the model once shown.
    page.ok("popup", page.on(menu));
    auto* native = backend.menu();
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->items().size(), 4u);
    EXPECT_EQ(native->items()[0].text, "Alef");
    // The backend gets the accelerator read, not the page's text.
    EXPECT_EQ(native->items()[0].accelerator,
              (platform::Accelerator{platform::Accelerator::control | platform::Accelerator::shift,
                                     platform::Accelerator::Key::character, 'a'}));
    EXPECT_EQ(native->items()[1].kind, platform::MenuItemSpec::Kind::separator);
    EXPECT_EQ(native->items()[2].children.at(0).id, "inner");
    ASSERT_EQ(native->items()[2].children.size(), 2u);
    ASSERT_TRUE(native->items()[2].children[1].icon.has_value());
    EXPECT_EQ(native->items()[2].children[1].icon->width, 1u);
    EXPECT_FALSE(native->items()[3].enabled);
    EXPECT_EQ(native->popups(), 1);

    auto removed = page.ok("remove_at", page.on(menu, {{"position", 1}}));
    EXPECT_EQ(removed[2], "Predefined");
    EXPECT_TRUE(page.ok("remove_at", page.on(menu, {{"position", 9}})).is_null());
    page.ok("remove", page.on(menu, {{"item", plain}}));
    page.ok("prepend", page.on(menu, {{"items", Json::array({plain})}}));
    EXPECT_EQ(page.ok("items", page.on(menu)).size(), 3u);
    EXPECT_EQ(native->items().size(), 3u);

    // A closed rid no longer answers, though the item stays in its menu.
    page.ok("close", {{"rid", plain[0]}}, "resources");
    EXPECT_EQ(page.refused("text", page.on(plain)),
              "resource id " + plain[0].dump() + " is not an open MenuItem");
    EXPECT_EQ(native->items().size(), 3u);
  });
}

TEST(PageMenuTest, RefusesBadArguments) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend&,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    auto item = page.make("MenuItem", {{"text", "x"}});
    auto menu = page.make("Menu", {});
    auto sub = page.make("Submenu", {{"text", "s"}});
    page.ok("append", page.on(menu, {{"items", Json::array({sub})}}));
    const std::string variants =
        "expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`";
    struct Row {
      std::string command;
      Json args;
      std::string error;
    };
    const std::vector<Row> rows{
        {"new",
         {{"options", Json::object()}},
         "invalid args `kind` for command `new`: command new missing required key kind"},
        {"new",
         {{"kind", "Bogus"}},
         "invalid args `kind` for command `new`: unknown variant `Bogus`, " + variants},
        {"new",
         {{"kind", "Predefined"}, {"options", {{"item", "Teleport"}}}},
         "invalid args `options` for command `new`: `item`: unknown predefined item `Teleport`"},
        {"new",
         {{"kind", "Predefined"}, {"options", Json::object()}},
         "invalid args `options` for command `new`: a predefined item needs `item`"},
        {"new",
         {{"kind", "MenuItem"}, {"options", {{"accelerator", "Ctrl+"}}}},
         "invalid args `options` for command `new`: invalid accelerator `Ctrl+`: it has an "
         "empty part"},
        {"new",
         {{"kind", "MenuItem"}, {"options", {{"accelerator", "Hyper+Q"}}}},
         "invalid args `options` for command `new`: invalid accelerator `Hyper+Q`: `Hyper` is "
         "not a modifier"},
        {"new",
         {{"kind", "MenuItem"}, {"options", {{"accelerator", "Ctrl+Nope"}}}},
         "invalid args `options` for command `new`: invalid accelerator `Ctrl+Nope`: `Nope` is "
         "not a key"},
        {"new",
         {{"kind", "Icon"}, {"options", {{"icon", 4242}}}},
         "invalid args `options` for command `new`: `icon`: resource id 4242 is not an open "
         "image"},
        {"new",
         {{"kind", "MenuItem"}, {"options", {{"items", Json::array()}}}},
         "invalid args `options` for command `new`: only a menu or a submenu holds `items`"},
        {"new",
         {{"kind", "Menu"}, {"options", {{"items", Json::array({menu})}}}},
         "invalid args `options` for command `new`: `items`: a Menu cannot be an item of a menu"},
        {"new",
         {{"kind", "MenuItem"}, {"handler", "nope"}},
         "invalid args `handler` for command `new`: invalid value: \"nope\", expected a string "
         "value of the format \"__CHANNEL__:<channel_id>\""},
        {"text", page.on(Json::array({4242, "MenuItem"})),
         "resource id 4242 is not an open MenuItem"},
        {"text", page.on(Json::array({item[0], "Check"})),
         "resource id " + item[0].dump() + " is not an open Check"},
        {"text",
         {{"rid", item[0]}},
         "invalid args `kind` for command `text`: command text "
         "missing required key kind"},
        {"is_checked", page.on(item), "`is_checked` does not apply to a MenuItem"},
        {"text", page.on(menu), "`text` does not apply to a Menu"},
        {"append", page.on(item, {{"items", Json::array()}}),
         "`append` does not apply to a MenuItem"},
        {"append", page.on(sub, {{"items", Json::array({sub})}}), "a submenu cannot hold itself"},
        {"append", page.on(menu, {{"items", Json::array({Json::array({item[0]})})}}),
         "invalid args `items` for command `append`: invalid type: sequence, expected an item "
         "reference [rid, kind]"},
        {"insert", page.on(menu, {{"items", Json::array({item})}, {"position", 5}}),
         "position 5 is past the end of the menu, which has 1 items"},
        {"remove", page.on(menu, {{"item", item}}), "the item is not in this menu"},
        {"set_enabled", page.on(item, {{"enabled", "yes"}}),
         "invalid args `enabled` for command `set_enabled`: invalid type: string \"yes\", "
         "expected a boolean"},
        {"popup", page.on(menu, {{"window", "elsewhere"}}), "window not found: elsewhere"},
        {"popup", page.on(menu, {{"at", {{"x", "1"}}}}),
         "invalid args `at` for command `popup`: invalid type: map, expected a position {x, y}"},
        {"set_as_app_menu",
         {{"rid", sub[0]}},
         "resource id " + sub[0].dump() + " is not an open Menu"},
        {"set_as_windows_menu_for_nsapp",
         {{"rid", sub[0]}},
         "set_as_windows_menu_for_nsapp is unsupported on this platform"},
        {"set_as_help_menu_for_nsapp",
         {{"rid", sub[0]}},
         "set_as_help_menu_for_nsapp is unsupported on this platform"},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.command + " " + row.args.dump());
      EXPECT_EQ(page.refused(row.command, row.args), row.error);
    }
  });
}

TEST(PageMenuTest, WindowAndApplicationMenusAnswerTheOneBefore) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend& backend,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    auto first = page.make("Menu", {});
    auto second = page.make("Menu", {});
    EXPECT_TRUE(page.ok("set_as_window_menu", {{"rid", first[0]}, {"window", "main"}}).is_null());
    auto before = page.ok("set_as_window_menu", {{"rid", second[0]}, {"window", "main"}});
    EXPECT_EQ(before[0], first[0]);
    EXPECT_EQ(before[2], "Menu");
    EXPECT_TRUE(page.ok("set_as_app_menu", {{"rid", first[0]}}).is_null());
    EXPECT_EQ(page.ok("set_as_app_menu", {{"rid", second[0]}})[0], first[0]);
    ASSERT_FALSE(backend.windows().empty());
    EXPECT_NE(backend.windows().front()->menu_bar(), nullptr);
  });
}

TEST(PageMenuTest, DefaultMenuAboutEntryFollowsThePackagingSettings) {
  struct Row {
    std::optional<std::string> publisher;
    std::optional<std::string> copyright;
  };
  for (const Row& row : {Row{}, Row{"Quillmere Ltd", "© 2026 Quillmere"}}) {
    ipc::CommandRegistry registry;
    registry.add(make_menu_commands({"Orvanel", "1.0.0", row.publisher, row.copyright}));
    with_app([&](const AppHandle& app, platform::headless::HeadlessBackend&,
                 const ipc::CommandRegistry&) {
      Page page{registry, app};
      auto made = page.ok("create_default", Json::object());
      // The About entry is the first item of the first submenu.
      auto first = page.ok("items", {{"rid", made[0]}, {"kind", "Menu"}}).at(0);
      auto about = page.ok("items", {{"rid", first[0]}, {"kind", "Submenu"}}).at(0);
      EXPECT_EQ(page.ok("text", {{"rid", about[0]}, {"kind", "Predefined"}}), "About Orvanel");
      auto metadata = about_metadata(app, about[0].get<ResourceId>());
      ASSERT_TRUE(metadata.has_value());
      EXPECT_EQ(metadata->name, "Orvanel");
      EXPECT_EQ(metadata->copyright, row.copyright);
      if (row.publisher) {
        EXPECT_EQ(metadata->authors, std::vector<std::string>{*row.publisher});
      } else {
        EXPECT_FALSE(metadata->authors.has_value());
      }
    });
  }
}

TEST(PageMenuTest, ProgramSettingsGiveNoAuthorsAndNoCopyright) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend&,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    auto made = page.ok("create_default", Json::object());
    auto first = page.ok("items", {{"rid", made[0]}, {"kind", "Menu"}}).at(0);
    auto about = page.ok("items", {{"rid", first[0]}, {"kind", "Submenu"}}).at(0);
    auto metadata = about_metadata(app, about[0].get<ResourceId>());
    ASSERT_TRUE(metadata.has_value());
    EXPECT_FALSE(metadata->authors.has_value());
    EXPECT_FALSE(metadata->copyright.has_value());
  });
}

// Every choice in a page's menu reaches the application-wide handlers, whatever its id.
TEST(PageMenuTest, ChoicesReachTheApplicationHandlers) {
  std::vector<std::string> seen;
  with_app([&](const AppHandle& app, platform::headless::HeadlessBackend& backend,
               const ipc::CommandRegistry& registry) {
    // A tray icon's menu handler joins the application-wide list.
    TrayIconBuilder tray;
    tray.on_menu_event([&](const AppHandle&, std::string id) { seen.push_back(id); });
    ASSERT_TRUE(std::move(tray).build(app).has_value());
    Page page{registry, app};
    auto check = page.make("Check", {{"id", "mark"}, {"text", "Mark"}});
    auto other = page.make("MenuItem", {{"id", "Show"}, {"text", "x"}});
    auto menu = page.make("Menu", {{"items", Json::array({check, other})}});
    page.ok("popup", page.on(menu));
    auto* native = backend.menu();
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(native->user_chooses("mark").has_value());
    ASSERT_TRUE(native->user_chooses("Show").has_value());
    // The loop delivers the queued choices before the exit that with_app asks for.
    ASSERT_TRUE(app.post([&registry, app, check] {
                     Page later{registry, app};
                     EXPECT_EQ(later.ok("is_checked", later.on(check)), true);
                   })
                    .has_value());
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"mark", "Show"}));
}

// Predefined items chosen in a popup act on the window "main".
TEST(PageMenuTest, WindowRolesActOnTheWindow) {
  with_app([](const AppHandle& app, platform::headless::HeadlessBackend& backend,
              const ipc::CommandRegistry& registry) {
    Page page{registry, app};
    auto hide = page.make("Predefined", {{"item", "Hide"}});
    auto maximize = page.make("Predefined", {{"item", "Maximize"}, {"text", "Bigger"}});
    auto menu = page.make("Menu", {{"items", Json::array({hide, maximize})}});
    page.ok("popup", page.on(menu));
    EXPECT_EQ(page.ok("text", page.on(maximize)), "Bigger");
    auto* native = backend.menu();
    auto* window = backend.window("main");
    ASSERT_NE(native, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(native->user_chooses(native->items()[1].id).has_value());
    EXPECT_TRUE(window->is_maximized());
    ASSERT_TRUE(native->user_chooses(native->items()[0].id).has_value());
    EXPECT_FALSE(window->is_visible());
  });
}

}  // namespace
}  // namespace velmo::commands
