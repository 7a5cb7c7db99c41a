// Desktop notifications: window.__VELMO__.notification, in pages that have the scripting object.
// Showing one goes through the page's Notification, which the notification facility replaces.
(function () {
  "use strict";

  const velmo = window.__VELMO__;
  if (velmo === undefined || velmo === null) return;
  const { invoke, addPluginListener } = velmo.core;
  const command = (name, args) => invoke("plugin:notification|" + name, args);

  const ScheduleEvery = Object.freeze({
    Year: "year",
    Month: "month",
    TwoWeeks: "twoWeeks",
    Week: "week",
    Day: "day",
    Hour: "hour",
    Minute: "minute",
    Second: "second",
  });

  const Importance = Object.freeze({ None: 0, Min: 1, Low: 2, Default: 3, High: 4 });

  const Visibility = Object.freeze({ Secret: -1, Private: 0, Public: 1 });

  // Each maker gives the one-key record the facility decodes.
  const Schedule = Object.freeze({
    at(date, repeating = false, allowWhileIdle = false) {
      return { at: { date, repeating, allowWhileIdle } };
    },
    interval(interval, allowWhileIdle = false) {
      return { interval: { interval, allowWhileIdle } };
    },
    every(kind, count, allowWhileIdle = false) {
      return { every: { interval: kind, count, allowWhileIdle } };
    },
  });

  async function isPermissionGranted() {
    const permission = window.Notification ? window.Notification.permission : "default";
    if (permission !== "default") return permission === "granted";
    return command("is_permission_granted", {});
  }

  async function requestPermission() {
    return window.Notification.requestPermission();
  }

  function sendNotification(options) {
    if (options === null || (typeof options !== "string" && typeof options !== "object")) {
      throw new TypeError("sendNotification takes a title or an options object");
    }
    if (typeof options === "string") {
      new window.Notification(options);
    } else {
      new window.Notification(options.title, options);
    }
  }

  Object.defineProperty(velmo, "notification", {
    value: Object.freeze({
      ScheduleEvery,
      Importance,
      Visibility,
      Schedule,
      isPermissionGranted,
      requestPermission,
      sendNotification,
      registerActionTypes: async (types) => command("register_action_types", { types }),
      pending: async () => command("get_pending", {}),
      cancel: async (notifications) => command("cancel", { notifications }),
      cancelAll: async () => command("cancel", {}),
      active: async () => command("get_active", {}),
      removeActive: async (notifications) => command("remove_active", { notifications }),
      removeAllActive: async () => command("remove_active", {}),
      createChannel: async (channel) => command("create_channel", { ...channel }),
      removeChannel: async (id) => command("delete_channel", { id }),
      channels: async () => command("list_channels", {}),
      onNotificationReceived: async (cb) => addPluginListener("notification", "notification", cb),
      onAction: async (cb) => addPluginListener("notification", "actionPerformed", cb),
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
