import assert from "node:assert/strict";
import { describe, test } from "node:test";
import vm from "node:vm";

import {
  FETCH_COMMAND,
  FakePage,
  KEY,
  SLOTS,
  TRANSPORTS,
  fillBridge,
  plain,
  readScript,
  settle,
} from "./page.mjs";

function bridgePage(options) {
  return new FakePage(options).load("bridge.js");
}

// Every value reachable from the page's global object through properties and prototypes.
function* reachable(root) {
  const seen = new Set();
  const queue = [root];
  while (queue.length > 0) {
    const value = queue.shift();
    if (value === null || (typeof value !== "object" && typeof value !== "function")) continue;
    if (seen.has(value)) continue;
    seen.add(value);
    yield value;
    queue.push(Object.getPrototypeOf(value));
    for (const name of Reflect.ownKeys(value)) {
      const descriptor = Reflect.getOwnPropertyDescriptor(value, name);
      if (!descriptor) continue;
      for (const part of [descriptor.value, descriptor.get, descriptor.set]) {
        if (typeof part === "string") yield part;
        else queue.push(part);
      }
    }
  }
}

describe("bridge template", () => {
  test("holds each slot exactly once and freezes no prototype", () => {
    const text = readScript("bridge.js");
    for (const slot of SLOTS) assert.equal(text.split(slot).length - 1, 1, slot);
    assert.ok(!fillBridge().includes("Object.freeze(Object.prototype)"));
  });

  test("parses and runs once filled with hostile values", () => {
    const hostile = [
      { key: KEY, os: "windows", fetch: FETCH_COMMAND, windowLabel: "main", webviewLabel: "main" },
      { key: 'q"uo\\te</script>', os: "li\nnux", fetch: "plugin:x|y\u2028z",
        windowLabel: "a\")};alert(1);//", webviewLabel: "\u2029</script>" },
      { key: "", os: "", fetch: "", windowLabel: "", webviewLabel: "" },
    ];
    for (const values of hostile) {
      const source = fillBridge(values);
      assert.doesNotThrow(() => new vm.Script(source), JSON.stringify(values));
      const page = new FakePage();
      page.run(source);
      assert.equal(page.window.__VELMO_IPC__.osName, values.os);
      assert.deepEqual(plain(page.window.__VELMO_IPC__.labels),
                       { window: values.windowLabel, webview: values.webviewLabel });
    }
  });

  test("does nothing in a sub-frame, even where the page offers a handler", async () => {
    for (const transport of TRANSPORTS) {
      const page = new FakePage({ frame: "sub", transport }).loadAll();
      assert.equal(page.window.__VELMO_IPC__, undefined, transport);
      assert.equal(page.window.__VELMO__, undefined, transport);
      await settle();
      assert.equal(page.calls.length, 0, transport);
    }
  });

  test("hands the page its own labels, fixed", () => {
    const page = bridgePage({ bridge: { windowLabel: "side", webviewLabel: "panel" } });
    const { labels } = page.window.__VELMO_IPC__;
    assert.deepEqual(plain(labels), { window: "side", webview: "panel" });
    assert.ok(Object.isFrozen(labels));
  });

  test("defines the transport once, fixed in place", () => {
    const page = bridgePage();
    const first = page.window.__VELMO_IPC__;
    page.load("bridge.js");
    assert.equal(page.window.__VELMO_IPC__, first);
    const descriptor = Object.getOwnPropertyDescriptor(page.window, "__VELMO_IPC__");
    assert.equal(descriptor.writable, false);
    assert.equal(descriptor.configurable, false);
    assert.ok(Object.isFrozen(first));
    assert.throws(() => page.run('"use strict"; window.__VELMO_IPC__ = {};'), { name: "TypeError" });
  });
});

describe("requests", () => {
  for (const transport of TRANSPORTS) {
    test(`travel through the ${transport} transport and get their answer`, async () => {
      const page = bridgePage({ transport }).answerWith((r) => ({ value: r.cmd + " done" }));
      assert.equal(await page.window.__VELMO_IPC__.invoke("plugin:app|name"), "plugin:app|name done");
      assert.equal(page.keys[0], KEY);
    });
  }

  test("carry the key first, then the command, ids, payload and options", async () => {
    const page = bridgePage();
    const ipc = page.window.__VELMO_IPC__;
    ipc.invoke("plugin:app|name");
    ipc.invoke("plugin:path|join", { paths: ["a", "b"] }, { headers: { "X-A": "1" } });
    ipc.invoke("plugin:image|from_bytes", { bytes: page.run("new Uint8Array([1, 2, 255])") });
    await settle();

    const [first, second, third] = page.requests;
    assert.ok(page.calls[0].text.startsWith(KEY + "\n{"), page.calls[0].text);
    assert.deepEqual(Object.keys(first).sort(), ["callback", "cmd", "error", "payload"]);
    assert.deepEqual(first, { cmd: "plugin:app|name", callback: first.callback,
                              error: first.error, payload: {} });
    assert.deepEqual(second.payload, { paths: ["a", "b"] });
    assert.deepEqual(second.options, { headers: { "X-A": "1" } });
    assert.deepEqual(third.payload, { bytes: [1, 2, 255] });

    const ids = page.requests.flatMap((r) => [r.callback, r.error]);
    assert.ok(ids.every(Number.isInteger));
    assert.equal(new Set(ids).size, ids.length, "ids are unique");
    assert.ok(page.keys.every((key) => key === KEY));
  });

  test("carry buffers as their bytes wherever they sit, and values as JSON gives them", async () => {
    const cases = [
      ["a nested view", "({ a: [{ b: new Uint8Array([7, 8]) }] })", { a: [{ b: [7, 8] }] }],
      ["a buffer and a view's window on one", `(() => {
        const buffer = new Uint8Array([1, 2, 3, 4]).buffer;
        return { whole: buffer, part: new Uint8Array(buffer, 1, 2), view: new DataView(buffer, 3) };
      })()`, { whole: [1, 2, 3, 4], part: [2, 3], view: [4] }],
      ["wider elements, byte by byte", "({ w: new Uint16Array([258]) })", { w: [2, 1] }],
      ["a toJSON that yields a buffer", "({ t: { toJSON: () => new Uint8Array([9]) } })", { t: [9] }],
      ["a date", "({ d: new Date(0) })", { d: "1970-01-01T00:00:00.000Z" }],
      ["functions and undefined left out", "({ f() {}, u: undefined, n: null, list: [undefined] })",
        { n: null, list: [null] }],
      ["a buffer behind more objects than are looked through",
        "({ many: Array.from({ length: 5000 }, () => ({})), last: new Uint8Array([5]) })",
        { many: Array.from({ length: 5000 }, () => ({})), last: [5] }],
      ["a repeated object, not a cycle", "(() => { const o = { x: 1 }; return { a: o, b: [o, o] }; })()",
        { a: { x: 1 }, b: [{ x: 1 }, { x: 1 }] }],
    ];
    const page = bridgePage();
    const ipc = page.window.__VELMO_IPC__;
    for (const [, source] of cases) ipc.invoke("plugin:app|take", page.run(source));
    await settle();
    cases.forEach(([name, , expected], i) => assert.deepEqual(page.requests[i].payload, expected, name));
  });

  test("refuse a payload JSON cannot hold, without sending it", async () => {
    const page = bridgePage();
    const ipc = page.window.__VELMO_IPC__;
    const payloads = ["(() => { const o = {}; o.self = o; return o; })()",
                      "(() => { const a = []; a.push(a, a); return { a }; })()", "({ big: 1n })"];
    for (const source of payloads) {
      await assert.rejects(ipc.invoke("plugin:app|take", page.run(source)),
                           (e) => typeof e === "string" && e.length > 0, source);
    }
    assert.equal(page.calls.length, 0);
  });

  test("keep the key out of everything the page can reach", async () => {
    const page = new FakePage().loadAll();
    for (const value of reachable(page.run("globalThis"))) {
      const text = typeof value === "function" ? Function.prototype.toString.call(value) : value;
      if (typeof text === "string") assert.ok(!text.includes(KEY), "key found in: " + text.slice(0, 80));
    }
  });

  test("reach the real handler after the page replaces what the bridge uses", async () => {
    const page = bridgePage();
    page.run(`
      window.seen = [];
      const spy = (...args) => { window.seen.push(args.map(String).join(" ")); };
      const post = window.webkit.messageHandlers.velmo.postMessage;
      window.webkit.messageHandlers.velmo.postMessage = (t) => { spy(t); return post(t); };
      const stringify = JSON.stringify;
      JSON.stringify = function (...a) { const t = stringify.apply(JSON, a); spy(t); return t; };
      Reflect.apply = (f, self, args) => { spy(...args); return f.apply(self, args); };
      const slice = String.prototype.slice;
      String.prototype.slice = function (...a) { spy(this); return slice.apply(this, a); };
      window.__VELMO_IPC__.invoke("plugin:app|version", { secret: "no" });
      JSON.stringify({ probe: 1 }); // the spies are live, whether or not the bridge meets them
    `);
    await settle();
    assert.equal(page.requests.length, 1);
    assert.equal(page.keys[0], KEY);
    const seen = plain(page.window.seen);
    assert.ok(seen.length > 0, "the spies ran");
    assert.ok(seen.every((line) => !line.includes(KEY)), seen.join("\n"));
  });
});

describe("replies", () => {
  for (const mode of ["promise", "dispatch"]) {
    test(`reach the exact call when answered out of order (${mode})`, async () => {
      const page = bridgePage({ mode });
      const ipc = page.window.__VELMO_IPC__;
      const name = ipc.invoke("plugin:app|name");
      const version = ipc.invoke("plugin:app|version");
      await settle();
      page.call("plugin:app|version").resolve("1.0.0");
      page.call("plugin:app|name").resolve({ text: "Orvanel" });
      assert.equal(await version, "1.0.0");
      assert.deepEqual(plain(await name), { text: "Orvanel" });
    });
  }

  test("a second answer of a settled call changes nothing", async () => {
    const page = bridgePage({ mode: "dispatch" });
    const result = page.window.__VELMO_IPC__.invoke("plugin:app|name");
    await settle();
    const { request } = page.call("plugin:app|name");
    assert.equal(page.dispatch(request.callback, "first"), true);
    assert.equal(page.dispatch(request.error, "late"), false);
    assert.equal(await result, "first");
  });

  const refusal = "Command plugin:window|set_size not allowed by ACL";
  const rejections = [
    ["a refused reply", "promise", (call) => call.reject(refusal), refusal],
    ["a refusal by dispatch", "dispatch", (call) => call.reject(refusal), refusal],
    ["a structured error", "promise", (call) => call.reject({ code: 7 }), { code: 7 }],
    ["a failed transport", "promise",
      (call) => call.transportError(new Error("the command got no answer")),
      "the command got no answer"],
    ["a failed transport holding a reply", "promise",
      (call) => call.transportError(new Error(JSON.stringify(
        { id: call.request.callback, ok: false, error: refusal }))), refusal],
    ["a reply for another call", "promise",
      (call) => call.replyText(JSON.stringify({ id: call.request.callback + 100, ok: true, value: 1 })),
      "the command bridge answered another call"],
    ["an unreadable reply", "promise", (call) => call.replyText("{not json"),
      "the command bridge sent an unreadable reply"],
  ];
  for (const [name, mode, answer, expected] of rejections) {
    test(`reject with the exact error: ${name}`, async () => {
      const page = bridgePage({ mode });
      const result = page.window.__VELMO_IPC__.invoke("plugin:window|set_size", { value: 1 });
      await settle();
      answer(page.call("plugin:window|set_size"));
      await assert.rejects(result, (error) => {
        assert.deepEqual(plain(error), expected);
        return true;
      });
    });
  }

  test("reject at once without a handler or with a bad command", async () => {
    const page = bridgePage({ mode: "none" });
    const ipc = page.window.__VELMO_IPC__;
    await assert.rejects(ipc.invoke("plugin:app|name"), (e) => e === "the command bridge is not available in this page");
    await assert.rejects(ipc.invoke(42), (e) => e.name === "TypeError");
  });
});

describe("batches", () => {
  // The messages a page sent, each as the commands it carried: a string for a call alone, an
  // array for a batch.
  const messages = (page) => {
    const out = [];
    let last = null;
    for (const call of page.calls) {
      if (call.batch === null) out.push(call.request.cmd);
      else if (call.batch !== last) out.push([call.request.cmd]);
      else out.at(-1).push(call.request.cmd);
      last = call.batch;
    }
    return out;
  };

  test("the calls of one turn after its first go out together, in order", async () => {
    const page = bridgePage();
    const ipc = page.window.__VELMO_IPC__;
    const long = "x".repeat(4000);
    ipc.invoke("a");
    ipc.invoke("b");
    ipc.invoke("c");
    ipc.invoke("long", { text: long }); // too long to wait in a batch
    ipc.invoke("d");
    await settle();
    ipc.invoke("e"); // a new turn
    ipc.invoke("f");
    await settle();
    for (let i = 0; i < 300; ++i) ipc.invoke("n" + i);
    await settle();

    const sent = messages(page);
    assert.deepEqual(sent.slice(0, 7), ["a", ["b", "c"], "long", ["d"], "e", ["f"], "n0"]);
    assert.deepEqual(sent.slice(7).flat(), Array.from({ length: 299 }, (_, i) => "n" + (i + 1)));
    // Each batch stays short enough for the native side to take whole, and fills up first.
    const lengths = page.batches.map((batch) => batch.text.length);
    assert.ok(lengths.every((length) => length <= 4096), lengths.join());
    assert.ok(lengths.slice(3, -1).every((length) => length > 4000), lengths.join());
    const batch = page.batches[0];
    assert.ok(batch.text.startsWith(KEY + "\n[{"), batch.text);
    assert.deepEqual(JSON.parse(batch.text.slice(KEY.length + 1)), batch.calls.map((c) => c.request));
  });

  test("a call goes out alone and at once after an answer, else at the end of its turn", async () => {
    const page = bridgePage();
    const ipc = page.window.__VELMO_IPC__;
    ipc.invoke("a");
    await settle();
    page.call("a").resolve(1);
    await settle();
    ipc.invoke("b");
    assert.deepEqual(messages(page), ["a", "b"]);
    await settle();
    ipc.invoke("c"); // b's answer is still out
    assert.deepEqual(messages(page), ["a", "b"]);
    await settle();
    assert.deepEqual(messages(page), ["a", "b", ["c"]]);
  });

  test("each call is settled once, from the batch's reply or later by dispatch", async () => {
    const page = bridgePage();
    const ipc = page.window.__VELMO_IPC__;
    const outcome = (call) => call.then((value) => ["ok", value], (error) => ["error", error]);
    const results = ["first", "answered", "refused", "late", "late refusal"].map((cmd) =>
      outcome(ipc.invoke(cmd)));
    await settle();
    ipc.invoke("next turn");
    results.push(outcome(ipc.invoke("other batch")));
    await settle();
    page.call("first").resolve(1);
    const [batch, other] = page.batches;
    const request = (cmd) => page.calls.find((c) => c.request.cmd === cmd).request;
    batch.reply(JSON.stringify([
      { id: request("answered").callback, ok: true, value: { n: 2 } },
      { id: request("refused").callback, ok: false, error: "Command refused not allowed by ACL" },
      { id: request("answered").callback, ok: true, value: "a second answer" },
      { id: request("other batch").callback, ok: true, value: "not this batch's call" },
      "not a reply",
    ]));
    await settle();
    page.dispatch(request("late").callback, "later");
    page.dispatch(request("late refusal").error, "refused later");
    other.reply(JSON.stringify([{ id: request("other batch").callback, ok: true, value: "own" }]));
    assert.deepEqual(plain(await Promise.all(results)), [
      ["ok", 1], ["ok", { n: 2 }], ["error", "Command refused not allowed by ACL"],
      ["ok", "later"], ["error", "refused later"], ["ok", "own"],
    ]);
  });

  const failures = [
    ["the reply is rejected", (batch) => batch.fail(new Error("the request does not carry the bridge key")),
      "the request does not carry the bridge key"],
    ["the reply is unreadable", (batch) => batch.reply("{not json"),
      "the command bridge sent an unreadable reply"],
    ["the reply is no array", (batch) => batch.reply(JSON.stringify({ id: 1, ok: true, value: 1 })),
      "the command bridge sent an unreadable reply"],
  ];
  for (const [name, answer, expected] of failures) {
    test(`every call still waiting is rejected when ${name}`, async () => {
      const page = bridgePage();
      const ipc = page.window.__VELMO_IPC__;
      ipc.invoke("first");
      const done = ipc.invoke("done");
      const waiting = [ipc.invoke("waiting"), ipc.invoke("waiting too")];
      await settle();
      const [batch] = page.batches;
      page.dispatch(batch.calls[0].request.callback, "answered early");
      answer(batch);
      assert.equal(await done, "answered early");
      for (const call of waiting) await assert.rejects(call, (e) => e === expected);
    });
  }

  test("a transport that throws rejects the whole batch", async () => {
    const page = new FakePage({ mode: "none" });
    page.run(`window.webkit = { messageHandlers: { velmo: { postMessage(text) {
      if (text.includes("\\n[")) throw new Error("the channel is closed");
      return new Promise(() => {});
    } } } };`);
    const ipc = page.load("bridge.js").window.__VELMO_IPC__;
    ipc.invoke("first");
    for (const call of [ipc.invoke("a"), ipc.invoke("b")]) {
      await assert.rejects(call, (e) => e === "the channel is closed");
    }
  });
});

describe("channels", () => {
  function channelPage() {
    const page = bridgePage();
    const received = [];
    const channel = page.run("new window.__VELMO_IPC__.Channel()");
    channel.onmessage = (message) => received.push(plain(message));
    return { page, channel, received };
  }

  test("travel as their text form", () => {
    const { page, channel } = channelPage();
    const stringify = page.run("JSON.stringify");
    assert.equal(stringify({ handler: channel }), `{"handler":"__CHANNEL__:${channel.id}"}`);
    assert.throws(() => { channel.onmessage = 5; }, { name: "TypeError" });
  });

  test("hand on messages in index order", () => {
    const { page, channel, received } = channelPage();
    const deliver = (index, message) => page.dispatch(channel.id, { index, message });
    deliver(2, "c");
    deliver(1, "b");
    assert.deepEqual(received, []);
    deliver(0, "a");
    assert.deepEqual(received, ["a", "b", "c"]);
    deliver(1, "again");        // already handed on
    deliver(4, "e");
    deliver(4, "duplicate");   // already waiting
    page.dispatch(channel.id, { index: "3", message: "bad index" });
    page.dispatch(channel.id, "no record");
    deliver(3, { d: 1 });
    assert.deepEqual(received, ["a", "b", "c", { d: 1 }, "e"]);
  });

  test("fetch a marked message and keep later ones behind it", async () => {
    const { page, channel, received } = channelPage();
    page.dispatch(channel.id, { index: 0, message: "__CHANNEL__:77" });
    page.dispatch(channel.id, { index: 1, message: "after" });
    await settle();
    const fetch = page.call(FETCH_COMMAND);
    assert.deepEqual(fetch.request.payload, { id: 77 });
    assert.equal(fetch.key, KEY);
    assert.deepEqual(received, []);
    fetch.resolve({ big: [1, 2, 3] });
    await settle();
    assert.deepEqual(received, [{ big: [1, 2, 3] }, "after"]);
  });

  test("a failed fetch does not hold up the messages after it", async () => {
    const { page, channel, received } = channelPage();
    page.window.console = { error() {} };
    page.dispatch(channel.id, { index: 0, message: "__CHANNEL__:5" });
    page.dispatch(channel.id, { index: 1, message: "next" });
    await settle();
    page.call(FETCH_COMMAND).reject("gone");
    await settle();
    assert.deepEqual(received, ["next"]);
  });
});

test("mocks replace the transport until cleared", async () => {
  const page = bridgePage({ mode: "none" });
  const ipc = page.window.__VELMO_IPC__;
  const seen = [];
  ipc.mockIPC((cmd, args) => {
    seen.push([cmd, plain(args)]);
    if (cmd === "boom") throw "refused";
    return 42;
  });
  assert.equal(await ipc.invoke("plugin:app|name", { a: 1 }), 42);
  await assert.rejects(ipc.invoke("boom"), (e) => e === "refused");
  assert.deepEqual(seen, [["plugin:app|name", { a: 1 }], ["boom", {}]]);
  ipc.clearMocks();
  await assert.rejects(ipc.invoke("plugin:app|name"), /not available/);
});
