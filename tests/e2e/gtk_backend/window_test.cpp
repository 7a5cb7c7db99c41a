#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/gtk_backend/pump.h"
#include "velmo/platform/gtk/gtk_backend.h"
#include "velmo/platform/gtk/gtk_window.h"

namespace velmo::platform {
namespace {

using gtk::testing::pump_for;
using gtk::testing::pump_until;

WindowOptions main_options() {
  WindowOptions options;
  options.label = "main";
  options.title = "Orvanel";
  options.size = {850, 850};
  options.min_size = LogicalSize{850, 640};
  options.center = true;
  return options;
}

struct Events {
  int close_requests = 0;
  int destroyed = 0;
  bool prevent = true;
  bool focused = false;
  std::optional<PhysicalSize> resized;
  std::optional<PhysicalPosition> moved;
};

WindowCallbacks record(Events& events) {
  WindowCallbacks callbacks;
  callbacks.on_close_requested = [&events] {
    ++events.close_requests;
    return events.prevent;
  };
  callbacks.on_destroyed = [&events] { ++events.destroyed; };
  callbacks.on_focus_changed = [&events](bool focused) { events.focused = focused; };
  callbacks.on_resized = [&events](PhysicalSize size) { events.resized = size; };
  callbacks.on_moved = [&events](PhysicalPosition position) { events.moved = position; };
  return callbacks;
}

class GtkWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = make_gtk_backend();
    auto loop = backend_->create_event_loop();
    ASSERT_TRUE(loop) << loop.error().message;
    loop_ = std::move(*loop);
  }

  std::unique_ptr<Window> open(const WindowOptions& options, Events& events) {
    auto window = backend_->create_window(options, record(events));
    EXPECT_TRUE(window) << (window ? "" : window.error().message);
    if (!window) return nullptr;
    EXPECT_TRUE(pump_until([&] { return (*window)->is_foreground(); }));
    return std::move(*window);
  }

  static GtkWindow* native(Window& window) {
    return static_cast<gtk::GtkWindowImpl&>(window).native();
  }

  std::unique_ptr<Backend> backend_;
  std::unique_ptr<EventLoop> loop_;
};

TEST_F(GtkWindowTest, OpensWithTitleSizeAndSizeLimits) {
  Events events;
  auto window = open(main_options(), events);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->is_visible());
  EXPECT_EQ(window->title(), "Orvanel");
  EXPECT_EQ(window->inner_size(), (PhysicalSize{850, 850}));
  EXPECT_EQ(window->scale_factor(), 1.0);

  // The window manager enforces the minimum: a smaller request ends at 850x640.
  gtk_window_resize(native(*window), 300, 200);
  EXPECT_TRUE(pump_until([&] {
    return window->inner_size() == PhysicalSize{850, 640};
  })) << window->inner_size().width
      << "x" << window->inner_size().height;

  window->set_title("Other");
  EXPECT_EQ(window->title(), "Other");
}

TEST_F(GtkWindowTest, CloseRequestAsksAndNeverDestroysByItself) {
  for (bool prevent : {true, false}) {
    SCOPED_TRACE(prevent ? "prevented" : "not prevented");
    Events events;
    events.prevent = prevent;
    auto window = open(main_options(), events);
    ASSERT_TRUE(window);

    GdkEvent* request = gdk_event_new(GDK_DELETE);
    request->any.window =
        GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(native(*window)))));
    gtk_main_do_event(request);
    gdk_event_free(request);

    EXPECT_EQ(events.close_requests, 1);
    EXPECT_EQ(events.destroyed, 0);
    EXPECT_TRUE(window->is_visible());
    ASSERT_NE(native(*window), nullptr);

    window->destroy();
    window->destroy();
    EXPECT_EQ(events.destroyed, 1);
    EXPECT_EQ(native(*window), nullptr);
    EXPECT_FALSE(window->is_visible());
    // Commands on a destroyed window are dropped quietly.
    window->show(false);
    window->unminimize();
    EXPECT_FALSE(window->request_foreground());
  }
}

TEST_F(GtkWindowTest, HideAndShowKeepPositionAndMaximise) {
  Events events;
  auto window = open(main_options(), events);
  ASSERT_TRUE(window);
  int x = 0, y = 0;
  gtk_window_get_position(native(*window), &x, &y);

  window->hide();
  EXPECT_FALSE(window->is_visible());
  pump_for(0.2);
  window->show(false);
  EXPECT_TRUE(window->is_visible());
  EXPECT_TRUE(pump_until([&] { return window->is_foreground(); }));
  // The toolkit learns the new position from the window manager a moment after mapping.
  int x2 = -1, y2 = -1;
  EXPECT_TRUE(pump_until(
      [&] {
        gtk_window_get_position(native(*window), &x2, &y2);
        return x2 == x && y2 == y;
      },
      5))
      << x2 << "," << y2 << " instead of " << x << "," << y;

  window->hide();
  pump_for(0.2);
  window->show(true);
  EXPECT_TRUE(pump_until([&] { return window->is_maximized(); }));
}

TEST_F(GtkWindowTest, MinimisedStateIsReadFromTheSystemAtOnce) {
  Events events;
  auto window = open(main_options(), events);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->is_minimized());

  gtk_window_iconify(native(*window));
  // Flush the request, then wait without handling events: the toolkit's own record lags.
  gdk_display_sync(gdk_display_get_default());
  bool minimised = false;
  for (int i = 0; i < 200 && !minimised; ++i) {
    g_usleep(10000);
    minimised = window->is_minimized();
  }
  EXPECT_TRUE(minimised);
  EXPECT_EQ(gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(native(*window)))) &
                GDK_WINDOW_STATE_ICONIFIED,
            0)
      << "the toolkit already knew; this case shows nothing";

  window->unminimize();
  EXPECT_TRUE(pump_until([&] { return !window->is_minimized(); }));
  EXPECT_TRUE(window->is_visible());
  window->unminimize();  // not minimised: nothing happens
  EXPECT_FALSE(window->is_minimized());
}

TEST_F(GtkWindowTest, RequestForegroundRaisesAWindowBehindAnother) {
  Events first_events, second_events;
  auto first = open(main_options(), first_events);
  ASSERT_TRUE(first);
  WindowOptions other = main_options();
  other.title = "Other";
  auto second = open(other, second_events);
  ASSERT_TRUE(second);
  EXPECT_FALSE(first->is_foreground());

  EXPECT_TRUE(first->request_foreground());
  EXPECT_TRUE(pump_until([&] { return first->is_foreground(); }));
  EXPECT_FALSE(second->is_foreground());
  // The keyboard focus follows as an event.
  EXPECT_TRUE(pump_until([&] { return first_events.focused && !second_events.focused; }));
}

// The core's raise (show, unminimize, then focus when visible, restored and not in front) must
// bring the window back from every state a user can leave it in.
TEST_F(GtkWindowTest, TheRaiseSequenceWorksFromEveryState) {
  enum class Start { hidden, hidden_while_minimised, minimised, behind_another, in_front };
  const std::pair<Start, const char*> starts[] = {
      {Start::hidden, "hidden"},
      {Start::hidden_while_minimised, "hidden while minimised"},
      {Start::minimised, "minimised"},
      {Start::behind_another, "behind another window"},
      {Start::in_front, "already in front"},
  };
  for (auto [start, name] : starts) {
    SCOPED_TRACE(name);
    Events events, other_events;
    auto window = open(main_options(), events);
    ASSERT_TRUE(window);
    std::unique_ptr<Window> other;
    if (start == Start::hidden_while_minimised || start == Start::minimised) {
      gtk_window_iconify(native(*window));
      ASSERT_TRUE(pump_until([&] { return window->is_minimized(); }));
    }
    if (start == Start::hidden || start == Start::hidden_while_minimised) {
      window->hide();
      pump_for(0.2);
    }
    if (start == Start::behind_another) {
      WindowOptions options = main_options();
      options.title = "Other";
      other = open(options, other_events);
      ASSERT_TRUE(other);
      ASSERT_FALSE(window->is_foreground());
    }

    window->show(false);
    if (window->is_minimized()) window->unminimize();
    if (window->is_visible() && !window->is_minimized() && !window->is_foreground()) {
      window->request_foreground();
    }

    EXPECT_TRUE(pump_until(
        [&] { return window->is_visible() && !window->is_minimized() && window->is_foreground(); },
        5))
        << "visible " << window->is_visible() << ", minimised " << window->is_minimized()
        << ", in front " << window->is_foreground();
  }
}

TEST_F(GtkWindowTest, IconMustMatchItsSize) {
  Events events;
  WindowOptions options = main_options();
  options.icon = RgbaImage{std::vector<std::uint8_t>(2 * 2 * 4, 0x80), 2, 2};
  auto window = open(options, events);
  ASSERT_TRUE(window);
  EXPECT_NE(gtk_window_get_icon(native(*window)), nullptr);

  options.icon = RgbaImage{std::vector<std::uint8_t>(3, 0), 2, 2};
  auto refused = backend_->create_window(options, record(events));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::invalid);
}

TEST(PixbufFromRgba, AcceptsOnlyWellFormedImages) {
  struct Case {
    const char* name;
    RgbaImage image;
    bool valid;
  };
  const Case cases[] = {
      {"one pixel", {{1, 2, 3, 4}, 1, 1}, true},
      {"two by one", {std::vector<std::uint8_t>(8, 9), 2, 1}, true},
      {"too few bytes", {std::vector<std::uint8_t>(7, 9), 2, 1}, false},
      {"too many bytes", {std::vector<std::uint8_t>(9, 9), 2, 1}, false},
      {"zero width", {{}, 0, 5}, false},
      {"zero height", {{}, 5, 0}, false},
      {"width overflowing the row stride", {{}, 0x40000000u, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pixbuf = gtk::pixbuf_from_rgba(c.image);
    EXPECT_EQ(pixbuf != nullptr, c.valid);
    if (pixbuf) {
      EXPECT_EQ(gdk_pixbuf_get_width(pixbuf.get()), static_cast<int>(c.image.width));
      EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf.get()));
      const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
      EXPECT_EQ(pixels[0], c.image.pixels[0]);
      EXPECT_EQ(pixels[3], c.image.pixels[3]);
    }
  }
}

}  // namespace
}  // namespace velmo::platform
