// The page scripting object window.__VELMO__: one module per command group of the framework.
// Runs after the bridge script and does nothing where the bridge is missing. No function
// catches a command's rejection: a refusal reaches the caller with its exact text.
(function () {
  "use strict";

  const ipc = window.__VELMO_IPC__;
  if (ipc === undefined || Object.prototype.hasOwnProperty.call(window, "__VELMO__")) return;

  const { invoke, Channel } = ipc;
  const freeze = Object.freeze;

  // The framework hosts one web view per window; the bridge knows both labels of this page.
  const currentWindowLabel = ipc.labels.window;
  const currentWebviewLabel = ipc.labels.webview;

  function needString(what, value) {
    if (typeof value !== "string") throw new TypeError(what + " must be a string");
    return value;
  }

  // --- core ----------------------------------------------------------------------------------

  const fixed = (object, name, value) =>
    Object.defineProperty(object, name, { value, enumerable: true });

  class Resource {
    constructor(rid) {
      fixed(this, "rid", rid);
    }

    async close() {
      return invoke("plugin:resources|close", { rid: this.rid });
    }
  }

  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin;
      this.event = event;
      this.channelId = channelId;
    }

    async unregister() {
      ipc.unregisterCallback(this.channelId);
      return invoke(`plugin:${this.plugin}|remove_listener`, {
        event: this.event,
        channelId: this.channelId,
      });
    }
  }

  async function addPluginListener(plugin, event, handler) {
    needString("plugin", plugin);
    needString("event", event);
    const channel = new Channel(handler);
    try {
      await invoke(`plugin:${plugin}|register_listener`, { event, handler: channel });
    } catch (_) {
      // Some plug-ins spell the command in camel case; the second refusal is the one reported.
      try {
        await invoke(`plugin:${plugin}|registerListener`, { event, handler: channel });
      } catch (error) {
        ipc.unregisterCallback(channel.id);
        throw error;
      }
    }
    return new PluginListener(plugin, event, channel.id);
  }

  const core = freeze({
    invoke,
    Channel,
    Resource,
    PluginListener,
    addPluginListener,
    transformCallback: ipc.transformCallback,
    isVelmo: () => true,
  });

  // --- dpi -----------------------------------------------------------------------------------

  class LogicalSize {
    constructor(width, height) {
      this.type = "Logical";
      this.width = width;
      this.height = height;
    }

    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }

    toJSON() {
      return { Logical: { width: this.width, height: this.height } };
    }
  }

  class PhysicalSize {
    constructor(width, height) {
      this.type = "Physical";
      this.width = width;
      this.height = height;
    }

    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }

    toJSON() {
      return { Physical: { width: this.width, height: this.height } };
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = "Logical";
      this.x = x;
      this.y = y;
    }

    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }

    toJSON() {
      return { Logical: { x: this.x, y: this.y } };
    }
  }

  class PhysicalPosition {
    constructor(x, y) {
      this.type = "Physical";
      this.x = x;
      this.y = y;
    }

    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }

    toJSON() {
      return { Physical: { x: this.x, y: this.y } };
    }
  }

  const dpi = freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition });

  const toPhysicalSize = (value) => new PhysicalSize(value.width, value.height);
  const toPhysicalPosition = (value) => new PhysicalPosition(value.x, value.y);

  // --- event ---------------------------------------------------------------------------------

  const VelmoEvent = freeze({
    WINDOW_RESIZED: "velmo://resize",
    WINDOW_MOVED: "velmo://move",
    WINDOW_CLOSE_REQUESTED: "velmo://close-requested",
    WINDOW_DESTROYED: "velmo://destroyed",
    WINDOW_FOCUS: "velmo://focus",
    WINDOW_BLUR: "velmo://blur",
    WINDOW_SCALE_FACTOR_CHANGED: "velmo://scale-change",
    WINDOW_THEME_CHANGED: "velmo://theme-changed",
  });

  // Who receives an event: {kind: "Any"}, {kind: "App"} or {kind, label} with kind one of
  // "AnyLabel", "Window", "Webview", "WebviewWindow". A bare label means "AnyLabel".
  function eventTarget(target) {
    if (target === undefined || target === null) return { kind: "Any" };
    if (typeof target === "string") return { kind: "AnyLabel", label: target };
    if (typeof target === "object" && typeof target.kind === "string") return target;
    throw new TypeError("an event target is a label or an object with a kind");
  }

  async function listen(event, handler, options = {}) {
    needString("event", event);
    if (typeof handler !== "function") throw new TypeError("handler must be a function");
    const channel = new Channel(handler);
    let eventId;
    try {
      eventId = await invoke("plugin:event|listen", {
        event,
        target: eventTarget(options.target),
        handler: channel,
      });
    } catch (error) {
      ipc.unregisterCallback(channel.id);
      throw error;
    }
    return () => {
      ipc.unregisterCallback(channel.id);
      return invoke("plugin:event|unlisten", { event, eventId });
    };
  }

  async function once(event, handler, options = {}) {
    let unlisten = null;
    let fired = false;
    unlisten = await listen(
      event,
      (message) => {
        if (fired) return;
        fired = true;
        // The channel is gone locally at once; a refused unlisten only leaves a dead listener.
        if (unlisten !== null) unlisten().catch(() => {});
        handler(message);
      },
      options,
    );
    // The first message may have come before the listen call was answered.
    if (fired) unlisten().catch(() => {});
    return unlisten;
  }

  async function emit(event, payload) {
    needString("event", event);
    return invoke("plugin:event|emit", { event, payload });
  }

  async function emitTo(target, event, payload) {
    needString("event", event);
    return invoke("plugin:event|emit_to", { target: eventTarget(target), event, payload });
  }

  const eventModule = freeze({
    VelmoEvent,
    listen,
    once,
    emit,
    emitTo,
  });

  // --- image ---------------------------------------------------------------------------------

  class Image extends Resource {
    static async new(rgba, width, height) {
      const rid = await invoke("plugin:image|new", { rgba, width, height });
      return new Image(rid);
    }

    static async fromBytes(bytes) {
      const rid = await invoke("plugin:image|from_bytes", { bytes });
      return new Image(rid);
    }

    static async fromPath(path) {
      const rid = await invoke("plugin:image|from_path", { path: needString("path", path) });
      return new Image(rid);
    }

    async rgba() {
      const data = await invoke("plugin:image|rgba", { rid: this.rid });
      return new Uint8Array(data);
    }

    async size() {
      return invoke("plugin:image|size", { rid: this.rid });
    }
  }

  // What a command takes for an icon: an image's rid, a path, or the raw bytes of a file.
  function imageArgument(image) {
    if (image === undefined || image === null) return null;
    if (image instanceof Image) return image.rid;
    return image;
  }

  const image = freeze({ Image, transformImage: imageArgument });

  // --- menu ----------------------------------------------------------------------------------

  const menuCommand = (name, item, extra = {}) =>
    invoke("plugin:menu|" + name, { rid: item.rid, kind: item.kind, ...extra });
  const itemReference = (item) => [item.rid, item.kind];

  function menuOptions(options) {
    const copy = { ...options };
    delete copy.action;
    if (Array.isArray(copy.items)) {
      copy.items = copy.items.map((item) =>
        item instanceof MenuItemBase ? itemReference(item) : item,
      );
    }
    if ("icon" in copy) copy.icon = imageArgument(copy.icon);
    return copy;
  }

  async function newMenuPart(Kind, kind, options = {}) {
    const channel = new Channel();
    if (typeof options.action === "function") channel.onmessage = options.action;
    const [rid, id] = await invoke("plugin:menu|new", {
      kind,
      options: menuOptions(options),
      handler: channel,
    });
    return new Kind(rid, id);
  }

  class MenuItemBase extends Resource {
    constructor(rid, id, kind) {
      super(rid);
      fixed(this, "id", id);
      fixed(this, "kind", kind);
    }
  }

  class MenuItem extends MenuItemBase {
    constructor(rid, id, kind = "MenuItem") {
      super(rid, id, kind);
    }

    static new(options) {
      return newMenuPart(MenuItem, "MenuItem", options);
    }

    text() {
      return menuCommand("text", this);
    }

    setText(text) {
      return menuCommand("set_text", this, { text });
    }

    isEnabled() {
      return menuCommand("is_enabled", this);
    }

    setEnabled(enabled) {
      return menuCommand("set_enabled", this, { enabled });
    }

    setAccelerator(accelerator) {
      return menuCommand("set_accelerator", this, { accelerator });
    }
  }

  class CheckMenuItem extends MenuItem {
    constructor(rid, id) {
      super(rid, id, "Check");
    }

    static new(options) {
      return newMenuPart(CheckMenuItem, "Check", options);
    }

    isChecked() {
      return menuCommand("is_checked", this);
    }

    setChecked(checked) {
      return menuCommand("set_checked", this, { checked });
    }
  }

  class IconMenuItem extends MenuItem {
    constructor(rid, id) {
      super(rid, id, "Icon");
    }

    static new(options) {
      return newMenuPart(IconMenuItem, "Icon", options);
    }

    setIcon(icon) {
      return menuCommand("set_icon", this, { icon: imageArgument(icon) });
    }
  }

  class PredefinedMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, "Predefined");
    }

    static new(options) {
      return newMenuPart(PredefinedMenuItem, "Predefined", options);
    }

    text() {
      return menuCommand("text", this);
    }

    setText(text) {
      return menuCommand("set_text", this, { text });
    }
  }

  const KINDS = {
    MenuItem: () => MenuItem,
    Check: () => CheckMenuItem,
    Icon: () => IconMenuItem,
    Predefined: () => PredefinedMenuItem,
    Submenu: () => Submenu,
    Menu: () => Menu,
  };

  // The native side lists items as [rid, id, kind].
  function itemFromReply(entry) {
    if (!Array.isArray(entry)) return null;
    const [rid, id, kind] = entry;
    if (!Object.prototype.hasOwnProperty.call(KINDS, kind)) return null;
    return new (KINDS[kind]())(rid, id);
  }

  // Shared by menus and submenus.
  const containerMethods = {
    append(items) {
      const list = Array.isArray(items) ? items : [items];
      return menuCommand("append", this, { items: list.map(itemReference) });
    },
    prepend(items) {
      const list = Array.isArray(items) ? items : [items];
      return menuCommand("prepend", this, { items: list.map(itemReference) });
    },
    insert(items, position) {
      const list = Array.isArray(items) ? items : [items];
      return menuCommand("insert", this, { items: list.map(itemReference), position });
    },
    remove(item) {
      return menuCommand("remove", this, { item: itemReference(item) });
    },
    async removeAt(position) {
      return itemFromReply(await menuCommand("remove_at", this, { position }));
    },
    async items() {
      const list = await menuCommand("items", this);
      return Array.isArray(list) ? list.map(itemFromReply) : [];
    },
    async get(id) {
      return itemFromReply(await menuCommand("get", this, { id }));
    },
    popup(at, window) {
      return menuCommand("popup", this, {
        window: window ? window.label : null,
        at: at === undefined ? null : at,
      });
    },
    async setAsWindowMenu(window) {
      const label = window ? window.label : currentWindowLabel;
      const previous = await invoke("plugin:menu|set_as_window_menu", {
        rid: this.rid,
        window: label,
      });
      return itemFromReply(previous);
    },
  };

  class Menu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, "Menu");
    }

    static new(options) {
      return newMenuPart(Menu, "Menu", options);
    }

    static async default() {
      const [rid, id] = await invoke("plugin:menu|create_default");
      return new Menu(rid, id);
    }

    async setAsAppMenu() {
      return itemFromReply(await invoke("plugin:menu|set_as_app_menu", { rid: this.rid }));
    }
  }

  class Submenu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, "Submenu");
    }

    static new(options) {
      return newMenuPart(Submenu, "Submenu", options);
    }

    text() {
      return menuCommand("text", this);
    }

    setText(text) {
      return menuCommand("set_text", this, { text });
    }

    isEnabled() {
      return menuCommand("is_enabled", this);
    }

    setEnabled(enabled) {
      return menuCommand("set_enabled", this, { enabled });
    }

    setIcon(icon) {
      return menuCommand("set_icon", this, { icon: imageArgument(icon) });
    }

    setAsWindowsMenuForNSApp() {
      return invoke("plugin:menu|set_as_windows_menu_for_nsapp", { rid: this.rid });
    }

    setAsHelpMenuForNSApp() {
      return invoke("plugin:menu|set_as_help_menu_for_nsapp", { rid: this.rid });
    }
  }

  Object.assign(Menu.prototype, containerMethods);
  Object.assign(Submenu.prototype, containerMethods);

  const menu = freeze({
    Menu,
    Submenu,
    MenuItem,
    CheckMenuItem,
    IconMenuItem,
    PredefinedMenuItem,
  });

  // --- tray ----------------------------------------------------------------------------------

  class TrayIcon extends Resource {
    constructor(rid, id) {
      super(rid);
      fixed(this, "id", id);
    }

    static async new(options = {}) {
      const channel = new Channel();
      if (typeof options.action === "function") channel.onmessage = options.action;
      const copy = { ...options };
      delete copy.action;
      if (copy.menu instanceof MenuItemBase) copy.menu = itemReference(copy.menu);
      if ("icon" in copy) copy.icon = imageArgument(copy.icon);
      const [rid, id] = await invoke("plugin:tray|new", { options: copy, handler: channel });
      return new TrayIcon(rid, id);
    }

    static async getById(id) {
      const rid = await invoke("plugin:tray|get_by_id", { id });
      return rid === null || rid === undefined ? null : new TrayIcon(rid, id);
    }

    static removeById(id) {
      return invoke("plugin:tray|remove_by_id", { id });
    }

    setIcon(icon) {
      return invoke("plugin:tray|set_icon", { rid: this.rid, icon: imageArgument(icon) });
    }

    setMenu(menu) {
      return invoke("plugin:tray|set_menu", {
        rid: this.rid,
        menu: menu ? itemReference(menu) : null,
      });
    }

    setTooltip(tooltip) {
      return invoke("plugin:tray|set_tooltip", { rid: this.rid, tooltip });
    }

    setTitle(title) {
      return invoke("plugin:tray|set_title", { rid: this.rid, title });
    }

    setVisible(visible) {
      return invoke("plugin:tray|set_visible", { rid: this.rid, visible });
    }

    setTempDirPath(path) {
      return invoke("plugin:tray|set_temp_dir_path", { rid: this.rid, path });
    }

    setIconAsTemplate(asTemplate) {
      return invoke("plugin:tray|set_icon_as_template", { rid: this.rid, asTemplate });
    }

    setIconWithAsTemplate(icon, asTemplate) {
      return invoke("plugin:tray|set_icon_with_as_template", {
        rid: this.rid,
        icon: imageArgument(icon),
        asTemplate,
      });
    }

    setShowMenuOnLeftClick(onLeft) {
      return invoke("plugin:tray|set_show_menu_on_left_click", { rid: this.rid, onLeft });
    }
  }

  const tray = freeze({ TrayIcon });

  // --- path ----------------------------------------------------------------------------------

  const BaseDirectory = freeze({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23,
  });

  const directory = (which) => () => invoke("plugin:path|resolve_directory", { directory: which });
  const onWindows = ipc.osName === "windows";

  const path = freeze({
    BaseDirectory,
    audioDir: directory(BaseDirectory.Audio),
    cacheDir: directory(BaseDirectory.Cache),
    configDir: directory(BaseDirectory.Config),
    dataDir: directory(BaseDirectory.Data),
    localDataDir: directory(BaseDirectory.LocalData),
    documentDir: directory(BaseDirectory.Document),
    downloadDir: directory(BaseDirectory.Download),
    pictureDir: directory(BaseDirectory.Picture),
    publicDir: directory(BaseDirectory.Public),
    videoDir: directory(BaseDirectory.Video),
    resourceDir: directory(BaseDirectory.Resource),
    tempDir: directory(BaseDirectory.Temp),
    appConfigDir: directory(BaseDirectory.AppConfig),
    appDataDir: directory(BaseDirectory.AppData),
    appLocalDataDir: directory(BaseDirectory.AppLocalData),
    appCacheDir: directory(BaseDirectory.AppCache),
    appLogDir: directory(BaseDirectory.AppLog),
    desktopDir: directory(BaseDirectory.Desktop),
    executableDir: directory(BaseDirectory.Executable),
    fontDir: directory(BaseDirectory.Font),
    homeDir: directory(BaseDirectory.Home),
    runtimeDir: directory(BaseDirectory.Runtime),
    templateDir: directory(BaseDirectory.Template),
    resolveResource: (resourcePath) =>
      invoke("plugin:path|resolve_directory", {
        directory: BaseDirectory.Resource,
        path: resourcePath,
      }),
    sep: () => (onWindows ? "\\" : "/"),
    delimiter: () => (onWindows ? ";" : ":"),
    resolve: (...paths) => invoke("plugin:path|resolve", { paths }),
    normalize: (p) => invoke("plugin:path|normalize", { path: p }),
    join: (...paths) => invoke("plugin:path|join", { paths }),
    dirname: (p) => invoke("plugin:path|dirname", { path: p }),
    extname: (p) => invoke("plugin:path|extname", { path: p }),
    basename: (p, ext) => invoke("plugin:path|basename", { path: p, ext }),
    isAbsolute: (p) => invoke("plugin:path|is_absolute", { path: p }),
  });

  // --- window --------------------------------------------------------------------------------

  const windowCommand = (name, label, extra = {}) =>
    invoke("plugin:window|" + name, { label, ...extra });

  function monitorFromReply(m) {
    if (m === null || m === undefined) return null;
    return {
      name: m.name,
      scaleFactor: m.scaleFactor,
      position: toPhysicalPosition(m.position),
      size: toPhysicalSize(m.size),
      workArea: m.workArea
        ? {
            position: toPhysicalPosition(m.workArea.position),
            size: toPhysicalSize(m.workArea.size),
          }
        : undefined,
    };
  }

  const positionQuery = async (name, label) =>
    toPhysicalPosition(await windowCommand(name, label));
  const sizeQuery = async (name, label) => toPhysicalSize(await windowCommand(name, label));
  const monitorQuery = async (name, label, extra) =>
    monitorFromReply(await windowCommand(name, label, extra));

  class CloseRequestedEvent {
    constructor(event) {
      let prevented = false;
      this.event = event.event;
      this.id = event.id;
      this.preventDefault = () => {
        prevented = true;
      };
      this.isPreventDefault = () => prevented;
    }
  }

  class Window {
    constructor(label) {
      this.label = needString("label", label);
    }

    static getCurrent() {
      return getCurrentWindow();
    }

    static getAll() {
      return getAllWindows();
    }

    listen(event, handler) {
      return listen(event, handler, { target: { kind: "Window", label: this.label } });
    }

    once(event, handler) {
      return once(event, handler, { target: { kind: "Window", label: this.label } });
    }

    emit(event, payload) {
      return emit(event, payload);
    }

    emitTo(target, event, payload) {
      return emitTo(target, event, payload);
    }

    // The handler may prevent the close; otherwise the window is destroyed afterwards. The
    // grants may refuse that, and nobody awaits this listener, so a refusal is logged here.
    onCloseRequested(handler) {
      return this.listen(VelmoEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const request = new CloseRequestedEvent(event);
        await handler(request);
        if (request.isPreventDefault()) return;
        try {
          await this.destroy();
        } catch (error) {
          console.error("closing window " + this.label + " failed:", error);
        }
      });
    }

    // Queries.
    scaleFactor() { return windowCommand("scale_factor", this.label); }
    innerPosition() { return positionQuery("inner_position", this.label); }
    outerPosition() { return positionQuery("outer_position", this.label); }
    innerSize() { return sizeQuery("inner_size", this.label); }
    outerSize() { return sizeQuery("outer_size", this.label); }
    isFullscreen() { return windowCommand("is_fullscreen", this.label); }
    isMinimized() { return windowCommand("is_minimized", this.label); }
    isMaximized() { return windowCommand("is_maximized", this.label); }
    isFocused() { return windowCommand("is_focused", this.label); }
    isDecorated() { return windowCommand("is_decorated", this.label); }
    isResizable() { return windowCommand("is_resizable", this.label); }
    isMaximizable() { return windowCommand("is_maximizable", this.label); }
    isMinimizable() { return windowCommand("is_minimizable", this.label); }
    isClosable() { return windowCommand("is_closable", this.label); }
    isVisible() { return windowCommand("is_visible", this.label); }
    isEnabled() { return windowCommand("is_enabled", this.label); }
    isAlwaysOnTop() { return windowCommand("is_always_on_top", this.label); }
    title() { return windowCommand("title", this.label); }
    theme() { return windowCommand("theme", this.label); }
    activityName() { return windowCommand("activity_name", this.label); }
    sceneIdentifier() { return windowCommand("scene_identifier", this.label); }
    currentMonitor() { return monitorQuery("current_monitor", this.label); }
    primaryMonitor() { return monitorQuery("primary_monitor", this.label); }
    monitorFromPoint(x, y) { return monitorQuery("monitor_from_point", this.label, { x, y }); }
    async availableMonitors() {
      const list = await windowCommand("available_monitors", this.label);
      return Array.isArray(list) ? list.map(monitorFromReply) : [];
    }
    cursorPosition() { return positionQuery("cursor_position", this.label); }
    internalToggleMaximize() { return windowCommand("internal_toggle_maximize", this.label); }

    // Changes; the default grants refuse them.
    center() { return windowCommand("center", this.label); }
    show() { return windowCommand("show", this.label); }
    hide() { return windowCommand("hide", this.label); }
    close() { return windowCommand("close", this.label); }
    destroy() { return windowCommand("destroy", this.label); }
    maximize() { return windowCommand("maximize", this.label); }
    unmaximize() { return windowCommand("unmaximize", this.label); }
    toggleMaximize() { return windowCommand("toggle_maximize", this.label); }
    minimize() { return windowCommand("minimize", this.label); }
    unminimize() { return windowCommand("unminimize", this.label); }
    setFocus() { return windowCommand("set_focus", this.label); }
    setTitle(value) { return windowCommand("set_title", this.label, { value }); }
    setSize(value) { return windowCommand("set_size", this.label, { value }); }
    setMinSize(value) { return windowCommand("set_min_size", this.label, { value }); }
    setMaxSize(value) { return windowCommand("set_max_size", this.label, { value }); }
    setPosition(value) { return windowCommand("set_position", this.label, { value }); }
    setResizable(value) { return windowCommand("set_resizable", this.label, { value }); }
    setFullscreen(value) { return windowCommand("set_fullscreen", this.label, { value }); }
    setAlwaysOnTop(value) { return windowCommand("set_always_on_top", this.label, { value }); }
    setDecorations(value) { return windowCommand("set_decorations", this.label, { value }); }
    setSkipTaskbar(value) { return windowCommand("set_skip_taskbar", this.label, { value }); }
    setIcon(icon) { return windowCommand("set_icon", this.label, { value: imageArgument(icon) }); }
    requestUserAttention(value) {
      return windowCommand("request_user_attention", this.label, { value });
    }
  }

  function getCurrentWindow() {
    return new Window(currentWindowLabel);
  }

  async function getAllWindows() {
    const labels = await invoke("plugin:window|get_all_windows");
    return Array.isArray(labels) ? labels.map((label) => new Window(label)) : [];
  }

  const currentMonitor = () => getCurrentWindow().currentMonitor();
  const primaryMonitor = () => getCurrentWindow().primaryMonitor();
  const monitorFromPoint = (x, y) => getCurrentWindow().monitorFromPoint(x, y);
  const availableMonitors = () => getCurrentWindow().availableMonitors();
  const cursorPosition = () => getCurrentWindow().cursorPosition();

  const windowModule = freeze({
    Window,
    CloseRequestedEvent,
    LogicalSize,
    PhysicalSize,
    LogicalPosition,
    PhysicalPosition,
    getCurrentWindow,
    getAllWindows,
    currentMonitor,
    primaryMonitor,
    monitorFromPoint,
    availableMonitors,
    cursorPosition,
  });

  // --- webview -------------------------------------------------------------------------------

  const webviewCommand = (name, label, extra = {}) =>
    invoke("plugin:webview|" + name, { label, ...extra });

  // Methods of a web view, shared with the combined web-view window.
  const webviewMethods = {
    async position() {
      return toPhysicalPosition(await webviewCommand("webview_position", this.label));
    },
    async size() {
      return toPhysicalSize(await webviewCommand("webview_size", this.label));
    },
    setSize(value) {
      return webviewCommand("set_webview_size", this.label, { value });
    },
    setPosition(value) {
      return webviewCommand("set_webview_position", this.label, { value });
    },
    setFocus() {
      return webviewCommand("set_webview_focus", this.label);
    },
    setZoom(value) {
      return webviewCommand("set_webview_zoom", this.label, { value });
    },
    setBackgroundColor(color) {
      return webviewCommand("set_webview_background_color", this.label, { color });
    },
    clearAllBrowsingData() {
      return webviewCommand("clear_all_browsing_data", this.label);
    },
    reparent(window) {
      return webviewCommand("reparent", this.label, { window: window.label ?? window });
    },
  };

  class Webview {
    constructor(window, label) {
      this.window = window;
      this.label = needString("label", label);
    }

    static getCurrent() {
      return getCurrentWebview();
    }

    static getAll() {
      return getAllWebviews();
    }

    listen(event, handler) {
      return listen(event, handler, { target: { kind: "Webview", label: this.label } });
    }

    once(event, handler) {
      return once(event, handler, { target: { kind: "Webview", label: this.label } });
    }

    emit(event, payload) {
      return emit(event, payload);
    }

    emitTo(target, event, payload) {
      return emitTo(target, event, payload);
    }

    show() {
      return webviewCommand("webview_show", this.label);
    }

    hide() {
      return webviewCommand("webview_hide", this.label);
    }

    close() {
      return webviewCommand("webview_close", this.label);
    }
  }
  Object.assign(Webview.prototype, webviewMethods);

  function getCurrentWebview() {
    return new Webview(getCurrentWindow(), currentWebviewLabel);
  }

  async function getAllWebviews() {
    const list = await invoke("plugin:webview|get_all_webviews");
    if (!Array.isArray(list)) return [];
    return list.map((w) => new Webview(new Window(w.windowLabel), w.label));
  }

  const internalToggleDevtools = () => invoke("plugin:webview|internal_toggle_devtools");

  const webview = freeze({ Webview, getCurrentWebview, getAllWebviews, internalToggleDevtools });

  // --- webviewWindow -------------------------------------------------------------------------

  class WebviewWindow extends Window {
    constructor(label) {
      super(label);
      this.window = this;
    }

    static getCurrent() {
      return getCurrentWebviewWindow();
    }

    static getAll() {
      return getAllWebviewWindows();
    }

    listen(event, handler) {
      return listen(event, handler, { target: { kind: "WebviewWindow", label: this.label } });
    }

    once(event, handler) {
      return once(event, handler, { target: { kind: "WebviewWindow", label: this.label } });
    }
  }
  Object.assign(WebviewWindow.prototype, webviewMethods);

  function getCurrentWebviewWindow() {
    return new WebviewWindow(currentWebviewLabel);
  }

  // A web-view window is a web view that fills the window of the same label.
  async function getAllWebviewWindows() {
    const list = await invoke("plugin:webview|get_all_webviews");
    if (!Array.isArray(list)) return [];
    return list.filter((w) => w.label === w.windowLabel).map((w) => new WebviewWindow(w.label));
  }

  const webviewWindow = freeze({ WebviewWindow, getCurrentWebviewWindow, getAllWebviewWindows });

  // --- app -----------------------------------------------------------------------------------

  const app = freeze({
    getVersion: () => invoke("plugin:app|version"),
    getName: () => invoke("plugin:app|name"),
    getVelmoVersion: () => invoke("plugin:app|velmo_version"),
    getIdentifier: () => invoke("plugin:app|identifier"),
    getBundleType: () => invoke("plugin:app|bundle_type"),
    supportsMultipleWindows: () => invoke("plugin:app|supports_multiple_windows"),
    onBackButtonPress: (handler) => addPluginListener("app", "back-button", handler),
    defaultWindowIcon: async () => {
      const rid = await invoke("plugin:app|default_window_icon");
      return rid === null || rid === undefined ? null : new Image(rid);
    },
    setTheme: (theme) => invoke("plugin:app|set_app_theme", { theme }),
    show: () => invoke("plugin:app|app_show"),
    hide: () => invoke("plugin:app|app_hide"),
    exit: (code = 0) => invoke("plugin:app|exit", { code }),
  });

  // --- mocks ---------------------------------------------------------------------------------

  const mocks = freeze({
    // Every invoke goes to handler(cmd, args, options) instead of the native side.
    mockIPC: (handler) => ipc.mockIPC(handler),
    clearMocks: () => ipc.clearMocks(),
  });

  Object.defineProperty(window, "__VELMO__", {
    value: {
      app,
      core,
      dpi,
      event: eventModule,
      image,
      menu,
      mocks,
      path,
      tray,
      webview,
      webviewWindow,
      window: windowModule,
    },
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
