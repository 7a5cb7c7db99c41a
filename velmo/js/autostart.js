// Start at log-on: window.__VELMO__.autostart, in pages that have the scripting object.
(function () {
  "use strict";

  const velmo = window.__VELMO__;
  if (velmo === undefined || velmo === null) return;
  const invoke = velmo.core.invoke;

  Object.defineProperty(velmo, "autostart", {
    value: Object.freeze({
      async enable() {
        await invoke("plugin:autostart|enable", {});
      },
      async disable() {
        await invoke("plugin:autostart|disable", {});
      },
      async isEnabled() {
        return invoke("plugin:autostart|is_enabled", {});
      },
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
