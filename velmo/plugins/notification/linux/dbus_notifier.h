#pragma once

#include <memory>

#include "velmo/plugins/notification/platform_notifier.h"

namespace velmo::plugins::notification::linux_desktop {

// The desktop's notification server on the session bus. Every notification, waiting or not,
// goes through one thread with a GLib context of its own, which makes every call
// asynchronously and hears every answer: however many notifications wait, they cost no more
// threads. A missing server drops the notification; a server without actions shows it without
// buttons and never answers it.
std::shared_ptr<DesktopNotifier> make_dbus_notifier(NotifierSender sender,
                                                    ThreadStarter start_thread);

}  // namespace velmo::plugins::notification::linux_desktop
