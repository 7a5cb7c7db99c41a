#include "velmo/core/tray.h"

#include <cstdio>

#include "velmo/core/app_core.h"
#include "velmo/core/loop_task.h"
#include "velmo/core/menu_records.h"

namespace velmo {
namespace {

void remove_from_host(platform::TrayIcon& native) {
  if (!native.remove_from_host()) {
    std::fputs(tray_removal_failure_line.data(), stderr);
    std::fflush(stderr);
  }
}

platform::TrayIconCallbacks callbacks_for(std::weak_ptr<detail::AppCore> app,
                                          std::weak_ptr<detail::TrayRecord> tray) {
  return {
      .on_mouse_event =
          [app](platform::TrayMouseEvent event) {
            if (auto core = app.lock()) core->queue_tray_event(std::move(event));
          },
      .on_host_restarted =
          [tray] {
            auto record = tray.lock();
            if (!record || !record->native) return;
            remove_from_host(*record->native);
            (void)record->native->add_to_host();
          },
  };
}

}  // namespace

const std::string& TrayIcon::id() const {
  return record_->id;
}

Result<void> TrayIcon::update(
    const std::function<Result<void>(platform::TrayIcon&)>& change) const {
  return run_on_loop<void>(app_, [record = record_, &change]() -> Result<void> {
    if (!record->native) return fail(ErrorKind::tray, "tray icon error: the icon was removed");
    if (auto done = change(*record->native); !done) {
      return fail(ErrorKind::tray, "tray icon error: " + done.error().message);
    }
    return {};
  });
}

TrayIconBuilder::TrayIconBuilder() = default;

TrayIconBuilder& TrayIconBuilder::id(std::string id) {
  options_.id = std::move(id);
  id_given_ = true;
  return *this;
}

Result<void> TrayIconBuilder::icon(platform::RgbaImage image) {
  options_.icon.reset();
  const auto expected = std::uint64_t{image.width} * image.height * 4;
  if (image.pixels.size() != expected) {
    return fail(ErrorKind::tray,
                "tray icon error: the image has " + std::to_string(image.pixels.size()) +
                    " bytes, " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    " RGBA needs " + std::to_string(expected));
  }
  options_.icon = std::move(image);
  return {};
}

TrayIconBuilder& TrayIconBuilder::tooltip(std::string tooltip) {
  options_.tooltip = std::move(tooltip);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(const Menu& menu) {
  options_.menu = menu.record()->native;
  return *this;
}

TrayIconBuilder& TrayIconBuilder::native_menu(std::shared_ptr<platform::Menu> menu) {
  options_.menu = std::move(menu);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::title(std::string title) {
  options_.title = std::move(title);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::visible(bool visible) {
  options_.visible = visible;
  return *this;
}

TrayIconBuilder& TrayIconBuilder::menu_on_left_click(bool enabled) {
  options_.menu_on_left_click = enabled;
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
  menu_handler_ = std::move(handler);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconEventHandler handler) {
  tray_handler_ = std::move(handler);
  return *this;
}

Result<TrayIcon> TrayIconBuilder::build(const AppHandle& app) && {
  if (!id_given_) options_.id = app.generated_id("tray-");
  auto record = run_on_loop<std::shared_ptr<detail::TrayRecord>>(
      app,
      [app, options = std::move(options_), menu_handler = std::move(menu_handler_),
       tray_handler =
           std::move(tray_handler_)]() mutable -> Result<std::shared_ptr<detail::TrayRecord>> {
        auto& core = *app.core();
        auto record = std::make_shared<detail::TrayRecord>();
        record->id = options.id;
        auto native = core.backend().create_tray_icon(options, callbacks_for(app.core(), record));
        if (!native) return fail(ErrorKind::tray, "tray icon error: " + native.error().message);
        record->native = std::move(*native);

        auto& state = core.menu_tray();
        if (menu_handler) state.add_menu_handler(std::move(menu_handler));
        if (tray_handler) state.set_tray_handler(record->id, std::move(tray_handler));
        core.resources().add(make_resource([record] {
          if (!record->native) return;
          remove_from_host(*record->native);
          record->native.reset();
        }));
        state.add_tray_icon(record);
        return record;
      });
  if (!record) return std::unexpected(record.error());
  return TrayIcon(app, std::move(*record));
}

std::optional<TrayIcon> find_tray_icon(const AppHandle& app, std::string_view id) {
  auto record = app.core()->menu_tray().find_tray_icon(id);
  if (!record) return std::nullopt;
  return TrayIcon(app, std::move(record));
}

bool remove_tray_icon(const AppHandle& app, std::string_view id) {
  auto removed = run_on_loop<bool>(app, [app, key = std::string(id)]() -> Result<bool> {
    auto& state = app.core()->menu_tray();
    auto record = state.take_tray_icon(key);
    if (!record) return false;
    state.erase_tray_handler(key);
    // The resource held for the exit clean-up stays and finds the native icon gone.
    if (record->native) {
      remove_from_host(*record->native);
      record->native.reset();
    }
    return true;
  });
  return removed && *removed;
}

}  // namespace velmo
