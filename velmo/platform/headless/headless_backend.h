#pragma once

// A backend without a display: the loop runs tasks in process and every window, menu and tray
// icon is plain state that tests drive (as the "system" or the user would) and inspect.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "velmo/platform/backend.h"

namespace velmo::platform::headless {

class HeadlessBackend;
class HeadlessLoop;
class HeadlessMenu;
enum class PostFault;

// Lifetimes of menus and tray icons as the backend saw them, in order. Any thread.
struct HeadlessLog {
  void add(std::string entry);
  std::vector<std::string> entries() const;

  mutable std::mutex mutex;
  std::vector<std::string> lines;
  // Entries written on a thread other than the loop thread.
  int off_loop_entries = 0;
  std::thread::id loop_thread;
  // Live menus, oldest first, and the scripted refusal of an item change.
  std::vector<HeadlessMenu*> menus;
  int menu_change_refusal_in = 0;
  std::string menu_change_refusal;
};

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(HeadlessBackend& backend, WindowOptions options, WindowCallbacks callbacks);
  ~HeadlessWindow() override;

  // Window
  void show(bool maximized) override;
  void hide() override;
  bool is_visible() const override { return visible_; }
  bool is_minimized() const override { return minimized_; }
  bool is_maximized() const override { return maximized_; }
  void unminimize() override;
  bool is_foreground() const override;
  bool request_foreground() override;
  PhysicalSize inner_size() const override;
  double scale_factor() const override { return scale_factor_; }
  std::string title() const override { return title_; }
  void set_title(std::string_view title) override { title_.assign(title); }
  PhysicalSize outer_size() const override;
  std::optional<PhysicalPosition> inner_position() const override;
  std::optional<PhysicalPosition> outer_position() const override { return position_; }
  Result<void> toggle_maximize() override;
  std::optional<Theme> theme() const override { return theme_; }
  std::optional<MonitorInfo> current_monitor() const override;
  Result<void> set_menu_bar(std::shared_ptr<Menu> menu) override {
    menu_bar_ = std::move(menu);
    return {};
  }
  Result<void> minimize() override;
  Result<void> set_fullscreen(bool fullscreen) override;
  bool is_fullscreen() const override { return fullscreen_; }
  void destroy() override;

  // A decorated window's title bar, above the client area; no other frame.
  static constexpr std::uint32_t title_bar_height = 30;

  // What the system or the user does to the window.
  // With `tell_core` unset the core is not told, as with a minimise it has not noted yet.
  void system_minimize(bool tell_core = false);
  void system_maximize();
  // A close request from the user; true when something prevented it.
  bool user_close();
  // The next `count` foreground requests are refused.
  void refuse_foreground(int count) { refusals_ = count; }
  void system_set_scale_factor(double factor);
  // The frame's top-left corner moves there.
  void system_move(PhysicalPosition outer);
  void system_set_theme(std::optional<Theme> theme);

  // Inspection.
  const WindowOptions& options() const { return options_; }
  const std::string& label() const { return options_.label; }
  bool destroyed() const { return destroyed_; }
  int foreground_requests() const { return foreground_requests_; }
  int show_calls() const { return show_calls_; }
  int hide_calls() const { return hide_calls_; }
  bool shown_maximized() const { return shown_maximized_; }
  const std::shared_ptr<Menu>& menu_bar() const { return menu_bar_; }

 private:
  HeadlessBackend& backend_;
  WindowOptions options_;
  WindowCallbacks callbacks_;
  std::string title_;
  bool visible_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool destroyed_ = false;
  bool shown_maximized_ = false;
  bool fullscreen_ = false;
  double scale_factor_ = 1.0;
  PhysicalPosition position_;
  std::optional<Theme> theme_;
  int refusals_ = 0;
  int foreground_requests_ = 0;
  int show_calls_ = 0;
  int hide_calls_ = 0;
  std::shared_ptr<Menu> menu_bar_;
};

class HeadlessWebView final : public WebView {
 public:
  HeadlessWebView(HeadlessBackend& backend, HeadlessWindow& host, WebViewOptions options,
                  WebViewCallbacks callbacks);
  ~HeadlessWebView() override;

  // A navigation commits its document and loads it at once.
  Result<void> navigate(std::string_view url) override;
  Result<void> evaluate_script(std::string_view script) override;
  std::string url() const override { return url_; }
  Result<void> execute_editing_command(EditingCommand command) override {
    editing_commands_.push_back(command);
    steps_.push_back("edit");
    return {};
  }

  // The engine commits a new document of its own accord (a link, a reload, a page's script).
  void page_commits(std::string url);

  // A page message as the engine would deliver it; the reply lands in the returned record, and
  // `on_answer` (if any) is called with it each time the client answers. The engine takes one
  // answer; `answers` counts how often the client tried.
  struct Reply {
    bool answered = false;
    bool ok = false;
    std::string body;
    int answers = 0;
    std::thread::id answered_on;
    std::thread::id released_on;  // where the client let go of the engine's reply object
  };
  std::shared_ptr<Reply> page_sends(std::string body, bool from_main_frame = true,
                                    std::function<void(const Reply&)> on_answer = nullptr);

  const WebViewOptions& options() const { return options_; }
  HeadlessWindow& host() const { return host_; }
  const std::vector<std::string>& evaluated_scripts() const { return evaluated_; }
  const std::vector<EditingCommand>& editing_commands() const { return editing_commands_; }
  // Everything the core asked of the view, in order: "navigate <url>", "script <text>", "edit".
  const std::vector<std::string>& steps() const { return steps_; }

 private:
  HeadlessBackend& backend_;
  HeadlessWindow& host_;
  WebViewOptions options_;
  WebViewCallbacks callbacks_;
  std::string url_;
  std::vector<std::string> evaluated_;
  std::vector<EditingCommand> editing_commands_;
  std::vector<std::string> steps_;
};

class HeadlessMenu final : public Menu {
 public:
  HeadlessMenu(std::shared_ptr<HeadlessLog> log, std::span<const MenuItemSpec> items,
               MenuCallbacks callbacks);
  ~HeadlessMenu() override;

  Result<void> set_items(std::span<const MenuItemSpec> items) override;
  Result<void> set_enabled(std::string_view item_id, bool enabled) override;
  Result<void> set_checked(std::string_view item_id, bool checked) override;
  Result<void> set_text(std::string_view item_id, std::string_view text) override;
  Result<void> popup(Window& window, LogicalPosition at) override;

  // The user chooses an item; fails when no enabled item has that id.
  Result<void> user_chooses(std::string_view item_id);
  const std::vector<MenuItemSpec>& items() const { return items_; }
  int popups() const { return popups_; }

 private:
  MenuItemSpec* find(std::string_view item_id);

  std::shared_ptr<HeadlessLog> log_;
  std::string name_;
  std::vector<MenuItemSpec> items_;
  MenuCallbacks callbacks_;
  int popups_ = 0;
};

class HeadlessTrayIcon final : public TrayIcon {
 public:
  HeadlessTrayIcon(HeadlessBackend& backend, TrayIconOptions options, TrayIconCallbacks callbacks);
  ~HeadlessTrayIcon() override;

  Result<void> set_icon(std::optional<RgbaImage> icon) override;
  Result<void> set_tooltip(std::string_view tooltip) override;
  Result<void> set_title(std::string_view title) override;
  Result<void> set_menu(std::shared_ptr<Menu> menu) override;
  Result<void> set_visible(bool visible) override;
  Result<void> set_menu_on_left_click(bool enabled) override;
  Result<void> add_to_host() override;
  Result<void> remove_from_host() override;

  // The user acts on the icon; a right or left button release opens the menu when set so.
  void user_mouse(TrayMouseEvent event);
  // The tray host went away and came back.
  void host_restarts();
  // The host refuses the next removal.
  void refuse_removal() { refuse_removal_ = true; }

  const TrayIconOptions& options() const { return options_; }
  bool in_host() const { return in_host_; }
  int menu_openings() const { return menu_openings_; }

 private:
  HeadlessBackend& backend_;
  std::shared_ptr<HeadlessLog> log_;
  TrayIconOptions options_;
  TrayIconCallbacks callbacks_;
  bool in_host_ = false;
  bool refuse_removal_ = false;
  int menu_openings_ = 0;
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  std::string_view os_name() const override;
  Result<void> random_bytes(std::span<std::byte> out) override;
  Result<std::filesystem::path> executable_path() override;
  std::vector<MonitorInfo> monitors() const override { return monitors_; }
  std::optional<PhysicalPosition> cursor_position() const override { return cursor_; }
  std::optional<GraphicsFacts> graphics_facts() const override { return graphics_; }
  Result<std::unique_ptr<EventLoop>> create_event_loop() override;
  Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                                WindowCallbacks callbacks) override;
  // headless_transport.js: the test host's velmoHeadless.send(text).
  std::string_view script_transport() const override;
  void create_webview(Window& host, const WebViewOptions& options, WebViewCallbacks callbacks,
                      WebViewCreated done) override;
  Result<std::shared_ptr<Menu>> create_menu(std::span<const MenuItemSpec> items,
                                            MenuCallbacks callbacks) override;
  Result<std::unique_ptr<TrayIcon>> create_tray_icon(const TrayIconOptions& options,
                                                     TrayIconCallbacks callbacks) override;
  Result<void> show_about(const AboutInfo& info, Window* parent) override;

  // Scripting. Loop thread (or before the loop runs).
  // The live window, web view or tray icon with that label or id, else null.
  HeadlessWindow* window(std::string_view label) const;
  HeadlessWebView* webview(std::string_view label) const;
  HeadlessTrayIcon* tray_icon(std::string_view id) const;
  const std::vector<HeadlessWindow*>& windows() const { return windows_; }
  // The displays the system reports; none by default.
  void set_monitors(std::vector<MonitorInfo> monitors) { monitors_ = std::move(monitors); }
  // The rendering hardware the system reports; not known by default.
  void set_graphics_facts(GraphicsFacts facts) { graphics_ = std::move(facts); }
  // Where the pointer is; unknown by default.
  void set_cursor_position(std::optional<PhysicalPosition> at) { cursor_ = at; }
  // Another program takes the foreground.
  void other_program_takes_foreground() { foreground_ = nullptr; }
  // The next create_window fails with this text.
  void fail_next_window(std::string message) { window_failure_ = std::move(message); }
  // Web views are made at once unless deferred: then each waits for finish_webview().
  void defer_webviews(bool defer) { defer_webviews_ = defer; }
  // The next web view made at once fails with this text instead.
  void fail_next_webview(std::string message) { webview_failure_ = std::move(message); }
  // The oldest waiting web view is handed over, or its creation fails with `failure`; false
  // when none waits.
  bool finish_webview(std::string failure = {});
  std::size_t waiting_webviews() const { return waiting_webviews_.size(); }
  // The next create_tray_icon fails with this text.
  void fail_next_tray_icon(std::string message) { tray_failure_ = std::move(message); }
  // The `nth` item change from now (1 = the next) on any menu is refused with `message`.
  void refuse_menu_change(int nth, std::string message);
  // Any thread, once the loop exists.
  void fault_posts(std::deque<PostFault> faults);
  // The newest live menu, else null.
  HeadlessMenu* menu() const;
  const std::shared_ptr<HeadlessLog>& log() const { return log_; }
  // The About dialogs opened, oldest first, with the label of the window each opened over.
  struct AboutShown {
    AboutInfo info;
    std::string parent_label;
  };
  const std::vector<AboutShown>& abouts() const { return abouts_; }

 private:
  friend class HeadlessWindow;
  friend class HeadlessWebView;
  friend class HeadlessTrayIcon;
  friend class HeadlessMenu;

  std::shared_ptr<HeadlessLog> log_ = std::make_shared<HeadlessLog>();
  HeadlessLoop* loop_ = nullptr;
  std::string tray_failure_;
  std::vector<HeadlessWindow*> windows_;
  std::vector<HeadlessWebView*> webviews_;
  struct WaitingWebView {
    HeadlessWindow* host;
    WebViewOptions options;
    WebViewCallbacks callbacks;
    WebViewCreated done;
  };
  bool defer_webviews_ = false;
  std::string webview_failure_;
  std::deque<WaitingWebView> waiting_webviews_;
  std::vector<HeadlessTrayIcon*> tray_icons_;
  const HeadlessWindow* foreground_ = nullptr;
  std::string window_failure_;
  std::vector<MonitorInfo> monitors_;
  std::optional<PhysicalPosition> cursor_;
  std::optional<GraphicsFacts> graphics_;
  bool loop_made_ = false;
  std::vector<AboutShown> abouts_;
};

// The factory; the concrete type stays reachable for tests through `headless()`.
std::unique_ptr<HeadlessBackend> make_headless_backend();

}  // namespace velmo::platform::headless
