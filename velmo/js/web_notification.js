// Replaces the page's Notification with one that shows desktop notifications through the
// notification facility. Before injecting it, the facility fills the one template slot below
// with "true" (permission given up front), "false" or "null".
(function () {
  "use strict";

  const ipc = window.__VELMO_IPC__;
  // Without the bridge nothing could be sent; the page keeps its own interface then.
  if (ipc === undefined) return;
  const invoke = ipc.invoke;

  let permission = "default";

  function Notification(title, options) {
    if (!new.target) throw new TypeError("Notification must be called with new");
    if (options !== undefined && options !== null && typeof options !== "object") {
      throw new TypeError("Notification options must be an object");
    }
    let sent = options === undefined || options === null ? {} : options;
    // A frozen options object cannot take the title; send a copy of it instead.
    if (Object.isFrozen(sent)) sent = { ...sent };
    sent.title = title;
    Object.freeze(sent);
    invoke("plugin:notification|notify", { options: sent });
  }

  Object.defineProperty(Notification, "permission", {
    get: () => permission,
    set: () => {
      throw new Error("Readonly property");
    },
    enumerable: true,
    configurable: false,
  });

  Notification.requestPermission = async function requestPermission() {
    const answer = await invoke("plugin:notification|request_permission", {});
    permission = answer === "prompt" || answer === "prompt-with-rationale" ? "default" : answer;
    return permission;
  };

  Promise.resolve(__TEMPLATE_windows__).then((granted) => {
    if (granted === true) permission = "granted";
    else if (granted === false) permission = "denied";
    else permission = "default";
  });

  Object.defineProperty(window, "Notification", {
    value: Notification,
    writable: true,
    configurable: true,
    enumerable: false,
  });
})();
