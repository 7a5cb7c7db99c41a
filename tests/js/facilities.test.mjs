import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { FakePage, plain, readScript, settle } from "./page.mjs";

function facilityPage(replies = {}) {
  return new FakePage()
    .loadAll()
    .answerWith((request) =>
      request.cmd in replies ? replies[request.cmd] : { value: null });
}

test("the facility scripts do nothing without the scripting object", () => {
  for (const name of ["autostart.js", "notification.js"]) {
    const page = new FakePage();
    assert.doesNotThrow(() => page.load(name), name);
    assert.equal(page.window.__VELMO__, undefined);
  }
  // Without the bridge there is nothing to send through: the page keeps its own Notification.
  const page = new FakePage();
  page.window.Notification = "the page's own";
  page.load("web_notification.js");
  assert.equal(page.window.Notification, "the page's own");
});

test("both parts are read-only and hidden from enumeration", () => {
  const { window } = facilityPage();
  for (const part of ["autostart", "notification"]) {
    const descriptor = Object.getOwnPropertyDescriptor(window.__VELMO__, part);
    assert.equal(descriptor.writable, false, part);
    assert.equal(descriptor.configurable, false, part);
    assert.equal(descriptor.enumerable, false, part);
  }
});

describe("autostart", () => {
  test("each function sends its command with no arguments", async () => {
    const page = facilityPage({ "plugin:autostart|is_enabled": { value: true } });
    const { autostart } = page.window.__VELMO__;
    assert.equal(await autostart.enable(), undefined);
    assert.equal(await autostart.disable(), undefined);
    assert.equal(await autostart.isEnabled(), true);
    assert.deepEqual(
      page.requests.map((r) => [r.cmd, r.payload]),
      [
        ["plugin:autostart|enable", {}],
        ["plugin:autostart|disable", {}],
        ["plugin:autostart|is_enabled", {}],
      ],
    );
  });

  test("isEnabled answers what the command answers", async () => {
    for (const answer of [true, false]) {
      const page = facilityPage({ "plugin:autostart|is_enabled": { value: answer } });
      assert.equal(await page.window.__VELMO__.autostart.isEnabled(), answer);
    }
  });

  test("a failure rejects each function with the command's own text", async () => {
    const text = "Permission denied (os error 13)";
    for (const [member, command] of [["enable", "enable"], ["disable", "disable"],
                                     ["isEnabled", "is_enabled"]]) {
      const page = facilityPage({ ["plugin:autostart|" + command]: { error: text } });
      await assert.rejects(page.window.__VELMO__.autostart[member](), (e) => e === text, member);
    }
  });
});

describe("notification part", () => {
  test("holds the enumerations and schedule makers", () => {
    const n = facilityPage().window.__VELMO__.notification;
    assert.deepEqual(Object.values(n.ScheduleEvery),
                     ["year", "month", "twoWeeks", "week", "day", "hour", "minute", "second"]);
    assert.deepEqual(plain(n.Importance), { None: 0, Min: 1, Low: 2, Default: 3, High: 4 });
    assert.deepEqual(plain(n.Visibility), { Secret: -1, Private: 0, Public: 1 });
    assert.deepEqual(plain(n.Schedule.at("2026-12-24T08:00:00+01:00")),
                     { at: { date: "2026-12-24T08:00:00+01:00", repeating: false, allowWhileIdle: false } });
    assert.deepEqual(plain(n.Schedule.interval({ hour: 8 }, true)),
                     { interval: { interval: { hour: 8 }, allowWhileIdle: true } });
    assert.deepEqual(plain(n.Schedule.every(n.ScheduleEvery.TwoWeeks, 3)),
                     { every: { interval: "twoWeeks", count: 3, allowWhileIdle: false } });
  });

  // [member, call, command, arguments]
  const COMMANDS = [
    ["active", (n) => n.active(), "get_active", {}],
    ["pending", (n) => n.pending(), "get_pending", {}],
    ["cancel", (n) => n.cancel([1, 2]), "cancel", { notifications: [1, 2] }],
    ["cancelAll", (n) => n.cancelAll(), "cancel", {}],
    ["channels", (n) => n.channels(), "list_channels", {}],
    ["createChannel", (n) => n.createChannel({ id: "c", name: "CRM" }), "create_channel", { id: "c", name: "CRM" }],
    ["removeChannel", (n) => n.removeChannel("c"), "delete_channel", { id: "c" }],
    ["registerActionTypes", (n) => n.registerActionTypes([{ id: "t", actions: [] }]),
      "register_action_types", { types: [{ id: "t", actions: [] }] }],
    ["removeActive", (n) => n.removeActive([{ id: 4 }]), "remove_active", { notifications: [{ id: 4 }] }],
    ["removeAllActive", (n) => n.removeAllActive(), "remove_active", {}],
  ];
  for (const [member, call, command, args] of COMMANDS) {
    test(`${member} sends ${command}`, async () => {
      const page = facilityPage();
      await call(page.window.__VELMO__.notification);
      assert.deepEqual(page.requests.map((r) => [r.cmd, r.payload]),
                       [["plugin:notification|" + command, args]]);
    });
  }

  test("a command the facility lacks rejects with its text", async () => {
    const page = facilityPage({ "plugin:notification|get_active": { error: "Command get_active not found" } });
    await assert.rejects(page.window.__VELMO__.notification.active(), (e) => e === "Command get_active not found");
  });

  test("listeners go through the plug-in listener function", async () => {
    const page = facilityPage();
    const n = page.window.__VELMO__.notification;
    const got = [];
    const listener = await n.onAction((event) => got.push(plain(event)));
    await n.onNotificationReceived(() => {});
    assert.deepEqual(page.requests.map((r) => [r.cmd, r.payload.event]), [
      ["plugin:notification|register_listener", "actionPerformed"],
      ["plugin:notification|register_listener", "notification"],
    ]);
    page.dispatch(listener.channelId, { index: 0, message: { actionId: "tap", inputValue: null } });
    assert.deepEqual(got, [{ actionId: "tap", inputValue: null }]);
  });

  test("isPermissionGranted asks the facility only while the permission is default", async () => {
    const cases = [["true", true, 0], ["false", false, 0], ["null", "asked", 1]];
    for (const [slot, expected, asked] of cases) {
      const page = new FakePage();
      page.permissionSlot = slot;
      page.loadAll().answerWith(() => ({ value: "asked" }));
      await settle();
      assert.equal(await page.window.__VELMO__.notification.isPermissionGranted(), expected, slot);
      assert.equal(page.requests.length, asked, slot);
    }
  });

  test("sendNotification and requestPermission use the page's Notification", async () => {
    const page = facilityPage({ "plugin:notification|request_permission": { value: "granted" } });
    const n = page.window.__VELMO__.notification;
    n.sendNotification("New lead");
    n.sendNotification({ title: "Call back", body: "Acme" });
    assert.equal(await n.requestPermission(), "granted");
    assert.deepEqual(page.requests.map((r) => [r.cmd, r.payload]), [
      ["plugin:notification|notify", { options: { title: "New lead" } }],
      ["plugin:notification|notify", { options: { title: "Call back", body: "Acme" } }],
      ["plugin:notification|request_permission", {}],
    ]);
    assert.throws(() => n.sendNotification(), { name: "TypeError" });
  });
});

describe("replaced Notification", () => {
  test("the slot occurs once in the script", () => {
    assert.equal(readScript("web_notification.js").split("__TEMPLATE_windows__").length - 1, 1);
  });

  test("permission starts default and turns granted without a command", async () => {
    const page = new FakePage().loadAll();
    const Notification = page.window.Notification;
    assert.equal(Notification.permission, "default");
    await settle();
    assert.equal(Notification.permission, "granted");
    assert.equal(page.requests.length, 0);
    assert.throws(() => { Notification.permission = "denied"; },
                  (e) => e.message === "Readonly property");
    assert.equal(Notification.permission, "granted");
  });

  test("constructing sends notify with the title copied into the frozen options", async () => {
    const page = facilityPage();
    const options = page.run('({ body: "Acme", title: "old", silent: true })');
    page.run("(o) => new Notification('New lead', o)")(options);
    page.run("new Notification('Only a title')");
    page.run("new Notification(undefined, { body: 'x' })");
    const frozen = page.run("Object.freeze({ body: 'frozen' })");
    page.run("(o) => new Notification('Frozen', o)")(frozen);
    assert.equal(options.title, "New lead");
    assert.ok(Object.isFrozen(options));
    await settle(); // all but the first go out together once the turn ends
    assert.deepEqual(page.requests.map((r) => r.payload), [
      { options: { body: "Acme", title: "New lead", silent: true } },
      { options: { title: "Only a title" } },
      { options: { body: "x" } },
      { options: { body: "frozen", title: "Frozen" } },
    ]);
    assert.ok(page.requests.every((r) => r.cmd === "plugin:notification|notify"));
    assert.throws(() => page.run("new Notification('x', 'not options')"), { name: "TypeError" });
    assert.throws(() => page.run("Notification('no new')"), { name: "TypeError" });
  });

  test("requestPermission sends the command and keeps what it answers", async () => {
    const answers = [["granted", "granted"], ["denied", "denied"], ["prompt", "default"],
                     ["prompt-with-rationale", "default"]];
    for (const [answer, permission] of answers) {
      const page = facilityPage({ "plugin:notification|request_permission": { value: answer } });
      await settle();
      assert.equal(await page.run("Notification.requestPermission(() => {})"), permission);
      assert.equal(page.window.Notification.permission, permission);
      assert.deepEqual(page.requests.map((r) => r.cmd), ["plugin:notification|request_permission"]);
    }
  });
});
