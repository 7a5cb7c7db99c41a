#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/window_url.h"
#include "velmo/url/url.h"

namespace orvanel::config {

// Keep the window inside the work area, optionally with a margin.
struct OverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using OverflowRule = std::variant<bool, OverflowMargin>;

enum class Theme { light, dark };
enum class TitleBarStyle { standard, transparent, overlay };
enum class ScrollBarStyle { default_style, fluent_overlay };
enum class BackgroundThrottling { disabled, suspend, throttle };

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;
};

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
  bool interactive = false;
};

// The framework's title for a window whose definition gives none.
inline constexpr std::string_view default_window_title = "velmo app";

// One window the framework creates at start-up. The member initialisers are the framework's
// defaults for a field a definition leaves out; member names are the configuration keys.
struct WindowDefinition {
  std::string label = "main";
  bool create = true;
  WindowUrl url = AppPath{"index.html"};
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<OverflowRule> preventOverflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = std::string(default_window_title);
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  bool noRedirectionBitmap = false;
  std::optional<Theme> theme;
  TitleBarStyle titleBarStyle = TitleBarStyle::standard;
  std::optional<LogicalPosition> trafficLightPosition;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  std::optional<WindowEffects> windowEffects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<velmo::url::Url> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
  std::optional<Color> backgroundColor;
  std::optional<BackgroundThrottling> backgroundThrottling;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool disableInputAccessoryView = false;
  std::optional<std::filesystem::path> dataDirectory;
  std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
  ScrollBarStyle scrollBarStyle = ScrollBarStyle::default_style;
  bool limitNavigationsToAppBoundDomains = false;
  std::optional<std::string> activityName;
  std::optional<std::string> createdByActivityName;
  std::optional<std::string> requestedBySceneIdentifier;
  bool generalAutofillEnabled = true;
};

// The program's one window "main", titled with the product name.
WindowDefinition main_window_definition(std::string product_name);

}  // namespace orvanel::config
