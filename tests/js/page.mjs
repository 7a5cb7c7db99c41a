// A page for the page scripts: a vm context with a fake script-message handler that records
// every request and lets each test answer it, in any order and either way the bridge accepts.
import fs from "node:fs";
import vm from "node:vm";

const scriptsDir = new URL("../../velmo/js/", import.meta.url);
const encoderFile = new URL("../../velmo/core/scripts/encode_message.js", import.meta.url);
// Each backend's transport, as its backend hands it to the bridge.
const transportFiles = {
  webkit: new URL("../../velmo/platform/gtk/webkit_transport.js", import.meta.url),
  headless: new URL("../../velmo/platform/headless/headless_transport.js", import.meta.url),
  webview2: new URL("../../velmo/platform/win32/webview/webview2_transport.js", import.meta.url),
};
export const TRANSPORTS = Object.keys(transportFiles);

export const KEY = "x8}#K?w=2$Lq(u:Z^m.A";
export const FETCH_COMMAND = "plugin:channel|fetch";
export const SLOTS = [
  "__VELMO_ENCODE_FN__",
  "__VELMO_TRANSPORT__",
  "__VELMO_OS_NAME__",
  "__VELMO_CHANNEL_FETCH_COMMAND__",
  "__VELMO_BRIDGE_KEY__",
  "__VELMO_WINDOW_LABEL__",
  "__VELMO_WEBVIEW_LABEL__",
];

export function readScript(name) {
  return fs.readFileSync(new URL(name, scriptsDir), "utf8");
}

// As the framework writes a value into the template: JSON.parse of its JSON text.
export function jsonParseExpression(value) {
  return "JSON.parse(" + JSON.stringify(JSON.stringify(value)) + ")";
}

export function fillBridge({
  key = KEY,
  os = "linux",
  fetch = FETCH_COMMAND,
  transport = "webkit",
  windowLabel = "main",
  webviewLabel = "main",
} = {}) {
  const values = {
    __VELMO_ENCODE_FN__: fs.readFileSync(encoderFile, "utf8").trim(),
    __VELMO_TRANSPORT__: fs.readFileSync(transportFiles[transport], "utf8"),
    __VELMO_OS_NAME__: jsonParseExpression(os),
    __VELMO_CHANNEL_FETCH_COMMAND__: jsonParseExpression(fetch),
    __VELMO_BRIDGE_KEY__: jsonParseExpression(key),
    __VELMO_WINDOW_LABEL__: jsonParseExpression(windowLabel),
    __VELMO_WEBVIEW_LABEL__: jsonParseExpression(webviewLabel),
  };
  let text = readScript("bridge.js");
  for (const slot of SLOTS) text = text.split(slot).join(values[slot]);
  return text;
}

// Values made in the page come from another realm; compare them by their JSON form.
export const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

export const settle = () => new Promise((resolve) => setImmediate(resolve));

// The Windows runtime's channel as webview2_transport.js uses it: requests go out as
// "<n>:<text>", and each answer comes back later as a message "<n>:1<reply>" or "<n>:0<error>".
export function numberedChannel(received) {
  const listeners = [];
  const channel = {
    sent: [],
    addEventListener(type, listener) {
      if (type === "message") listeners.push(listener);
    },
    // As the native side posts a message to the page.
    deliver(data) {
      setImmediate(() => listeners.forEach((listener) => listener({ data })));
    },
    postMessage(text) {
      channel.sent.push(text);
      const colon = text.indexOf(":");
      const number = text.slice(0, colon);
      const answer = received(text.slice(colon + 1));
      if (answer === undefined) return;
      answer.then(
        (reply) => channel.deliver(number + ":1" + reply),
        (error) => channel.deliver(number + ":0" + (error instanceof Error ? error.message : error)),
      );
    },
  };
  return channel;
}

export class FakePage {
  // mode "promise": posting returns a promise of the reply text (a handler with reply);
  // mode "dispatch": posting returns nothing and answers come as evaluated dispatch calls;
  // mode "none": the page has no message handler at all.
  // transport: whose channel the page has, and the bridge is filled with (see TRANSPORTS).
  // frame "sub": the page is a sub-frame, whose top is another window.
  constructor({ mode = "promise", bridge = {}, transport = "webkit", frame = "top" } = {}) {
    this.mode = mode;
    this.bridgeValues = { transport, ...bridge };
    this.calls = [];
    this.auto = null;
    const page = this;
    const sandbox = { console, setTimeout };
    const channel = (text) => page.#received(text);
    if (mode !== "none" && transport === "webkit") {
      sandbox.webkit = { messageHandlers: { velmo: { postMessage: channel } } };
    }
    if (mode !== "none" && transport === "headless") sandbox.velmoHeadless = { send: channel };
    if (mode !== "none" && transport === "webview2") sandbox.chrome = { webview: numberedChannel(channel) };
    this.context = vm.createContext(sandbox);
    this.run("globalThis.window = globalThis;");
    this.run(frame === "top" ? "globalThis.top = globalThis;" : "globalThis.top = {};");
  }

  get window() {
    return this.context;
  }

  get requests() {
    return this.calls.map((call) => call.request);
  }

  get keys() {
    return this.calls.map((call) => call.key);
  }

  run(source, name = "page.js") {
    return vm.runInContext(source, this.context, { filename: name });
  }

  load(...names) {
    for (const name of names) {
      if (name === "bridge.js") this.run(fillBridge(this.bridgeValues), name);
      else if (name === "web_notification.js") {
        this.run(readScript(name).replace("__TEMPLATE_windows__", this.permissionSlot ?? "true"), name);
      } else this.run(readScript(name), name);
    }
    return this;
  }

  loadAll() {
    return this.load(
      "bridge.js",
      "page_api.js",
      "autostart.js",
      "notification.js",
      "web_notification.js",
    );
  }

  // Answers every later request with respond(request): {value} or {error}; undefined leaves
  // the call open.
  answerWith(respond) {
    this.auto = respond;
    return this;
  }

  call(cmd) {
    const found = this.calls.find((c) => c.request.cmd === cmd && !c.answered);
    if (!found) throw new Error("no open call of " + cmd);
    return found;
  }

  dispatch(id, payload) {
    return this.window.__VELMO_IPC__.dispatch(id, payload);
  }

  // The key line, then the request's JSON text: one object, or an array of them for a batch,
  // whose message the test may answer as a whole (batch.reply, batch.fail). Each call of a
  // batch is answered by dispatch unless the test writes it into the batch's reply.
  #received(text) {
    const line = text.indexOf("\n");
    const key = text.slice(0, line);
    const parsed = JSON.parse(text.slice(line + 1));
    const batched = Array.isArray(parsed);
    const batch = batched ? { text, calls: [] } : null;
    let result;
    if (this.mode === "promise") {
      result = new Promise((resolve, reject) => {
        const target = batch ?? {};
        target.reply = resolve;
        target.fail = reject;
        if (batch === null) this.#lone = target;
      });
    }
    if (batch !== null) this.batches.push(batch);
    for (const request of batched ? parsed : [parsed]) {
      const call = { text, key, request, answered: false, batch };
      if (batch !== null) batch.calls.push(call);
      else if (this.mode === "promise") {
        call.replyText = this.#lone.reply;
        call.transportError = this.#lone.fail;
      }
      this.calls.push(call);
      call.resolve = (value) => this.#answer(call, true, value);
      call.reject = (error) => this.#answer(call, false, error);
      if (this.auto) {
        const outcome = this.auto(request);
        if (outcome !== undefined) {
          queueMicrotask(() =>
            "error" in outcome ? call.reject(outcome.error) : call.resolve(outcome.value),
          );
        }
      }
    }
    return result;
  }

  batches = [];
  #lone = null;

  #answer(call, ok, payload) {
    call.answered = true;
    const id = call.request.callback;
    if (this.mode === "promise" && call.batch === null) {
      call.replyText(JSON.stringify(ok ? { id, ok, value: payload } : { id, ok, error: payload }));
    } else {
      this.dispatch(ok ? id : call.request.error, payload);
    }
  }
}
