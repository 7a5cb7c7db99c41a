#pragma once

// The one interface between the portable framework (velmo/core and up) and a platform backend.
//
// A backend is chosen at build time; each offers one factory function (make_gtk_backend,
// make_win32_backend, make_headless_backend) declared in its own folder. The core owns every
// object a backend hands out and destroys it on the loop thread.
//
// Thread rule, unless a method says otherwise: every call happens on the loop thread, the thread
// that created the EventLoop and runs it. Every callback a backend is given is called on that
// thread too. Callbacks come from the core, which catches everything inside them, so they never
// throw; a backend may call them straight from a C or toolkit callback.
//
// Portable rules (label matching, the state record of a window, when focus may be requested, the
// order of the raise, the exit path, error texts) live in the core, never in a backend.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/diag/error.h"

namespace velmo::platform {

class Menu;

// --- Plain data --------------------------------------------------------------------------------

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

// Pixels in RGBA order, 4 bytes a pixel, rows from the top. The core checks
// pixels.size() == width * height * 4 before it hands an image to a backend.
struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class Theme { light, dark };

// One display as the system describes it; positions are in the virtual screen's pixels.
struct MonitorInfo {
  std::optional<std::string> name;
  PhysicalPosition position;
  PhysicalSize size;
  // The part not taken by panels and docks.
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1;
  bool primary = false;
};

// --- Event loop --------------------------------------------------------------------------------

using Task = std::move_only_function<void()>;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Runs on the creating thread until stop() or quit_when_idle(); returns the code given there.
  // Called at most once.
  virtual int run() = 0;

  // Loop thread. run() returns as soon as the dispatch in hand has returned; queued tasks are
  // not run. Used when a fatal failure must end the loop at once.
  virtual void stop(int exit_code) = 0;

  // Loop thread. run() returns once no task and no system event is waiting any more.
  virtual void quit_when_idle(int exit_code) = 0;

  // Any thread. Queues `task` to run on the loop thread, in posting order, and wakes the loop.
  // Posting before run() is fine: the task runs once the loop runs. Fails (ErrorKind::runtime)
  // once run() has returned; the task is then destroyed, not run.
  virtual Result<void> post(Task task) = 0;

  // Any thread.
  virtual bool is_loop_thread() const = 0;
};

// --- Windows -----------------------------------------------------------------------------------

// A window definition after the core has resolved it (defaults filled in, icon checked).
struct WindowOptions {
  std::string label;
  std::string title;
  LogicalSize size{800, 600};
  std::optional<LogicalSize> min_size;
  std::optional<LogicalSize> max_size;
  std::optional<LogicalPosition> position;  // ignored when `center` is set
  bool center = false;
  bool visible = true;
  bool decorations = true;
  bool resizable = true;
  std::optional<RgbaImage> icon;
};

struct WindowCallbacks {
  // The user or the system asks to close the window. Return true to prevent the close. Either way
  // the backend itself leaves the window alone: when nothing prevents, the core calls destroy().
  std::function<bool()> on_close_requested;
  // The native window is gone (after destroy(), or because the system took it). Last callback.
  std::function<void()> on_destroyed;
  std::function<void(PhysicalSize inner)> on_resized;
  std::function<void(PhysicalPosition outer)> on_moved;
  std::function<void(bool focused)> on_focus_changed;
  std::function<void(double scale_factor)> on_scale_factor_changed;
  // Backends without a source for an event simply never call its callback.
  std::function<void(bool dark)> on_theme_changed;
};

class Window {
 public:
  virtual ~Window() = default;

  // Shows the window in its current size and position; maximised when `maximized` is set.
  virtual void show(bool maximized) = 0;
  // Takes the window off the screen and the taskbar; the window and its web views live on.
  virtual void hide() = 0;
  virtual bool is_visible() const = 0;

  // Read from the system at the moment of the call, not from remembered events.
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  // Restores a minimised window to the placement it had before it was minimised.
  virtual void unminimize() = 0;

  // Whether this window is the system's foreground (active) window right now.
  virtual bool is_foreground() const = 0;
  // Asks the system to make the window the foreground window with the keyboard input. The
  // backend supplies what the system needs to honour the request (a valid user time on X11;
  // the foreground-lock fallback on Windows). True when the system granted the first request.
  virtual bool request_foreground() = 0;

  virtual PhysicalSize inner_size() const = 0;
  virtual double scale_factor() const = 0;
  virtual std::string title() const = 0;
  virtual void set_title(std::string_view title) = 0;

  // The queries below have defaults for a backend that cannot tell: nothing, or the nearest
  // thing it knows. Positions are of the client area (inner) or the frame (outer).
  virtual PhysicalSize outer_size() const { return inner_size(); }
  virtual std::optional<PhysicalPosition> inner_position() const { return std::nullopt; }
  virtual std::optional<PhysicalPosition> outer_position() const { return std::nullopt; }
  // Maximises a window that is not maximised, restores one that is.
  virtual Result<void> toggle_maximize() {
    return fail(ErrorKind::unsupported, "maximising a window is not available on this platform");
  }
  // The theme the window is drawn with, when the system says.
  virtual std::optional<Theme> theme() const { return std::nullopt; }
  // The monitor holding the larger part of the window.
  virtual std::optional<MonitorInfo> current_monitor() const { return std::nullopt; }
  // Shows `menu` as the window's menu bar above its content; null takes the bar away.
  virtual Result<void> set_menu_bar(std::shared_ptr<Menu> menu) {
    (void)menu;
    return fail(ErrorKind::unsupported, "window menus are not available on this platform");
  }
  // Minimises the window as its title-bar button would.
  virtual Result<void> minimize() {
    return fail(ErrorKind::unsupported, "minimising a window is not available on this platform");
  }
  // Fills the screen with the window, or brings it back to its placement before.
  virtual Result<void> set_fullscreen(bool fullscreen) {
    (void)fullscreen;
    return fail(ErrorKind::unsupported, "full-screen windows are not available on this platform");
  }
  virtual bool is_fullscreen() const { return false; }

  // Destroys the native window; on_destroyed follows (possibly inline). Idempotent.
  virtual void destroy() = 0;
};

// --- Web views ---------------------------------------------------------------------------------

// How the engine composites a page's layers: its own choice, always accelerated, or never
// (everything painted into one surface on the CPU).
enum class CompositingPolicy { engine_default, always, never };

// What the system tells about its rendering hardware without a graphics driver being started
// (starting one costs start-up time); core/compositing.h reads it.
struct GraphicsFacts {
  // The kernel driver of each DRM render node ("" where it is not known); none without a GPU.
  std::vector<std::string> render_node_drivers;
  // The GL library's switches to a software renderer, as set in the environment.
  std::optional<std::string> libgl_always_software;  // LIBGL_ALWAYS_SOFTWARE
  std::optional<std::string> gallium_driver;         // GALLIUM_DRIVER
};

struct WebViewOptions {
  std::string label;
  // Absolute address, already resolved by the core.
  std::string url;
  // Where the engine keeps browsing data; created by the backend when missing.
  std::filesystem::path data_directory;
  // Run in every top-level document at its start, before its own scripts, in this order. An
  // engine that cannot keep them out of sub-frames may run them there too: each script checks
  // for itself that it runs in the top frame (the bridge script does nothing elsewhere).
  std::vector<std::string> initialization_scripts;
  CompositingPolicy compositing = CompositingPolicy::engine_default;
};

// The text of one page message. It stays with the engine until it is read, so that a message
// can be refused by its size and its first bytes without a copy of the rest. Loop thread.
class MessageText {
 public:
  virtual ~MessageText() = default;
  // No more than the size of the UTF-8 text, in bytes; the size itself where the engine knows it.
  virtual std::size_t size_floor() const = 0;
  // The first `count` bytes of the UTF-8 text, or all of a shorter one.
  virtual std::string head(std::size_t count) const = 0;
  // The whole UTF-8 text, handed to `done` on the loop thread, before read returns or later: an
  // engine may read a long text a piece at a time so that the loop runs in between.
  virtual void read(std::move_only_function<void(std::string)> done) = 0;
  // The whole text at once where the backend holds it already, so that a short message needs
  // no callback; nothing where read() is the way. Either of the two, once.
  virtual std::optional<std::string> take() { return std::nullopt; }
};

// A text the backend already holds whole.
class HeldText final : public MessageText {
 public:
  explicit HeldText(std::string text) : text_(std::move(text)) {}
  std::size_t size_floor() const override { return text_.size(); }
  std::string head(std::size_t count) const override { return text_.substr(0, count); }
  void read(std::move_only_function<void(std::string)> done) override { done(std::move(text_)); }
  std::optional<std::string> take() override { return std::move(text_); }

 private:
  std::string text_;
};

// One message a page sent through the script-message channel.
struct ScriptMessage {
  std::shared_ptr<MessageText> text;
  // The sending document's current address as the engine reports it (never taken from `body`).
  std::string origin_url;
  bool from_main_frame = true;
};

// Answers one ScriptMessage exactly once; `ok` resolves the page's promise, otherwise it is
// rejected with `body`. Destroying it unanswered rejects with a generic text. Loop thread.
using ScriptReply = std::move_only_function<void(bool ok, std::string body)>;

// A backend calls none of these before it has handed the view over (see create_webview).
struct WebViewCallbacks {
  std::function<void(ScriptMessage message, ScriptReply reply)> on_script_message;
  // The top frame committed a new document (a navigation, a reload, an error page; never a
  // change within the same document), with its address as the engine reports it. Comes before
  // any message of that document. The core forgets what the old document registered.
  std::function<void(std::string url)> on_document_committed;
  std::function<void(std::string url)> on_page_loaded;
};

// The editing actions a menu item can run in a page, on its focused element or selection.
enum class EditingCommand { copy, cut, paste, select_all, undo, redo };

class WebView {
 public:
  virtual ~WebView() = default;

  virtual Result<void> navigate(std::string_view url) = 0;
  // Runs `script` in the top-level document; the result is not read.
  virtual Result<void> evaluate_script(std::string_view script) = 0;
  virtual std::string url() const = 0;
  virtual Result<void> execute_editing_command(EditingCommand command) {
    (void)command;
    return fail(ErrorKind::unsupported, "editing commands are not available on this platform");
  }
};

// --- Menus -------------------------------------------------------------------------------------

// A key combination, read by the core from the page's text ("CmdOrCtrl+Shift+Q"); each backend
// maps it to its toolkit's keys. Cmd and CmdOrCtrl count as control: no backend has a command key.
struct Accelerator {
  enum Modifier : std::uint8_t { control = 1, shift = 2, alt = 4, super = 8 };
  enum class Key : std::uint8_t {
    character,  // `code` is a printable ASCII character, letters in lower case
    function,   // `code` is the number of F1 to F24
    enter,
    escape,
    tab,
    backspace,
    delete_key,
    insert,
    home,
    end,
    page_up,
    page_down,
    up,
    down,
    left,
    right,
  };
  std::uint8_t modifiers = 0;  // Modifier bits
  Key key = Key::character;
  std::uint32_t code = 0;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

struct MenuItemSpec {
  enum class Kind { normal, check, separator, submenu };
  Kind kind = Kind::normal;
  std::string id;  // reported back on activation; empty for separators
  std::string text;
  bool enabled = true;
  bool checked = false;                // check items only
  std::vector<MenuItemSpec> children;  // submenus only
  std::optional<Accelerator> accelerator;
  std::optional<RgbaImage> icon;  // shown beside the text where the backend can
};

struct MenuCallbacks {
  std::function<void(std::string item_id)> on_item_activated;
};

class Menu {
 public:
  virtual ~Menu() = default;

  // Replaces the whole item tree.
  virtual Result<void> set_items(std::span<const MenuItemSpec> items) = 0;
  virtual Result<void> set_enabled(std::string_view item_id, bool enabled) = 0;
  virtual Result<void> set_checked(std::string_view item_id, bool checked) = 0;
  virtual Result<void> set_text(std::string_view item_id, std::string_view text) = 0;
  // Opens the menu as a popup over `window` at `at` (relative to its client area).
  virtual Result<void> popup(Window& window, LogicalPosition at) = 0;
};

// --- Tray icons --------------------------------------------------------------------------------

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };

struct TrayMouseEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  std::string id;
  double x = 0;  // cursor, physical screen pixels
  double y = 0;
  PhysicalPosition icon_origin;
  PhysicalSize icon_size;
  MouseButton button = MouseButton::left;  // click and double click only
  ButtonState state = ButtonState::up;     // click only
};

struct TrayIconOptions {
  std::string id;
  std::optional<RgbaImage> icon;
  std::string tooltip;
  std::string title;  // shown beside the icon where the host supports it
  std::shared_ptr<Menu> menu;
  bool menu_on_left_click = true;
  bool menu_on_right_click = true;
  bool visible = true;
};

struct TrayIconCallbacks {
  std::function<void(TrayMouseEvent event)> on_mouse_event;
  // The tray host came back (Windows taskbar re-created, StatusNotifierWatcher changed owner).
  // The core answers with remove_from_host() then add_to_host().
  std::function<void()> on_host_restarted;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;

  virtual Result<void> set_icon(std::optional<RgbaImage> icon) = 0;
  virtual Result<void> set_tooltip(std::string_view tooltip) = 0;
  virtual Result<void> set_title(std::string_view title) = 0;
  virtual Result<void> set_menu(std::shared_ptr<Menu> menu) = 0;
  virtual Result<void> set_visible(bool visible) = 0;
  virtual Result<void> set_menu_on_left_click(bool enabled) = 0;

  // Registration with the tray host, with the settings last given.
  virtual Result<void> add_to_host() = 0;
  virtual Result<void> remove_from_host() = 0;
};

// --- About dialog ------------------------------------------------------------------------------

// What the About dialog shows; absent parts are left out of it, never shown empty.
struct AboutInfo {
  std::string name;
  std::string version;
  std::vector<std::string> authors;
  std::optional<std::string> copyright;
  std::optional<RgbaImage> icon;
};

// --- The backend -------------------------------------------------------------------------------

class Backend {
 public:
  virtual ~Backend() = default;

  // Short lower-case name of the operating system as pages see it ("linux", "windows").
  virtual std::string_view os_name() const = 0;

  // Any thread. Fills `out` from the system's cryptographic random source.
  virtual Result<void> random_bytes(std::span<std::byte> out) = 0;

  // Any thread. The running executable (recorded once at start-up).
  virtual Result<std::filesystem::path> executable_path() = 0;

  // Loop thread. The connected monitors, empty when the system does not say; defaults for a
  // backend without a display.
  virtual std::vector<MonitorInfo> monitors() const { return {}; }
  // Loop thread. The pointer in virtual-screen pixels.
  virtual std::optional<PhysicalPosition> cursor_position() const { return std::nullopt; }
  // Any thread. Cheap facts only: no graphics driver is started to learn them. None where the
  // backend cannot tell, and then the engine keeps its own choice.
  virtual std::optional<GraphicsFacts> graphics_facts() const { return std::nullopt; }

  // The calling thread becomes the loop thread. At most one loop per backend.
  virtual Result<std::unique_ptr<EventLoop>> create_event_loop() = 0;

  // The bridge script's transport: a script expression that the bridge evaluates once, at
  // document start before any script of the page, in a frame it has checked is the top frame.
  // It yields a function post(text) that sends one request's text to on_script_message and
  // returns a promise of the reply's text (or anything else when the answer comes through an
  // evaluated dispatch); or, where the document has no channel to the native side, no function
  // at all. It takes what it needs from the page at once: the page may replace it later.
  virtual std::string_view script_transport() const = 0;

  // The create functions below run on the loop thread, after create_event_loop().
  virtual Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                                        WindowCallbacks callbacks) = 0;
  // `host` is a window this backend made. Engines that make views asynchronously hand the view
  // over later: `done` is called exactly once, before create_webview returns or later on the
  // loop thread, with the view (which then shows options.url) or the reason there is none. A
  // view handed over after its host window went away is simply destroyed by the core.
  using WebViewCreated = std::move_only_function<void(Result<std::unique_ptr<WebView>> view)>;
  virtual void create_webview(Window& host, const WebViewOptions& options,
                              WebViewCallbacks callbacks, WebViewCreated done) = 0;
  virtual Result<std::shared_ptr<Menu>> create_menu(std::span<const MenuItemSpec> items,
                                                    MenuCallbacks callbacks) = 0;
  // Adds the icon to the tray host too; when the host cannot take it yet, still succeeds and
  // waits for on_host_restarted.
  virtual Result<std::unique_ptr<TrayIcon>> create_tray_icon(const TrayIconOptions& options,
                                                             TrayIconCallbacks callbacks) = 0;
  // Loop thread. Opens the About dialog over `parent` (a window this backend made), or on its
  // own when null; returns without waiting for the user to close it.
  virtual Result<void> show_about(const AboutInfo& info, Window* parent) {
    (void)info;
    (void)parent;
    return fail(ErrorKind::unsupported, "an About dialog is not available on this platform");
  }
};

}  // namespace velmo::platform
