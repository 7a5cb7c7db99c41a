import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { FakePage, plain, settle } from "./page.mjs";

const REPLIES = {
  "plugin:image|from_path": 5,
  "plugin:image|rgba": [1, 2, 3, 4],
  "plugin:menu|new": [9, "item-1"],
  "plugin:menu|create_default": [10, "default"],
  "plugin:menu|items": [[21, "a", "Check"], [22, "b", "Submenu"], [23, "c", "Unknown"], [24, "d", "constructor"]],
  "plugin:tray|new": [11, "main-tray"],
  "plugin:tray|get_by_id": 11,
  "plugin:event|listen": 3,
  "plugin:window|inner_size": { width: 850, height: 640 },
  "plugin:webview|webview_position": { x: 0, y: 0 },
  "plugin:webview|webview_size": { width: 850, height: 640 },
  "plugin:window|get_all_windows": ["main", "other"],
  "plugin:webview|get_all_webviews": [
    { label: "main", windowLabel: "main" },
    { label: "side", windowLabel: "main" },
  ],
};

function apiPage(respond = (request) => ({ value: REPLIES[request.cmd] ?? null })) {
  const page = new FakePage().load("bridge.js", "page_api.js").answerWith(respond);
  return { page, api: page.window.__VELMO__ };
}

// Channel ids depend on call order; the tests only care that a channel was passed.
const normalised = (value) =>
  JSON.parse(JSON.stringify(value ?? null).replace(/"__CHANNEL__:\d+"/g, '"__CHANNEL__:*"'));

test("the scripting object holds every module and cannot be replaced", () => {
  const { page, api } = apiPage();
  assert.deepEqual(Object.keys(api).sort(), [
    "app", "core", "dpi", "event", "image", "menu", "mocks", "path", "tray", "webview",
    "webviewWindow", "window",
  ]);
  const descriptor = Object.getOwnPropertyDescriptor(page.window, "__VELMO__");
  assert.equal(descriptor.writable, false);
  assert.equal(descriptor.configurable, false);
  assert.equal(api.core.isVelmo(), true);
  assert.equal(api.window.getCurrentWindow().label, "main");
});

test("the current window and web view are the ones the bridge names", () => {
  const page = new FakePage({ bridge: { windowLabel: "side", webviewLabel: "panel" } })
    .load("bridge.js", "page_api.js");
  const api = page.window.__VELMO__;
  assert.equal(api.window.getCurrentWindow().label, "side");
  assert.equal(api.webview.getCurrentWebview().label, "panel");
  assert.equal(api.webview.getCurrentWebview().window.label, "side");
  assert.equal(api.webviewWindow.getCurrentWebviewWindow().label, "panel");
});

test("the bundle does nothing without the bridge", () => {
  const page = new FakePage().load("page_api.js");
  assert.equal(page.window.__VELMO__, undefined);
});

// [what, call, command key, arguments]: the last request the call sends.
const CASES = [
  ["app version", (v) => v.app.getVersion(), "plugin:app|version", {}],
  ["app name", (v) => v.app.getName(), "plugin:app|name", {}],
  ["framework version", (v) => v.app.getVelmoVersion(), "plugin:app|velmo_version", {}],
  ["app identifier", (v) => v.app.getIdentifier(), "plugin:app|identifier", {}],
  ["bundle type", (v) => v.app.getBundleType(), "plugin:app|bundle_type", {}],
  ["multiple windows", (v) => v.app.supportsMultipleWindows(), "plugin:app|supports_multiple_windows", {}],
  ["resource close", (v) => new v.core.Resource(4).close(), "plugin:resources|close", { rid: 4 }],
  ["emit", (v) => v.event.emit("saved", { a: 1 }), "plugin:event|emit", { event: "saved", payload: { a: 1 } }],
  ["emit to a label", (v) => v.event.emitTo("main", "saved", 2), "plugin:event|emit_to",
    { target: { kind: "AnyLabel", label: "main" }, event: "saved", payload: 2 }],
  ["listen", (v) => v.event.listen("saved", () => {}), "plugin:event|listen",
    { event: "saved", target: { kind: "Any" }, handler: "__CHANNEL__:*" }],
  ["image from pixels", (v) => v.image.Image.new([0, 0, 0, 255], 1, 1), "plugin:image|new",
    { rgba: [0, 0, 0, 255], width: 1, height: 1 }],
  ["image from bytes", (v, page) => v.image.Image.fromBytes(page.run("new Uint8Array([137, 80])")),
    "plugin:image|from_bytes", { bytes: [137, 80] }],
  ["image from path", (v) => v.image.Image.fromPath("/icons/32x32.png"), "plugin:image|from_path",
    { path: "/icons/32x32.png" }],
  ["image pixels", async (v) => (await v.image.Image.fromPath("/a.png")).rgba(), "plugin:image|rgba", { rid: 5 }],
  ["image size", async (v) => (await v.image.Image.fromPath("/a.png")).size(), "plugin:image|size", { rid: 5 }],
  ["menu item", (v) => v.menu.MenuItem.new({ id: "show", text: "显示主窗口", action() {} }),
    "plugin:menu|new", { kind: "MenuItem", options: { id: "show", text: "显示主窗口" }, handler: "__CHANNEL__:*" }],
  ["menu with items", async (v) => v.menu.Menu.new({ items: [await v.menu.MenuItem.new({ text: "x" })] }),
    "plugin:menu|new", { kind: "Menu", options: { items: [[9, "MenuItem"]] }, handler: "__CHANNEL__:*" }],
  ["menu append", async (v) => (await v.menu.Menu.new()).append(await v.menu.MenuItem.new({})),
    "plugin:menu|append", { rid: 9, kind: "Menu", items: [[9, "MenuItem"]] }],
  ["menu insert", async (v) => (await v.menu.Submenu.new({})).insert([await v.menu.MenuItem.new({})], 2),
    "plugin:menu|insert", { rid: 9, kind: "Submenu", items: [[9, "MenuItem"]], position: 2 }],
  ["menu popup", async (v) => (await v.menu.Menu.new()).popup(), "plugin:menu|popup",
    { rid: 9, kind: "Menu", window: null, at: null }],
  ["item enabled", async (v) => (await v.menu.MenuItem.new({})).setEnabled(false), "plugin:menu|set_enabled",
    { rid: 9, kind: "MenuItem", enabled: false }],
  ["item checked", async (v) => (await v.menu.CheckMenuItem.new({})).setChecked(true), "plugin:menu|set_checked",
    { rid: 9, kind: "Check", checked: true }],
  ["default menu", (v) => v.menu.Menu.default(), "plugin:menu|create_default", {}],
  ["tray icon", async (v) => v.tray.TrayIcon.new({ id: "main-tray", tooltip: "Orvanel", menu: await v.menu.Menu.new() }),
    "plugin:tray|new", { options: { id: "main-tray", tooltip: "Orvanel", menu: [9, "Menu"] }, handler: "__CHANNEL__:*" }],
  ["tray tooltip", async (v) => (await v.tray.TrayIcon.new()).setTooltip("x"), "plugin:tray|set_tooltip",
    { rid: 11, tooltip: "x" }],
  ["tray left click", async (v) => (await v.tray.TrayIcon.new()).setShowMenuOnLeftClick(false),
    "plugin:tray|set_show_menu_on_left_click", { rid: 11, onLeft: false }],
  ["tray by id", (v) => v.tray.TrayIcon.getById("main-tray"), "plugin:tray|get_by_id", { id: "main-tray" }],
  ["app data folder", (v) => v.path.appDataDir(), "plugin:path|resolve_directory", { directory: 14 }],
  ["resource path", (v) => v.path.resolveResource("a.txt"), "plugin:path|resolve_directory",
    { directory: 11, path: "a.txt" }],
  ["path join", (v) => v.path.join("a", "b"), "plugin:path|join", { paths: ["a", "b"] }],
  ["path resolve", (v) => v.path.resolve("a", ".."), "plugin:path|resolve", { paths: ["a", ".."] }],
  ["path basename", (v) => v.path.basename("a/b.txt", ".txt"), "plugin:path|basename", { path: "a/b.txt", ext: ".txt" }],
  ["path absolute", (v) => v.path.isAbsolute("/x"), "plugin:path|is_absolute", { path: "/x" }],
  ["path normalize", (v) => v.path.normalize("a//b"), "plugin:path|normalize", { path: "a//b" }],
  ["all web views", (v) => v.webview.getAllWebviews(), "plugin:webview|get_all_webviews", {}],
  ["web view position", (v) => v.webview.getCurrentWebview().position(), "plugin:webview|webview_position", { label: "main" }],
  ["web view window size", (v) => v.webviewWindow.getCurrentWebviewWindow().size(), "plugin:webview|webview_size", { label: "main" }],
  ["devtools", (v) => v.webview.internalToggleDevtools(), "plugin:webview|internal_toggle_devtools", {}],
  ["inner size", (v) => v.window.getCurrentWindow().innerSize(), "plugin:window|inner_size", { label: "main" }],
  ["scale factor", (v) => v.window.getCurrentWindow().scaleFactor(), "plugin:window|scale_factor", { label: "main" }],
  ["visible", (v) => v.window.getCurrentWindow().isVisible(), "plugin:window|is_visible", { label: "main" }],
  ["monitor at a point", (v) => v.window.monitorFromPoint(10, 20), "plugin:window|monitor_from_point",
    { label: "main", x: 10, y: 20 }],
  ["all windows", (v) => v.window.getAllWindows(), "plugin:window|get_all_windows", {}],
  ["set size", (v) => v.window.getCurrentWindow().setSize(new v.dpi.LogicalSize(800, 600)), "plugin:window|set_size",
    { label: "main", value: { Logical: { width: 800, height: 600 } } }],
];

describe("module calls", () => {
  for (const [what, call, cmd, args] of CASES) {
    test(what, async () => {
      const { page, api } = apiPage();
      await call(api, page);
      const last = page.requests.at(-1);
      assert.equal(last.cmd, cmd);
      assert.deepEqual(normalised(last.payload), args);
    });
  }
});

test("answers come back as the page-side types", async () => {
  const { api } = apiPage();
  const size = await api.window.getCurrentWindow().innerSize();
  assert.ok(size instanceof api.dpi.PhysicalSize);
  assert.deepEqual([size.width, size.height], [850, 640]);
  assert.deepEqual(plain(size.toLogical(2)), { Logical: { width: 425, height: 320 } });

  const pixels = await (await api.image.Image.fromPath("/a.png")).rgba();
  assert.equal(pixels.constructor.name, "Uint8Array");
  assert.deepEqual([...pixels], [1, 2, 3, 4]);

  assert.deepEqual(plain((await api.window.getAllWindows()).map((w) => w.label)), ["main", "other"]);
  assert.deepEqual(plain((await api.webviewWindow.getAllWebviewWindows()).map((w) => w.label)), ["main"]);

  const items = await (await api.menu.Menu.new()).items();
  assert.ok(items[0] instanceof api.menu.CheckMenuItem);
  assert.ok(items[1] instanceof api.menu.Submenu);
  assert.equal(items[2], null, "an unknown kind is not guessed at");
  assert.equal(items[3], null);

  assert.equal((await api.tray.TrayIcon.getById("main-tray")).rid, 11);
});

// A fake of the default grants: only these keys pass, all else gets the bridge's refusal text.
const GRANTED = new Set([
  "plugin:event|listen", "plugin:event|unlisten", "plugin:window|title",
  "plugin:notification|register_listener",
]);
const aclPage = () =>
  apiPage((request) =>
    GRANTED.has(request.cmd) ? { value: REPLIES[request.cmd] ?? null }
                             : { error: `Command ${request.cmd} not allowed by ACL` });

test("refused commands reject with the bridge's text unchanged", async () => {
  const { api } = aclPage();
  const win = api.window.getCurrentWindow();
  const refused = [
    [() => win.setSize(new api.dpi.LogicalSize(1, 1)), "plugin:window|set_size"],
    [() => win.hide(), "plugin:window|hide"],
    [() => win.destroy(), "plugin:window|destroy"],
    [() => api.app.exit(0), "plugin:app|exit"],
    [() => api.webview.getCurrentWebview().setZoom(2), "plugin:webview|set_webview_zoom"],
  ];
  for (const [call, cmd] of refused) {
    await assert.rejects(call(), (error) => error === `Command ${cmd} not allowed by ACL`);
  }
  assert.equal(await win.title(), null);
});

describe("events", () => {
  test("a listener gets its channel's messages until it stops listening", async () => {
    const { page, api } = apiPage();
    const got = [];
    const unlisten = await api.event.listen("saved", (e) => got.push(plain(e)));
    const channel = Number(page.requests.at(-1).payload.handler.split(":")[1]);
    page.dispatch(channel, { index: 0, message: { event: "saved", id: 3, payload: 1 } });
    await unlisten();
    assert.deepEqual(page.requests.at(-1).payload, { event: "saved", eventId: 3 });
    page.dispatch(channel, { index: 1, message: { event: "saved", id: 3, payload: 2 } });
    assert.deepEqual(got, [{ event: "saved", id: 3, payload: 1 }]);
  });

  test("once stops listening after the first message", async () => {
    const { page, api } = apiPage();
    let count = 0;
    await api.event.once("saved", () => { count += 1; });
    const channel = Number(page.requests.at(-1).payload.handler.split(":")[1]);
    page.dispatch(channel, { index: 0, message: {} });
    page.dispatch(channel, { index: 1, message: {} });
    await settle();
    assert.equal(count, 1);
    assert.equal(page.requests.at(-1).cmd, "plugin:event|unlisten");
  });

  test("once also stops when the message comes before listen is answered", async () => {
    const page = new FakePage().load("bridge.js", "page_api.js");
    let count = 0;
    const done = page.window.__VELMO__.event.once("saved", () => { count += 1; });
    await settle();
    const listen = page.call("plugin:event|listen");
    const channel = Number(listen.request.payload.handler.split(":")[1]);
    page.dispatch(channel, { index: 0, message: {} });
    listen.resolve(8);
    await done;
    page.dispatch(channel, { index: 1, message: {} });
    assert.equal(count, 1);
    assert.deepEqual(page.requests.at(-1).payload, { event: "saved", eventId: 8 });
  });

  test("a refused listen leaves no channel behind", async () => {
    const { page, api } = apiPage(() => ({ error: "Command plugin:event|listen not allowed by ACL" }));
    await assert.rejects(api.event.listen("x", () => {}), (e) => e.endsWith("not allowed by ACL"));
    const channel = Number(page.requests[0].payload.handler.split(":")[1]);
    assert.equal(page.dispatch(channel, { index: 0, message: 1 }), false);
  });

  test("bad names and targets are refused before anything is sent", async () => {
    const { page, api } = apiPage();
    await assert.rejects(api.event.emit(7), { name: "TypeError" });
    await assert.rejects(api.event.emitTo(5, "x"), { name: "TypeError" });
    await assert.rejects(api.event.listen("x", "not a function"), { name: "TypeError" });
    assert.equal(page.requests.length, 0);
  });
});

describe("close requests", () => {
  async function closeRequest(prevent) {
    const { page, api } = aclPage();
    const seen = [];
    await api.window.getCurrentWindow().onCloseRequested((event) => {
      seen.push(event.event);
      if (prevent) event.preventDefault();
    });
    const listen = page.requests.at(-1);
    assert.equal(listen.cmd, "plugin:event|listen");
    assert.deepEqual(normalised(listen.payload), {
      event: "velmo://close-requested",
      target: { kind: "Window", label: "main" },
      handler: "__CHANNEL__:*",
    });
    const channel = Number(listen.payload.handler.split(":")[1]);
    const logged = [];
    page.window.console = { error: (...parts) => logged.push(parts.map(String).join(" ")) };
    page.dispatch(channel, { index: 0, message: { event: "velmo://close-requested", id: 3, payload: null } });
    await settle();
    return { seen, commands: page.requests.map((r) => r.cmd), logged };
  }

  test("an unprevented request asks to destroy the window, which the grants refuse", async () => {
    const { seen, commands, logged } = await closeRequest(false);
    assert.deepEqual(seen, ["velmo://close-requested"]);
    assert.equal(commands.at(-1), "plugin:window|destroy");
    assert.deepEqual(logged, ["closing window main failed: Command plugin:window|destroy not allowed by ACL"]);
  });

  test("a prevented request sends nothing more", async () => {
    const { commands, logged } = await closeRequest(true);
    assert.deepEqual(commands, ["plugin:event|listen"]);
    assert.deepEqual(logged, []);
  });
});

describe("plug-in listeners", () => {
  test("register, then unregister by channel id", async () => {
    const { page, api } = apiPage();
    const got = [];
    const listener = await api.core.addPluginListener("notification", "actionPerformed", (m) => got.push(plain(m)));
    const register = page.requests.at(-1);
    assert.equal(register.cmd, "plugin:notification|register_listener");
    assert.equal(register.payload.event, "actionPerformed");
    assert.equal(register.payload.handler, "__CHANNEL__:" + listener.channelId);
    page.dispatch(listener.channelId, { index: 0, message: { actionId: "tap" } });
    assert.deepEqual(got, [{ actionId: "tap" }]);
    await listener.unregister();
    assert.equal(page.requests.at(-1).cmd, "plugin:notification|remove_listener");
    assert.deepEqual(page.requests.at(-1).payload, { event: "actionPerformed", channelId: listener.channelId });
  });

  test("a refused registration is tried once more in camel case", async () => {
    const { page, api } = aclPage();
    await assert.rejects(api.core.addPluginListener("app", "back-button", () => {}),
                         (e) => e === "Command plugin:app|registerListener not allowed by ACL");
    assert.deepEqual(page.requests.map((r) => r.cmd),
                     ["plugin:app|register_listener", "plugin:app|registerListener"]);
    const channel = Number(page.requests[0].payload.handler.split(":")[1]);
    assert.equal(page.dispatch(channel, { index: 0, message: 1 }), false);
  });
});

test("the path separator follows the OS the bridge was filled with", () => {
  for (const [os, sep, delimiter] of [["linux", "/", ":"], ["windows", "\\", ";"]]) {
    const page = new FakePage({ bridge: { os } }).load("bridge.js", "page_api.js");
    const { path } = page.window.__VELMO__;
    assert.deepEqual([path.sep(), path.delimiter()], [sep, delimiter], os);
  }
});

test("mocks route calls to the test's handler", async () => {
  const { page, api } = apiPage();
  api.mocks.mockIPC((cmd, args) => (cmd === "plugin:app|name" ? "Mocked" : plain(args)));
  assert.equal(await api.app.getName(), "Mocked");
  assert.equal(page.requests.length, 0);
  api.mocks.clearMocks();
  assert.equal(await api.app.getName(), null);
  assert.equal(page.requests.length, 1);
});
