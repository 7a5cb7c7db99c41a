// Command bridge, page side. The framework fills this template once per web view and has the
// backend inject it at document start, before any script of the page. It does nothing outside
// the top frame: an engine may run it in sub-frames too.
//
// The seven slots at the top of the function body are the only template text; each is filled
// once: the encoder (a function(message) -> JSON text) and the backend's transport as script
// text, and the OS name, the channel-fetch command key, the per-run bridge key and the window's
// and the web view's labels each as JSON.parse("...") of its JSON text. Nothing else in this
// file may spell a slot's name, since every occurrence is replaced.
//
// The transport is a script expression that yields post(text) or, where the document has no
// channel to the native side, no function. post sends one request and returns a promise of the
// reply's text, or anything else when the answer comes through dispatch (b below).
//
// Wire format (the native decoder implements exactly this):
//
// Request: one call of post(text), where text is the bridge key, a line feed, and the JSON text
// of an object with these members (in no fixed order):
//   "cmd"      string   the command key exactly as the page gave it
//   "callback" integer  id of this call; > 0, unique within the page's life
//   "error"    integer  second id of this call (callback + 1), for answers by evaluated script
//   "payload"  any      the arguments: an object, or an array of bytes for raw data
//   "options"  object   absent, or the caller's options (e.g. {"headers": {...}})
// Typed arrays and ArrayBuffers in the payload travel as arrays of byte values. The key comes
// first so that the native side refuses a message without it after a look at its first bytes.
//
// Batch: a call travels alone when it is the first since the page last heard an answer or since
// the last batch went out, and when its text is long. The other calls go out together once the
// microtasks of their turn have run (or sooner, when one travels alone after them), as one call
// of post(text) whose text is the key, a line feed, and a JSON array of such objects, in the
// order the calls were made.
// The promise of post resolves with the JSON text of an array of replies of form (a) below, one
// for each call answered while the native side took in the batch, in no fixed order; each other
// call of the batch is answered later in form (b). If the promise rejects, every call of the
// batch still unanswered is rejected with the error's message text.
//
// Reply: the handler answers each request once, in one of two ways.
//   a) The promise of post resolves with the JSON text of
//        {"id": <callback>, "ok": true, "value": <any>}   or
//        {"id": <callback>, "ok": false, "error": <any>}
//      "ok": false rejects the call with "error" unchanged (usually a string such as
//      "Command plugin:window|set_size not allowed by ACL"). A reply whose id is not the
//      request's callback rejects the call. If the promise itself rejects, the call is rejected
//      with the error's message text, or with the error of a reply object that the message holds.
//   b) The native side evaluates window.__VELMO_IPC__.dispatch(<callback>, <value>) to resolve or
//      window.__VELMO_IPC__.dispatch(<error>, <error value>) to reject. Either id ends the call.
//
// Channels: new Channel() takes an id from the same counter; the page passes it to a command as
// the string "__CHANNEL__:<id>". Each message is one evaluation of
//   window.__VELMO_IPC__.dispatch(<channel id>, {"index": <n>, "message": <any>})
// with n = 0, 1, 2, ... per channel. Messages are handed to the channel's onmessage strictly in
// index order; early ones wait for the missing ones, and an index already handed on is dropped.
// A message that is the string "__CHANNEL__:<data id>" (decimal) stands for data kept natively:
// the page calls the channel-fetch command with the payload {"id": <data id>} and hands on the
// value of its reply in place of the marker, still in index order.
(function () {
  "use strict";

  // Both are unforgeable, and nothing of the page has run yet: a sub-frame cannot pass for the
  // top frame. In one, nothing below runs and nothing of it is reachable.
  if (window.top !== window) return;
  if (Object.prototype.hasOwnProperty.call(window, "__VELMO_IPC__")) return;

  const encode = __VELMO_ENCODE_FN__;
  const post = __VELMO_TRANSPORT__;
  const osName = __VELMO_OS_NAME__;
  const fetchCommand = __VELMO_CHANNEL_FETCH_COMMAND__;
  const labels = Object.freeze({
    window: __VELMO_WINDOW_LABEL__,
    webview: __VELMO_WEBVIEW_LABEL__,
  });
  // Held only here: no property, no function source and no argument of a page-visible call
  // ever carries it.
  const keyPrefix = __VELMO_BRIDGE_KEY__ + "\n";

  // Taken now, before the page runs, so later replacements by the page never see a request.
  const apply = Reflect.apply;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const parseJson = JSON.parse;
  const PromiseCtor = Promise;
  const promiseThen = Promise.prototype.then;
  const MapCtor = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapHas = Map.prototype.has;
  const mapDelete = Map.prototype.delete;
  const WeakMapCtor = WeakMap;
  const weakGet = WeakMap.prototype.get;
  const weakSet = WeakMap.prototype.set;
  const mapForEach = Map.prototype.forEach;
  const isInteger = Number.isInteger;
  const isArray = Array.isArray;
  const settled = PromiseCtor.resolve();

  const CHANNEL_PREFIX = "__CHANNEL__:";
  const callbacks = new MapCtor();
  let nextId = 1;
  let mock = null;

  function mapOp(op, map, ...args) {
    return apply(op, map, args);
  }

  function takeId() {
    const id = nextId;
    nextId += 1;
    return id;
  }

  // Registers fn under a new id; a `once` callback is removed when first called.
  function transformCallback(fn, once = false) {
    const id = takeId();
    mapOp(mapSet, callbacks, id, (payload) => {
      if (once) mapOp(mapDelete, callbacks, id);
      if (typeof fn === "function") fn(payload);
    });
    return id;
  }

  function unregisterCallback(id) {
    mapOp(mapDelete, callbacks, id);
  }

  // Entry point for answers and channel messages that the native side evaluates.
  function dispatch(id, payload) {
    const fn = mapOp(mapGet, callbacks, id);
    if (fn === undefined) return false;
    fn(payload);
    return true;
  }

  function errorText(error) {
    if (typeof error === "string") return error;
    if (error !== null && typeof error === "object" && typeof error.message === "string") {
      return error.message;
    }
    return String(error);
  }

  function readReply(reply) {
    if (typeof reply === "string") {
      try {
        return parseJson(reply);
      } catch (_) {
        return undefined;
      }
    }
    return reply;
  }

  function isReply(reply) {
    return reply !== null && typeof reply === "object" && typeof reply.ok === "boolean";
  }

  // A reply read into the call's outcome: its value, or a throw of what the call rejects with.
  function settleReply(callback, raw) {
    const reply = readReply(raw);
    if (!isReply(reply)) throw "the command bridge sent an unreadable reply";
    if (reply.id !== callback) throw "the command bridge answered another call";
    if (!reply.ok) throw reply.error;
    return reply.value;
  }

  function settleFailure(callback, failure) {
    const text = errorText(failure);
    const reply = readReply(text);
    if (isReply(reply) && reply.id === callback && !reply.ok) throw reply.error;
    throw text;
  }

  // A call of a turn after the first joins the turn's batch; these bound what one batch holds.
  // A message of at most 4,096 UTF-16 units is one the native side takes whole at once.
  const BATCH_UNITS = 4096 - keyPrefix.length - 2; // the batch's text, brackets aside
  const ALONE_UNITS = 1024; // a request longer than this always travels alone
  // Whether a call went out alone since the page last heard from the native side. An answer
  // comes in a turn of its own, so the first call after one, and the first of each turn after a
  // batch, goes out alone and at once, and a call alone costs nothing more than that.
  let sentAlone = false;
  let batch = null; // calls not yet sent, out once their turn's microtasks have run: { text, units, errors }

  function send(cmd, payload, options) {
    const callback = takeId();
    const error = takeId();
    if (typeof post !== "function") {
      return PromiseCtor.reject("the command bridge is not available in this page");
    }

    let body;
    try {
      body = encode({ cmd, callback, error, payload, options });
      if (typeof body !== "string") throw new TypeError("the request could not be encoded");
    } catch (e) {
      return PromiseCtor.reject(errorText(e));
    }

    if (!sentAlone || body.length > ALONE_UNITS) {
      sentAlone = true;
      sendBatch(); // calls go out in the order they were made
      return sendAlone(callback, error, keyPrefix + body);
    }
    if (batch !== null && batch.units + 1 + body.length > BATCH_UNITS) sendBatch();
    if (batch === null) {
      batch = { text: body, units: body.length, errors: new MapCtor() };
      apply(promiseThen, settled, [endTurn]);
    } else {
      batch.text = batch.text + "," + body;
      batch.units += 1 + body.length;
    }
    mapOp(mapSet, batch.errors, callback, error);
    return answeredByDispatch(callback, error);
  }

  function endTurn() {
    sendBatch();
    sentAlone = false;
  }

  // One promise per call where the transport answers with one: the call's promise is the one
  // its then gives, with no promise of our own and no callbacks in between.
  function sendAlone(callback, error, text) {
    let answer;
    try {
      answer = post(text); // a call of the captured function itself reads nothing of the page's
    } catch (e) {
      return PromiseCtor.reject(errorText(e));
    }
    if (!isThenable(answer)) return answeredByDispatch(callback, error);
    return thenOf(answer, [
      (raw) => {
        sentAlone = false;
        return settleReply(callback, raw);
      },
      (failure) => {
        sentAlone = false;
        return settleFailure(callback, failure);
      },
    ]);
  }

  function isThenable(answer) {
    return answer !== null && typeof answer === "object" && typeof answer.then === "function";
  }

  function thenOf(answer, reactions) {
    try {
      // A promise of the engine's takes its then at once; any other thenable is adopted first.
      return apply(promiseThen, answer, reactions);
    } catch (_) {
      return apply(promiseThen, PromiseCtor.resolve(answer), reactions);
    }
  }

  // Each call of a batch already waits on its two ids, as dispatch answers it.
  function sendBatch() {
    if (batch === null) return;
    const sent = batch;
    batch = null;
    let answer;
    try {
      answer = post(keyPrefix + "[" + sent.text + "]");
    } catch (e) {
      failBatch(sent, e);
      return;
    }
    if (!isThenable(answer)) return;
    thenOf(answer, [
      (raw) => {
        sentAlone = false;
        settleBatch(sent, raw);
      },
      (failure) => {
        sentAlone = false;
        failBatch(sent, failure);
      },
    ]);
  }

  function settleBatch(sent, raw) {
    const replies = readReply(raw);
    if (!isArray(replies)) {
      failBatch(sent, "the command bridge sent an unreadable reply");
      return;
    }
    for (let i = 0; i < replies.length; ++i) {
      const reply = replies[i];
      if (!isReply(reply)) continue;
      const error = mapOp(mapGet, sent.errors, reply.id);
      if (error === undefined) continue; // no call of this batch
      if (reply.ok) dispatch(reply.id, reply.value);
      else dispatch(error, reply.error);
    }
  }

  // Calls already answered are no longer waiting: dispatch passes them by.
  function failBatch(sent, failure) {
    const text = errorText(failure);
    mapOp(mapForEach, sent.errors, (error) => dispatch(error, text));
  }

  // A handler without reply answers through dispatch: either id ends the call.
  function answeredByDispatch(callback, error) {
    return new PromiseCtor((resolve, reject) => {
      const settle = (ok, value) => {
        unregisterCallback(callback);
        unregisterCallback(error);
        if (ok) resolve(value);
        else reject(value);
      };
      mapOp(mapSet, callbacks, callback, (value) => settle(true, value));
      mapOp(mapSet, callbacks, error, (value) => settle(false, value));
    });
  }

  function invoke(cmd, args = {}, options) {
    if (typeof cmd !== "string") {
      return PromiseCtor.reject(new TypeError("invoke: the command must be a string"));
    }
    if (mock !== null) {
      const handle = mock;
      return new PromiseCtor((resolve) => resolve(handle(cmd, args, options)));
    }
    return send(cmd, args, options);
  }

  // A channel's state lives here, out of the page's reach and out of the way of its own fields.
  const channels = new WeakMapCtor();
  const stateOf = (channel) => apply(weakGet, channels, [channel]);

  function flush(state) {
    for (;;) {
      const slot = mapOp(mapGet, state.waiting, state.next);
      if (slot === undefined || !slot.ready) return;
      mapOp(mapDelete, state.waiting, state.next);
      state.next += 1;
      if (!slot.skip) state.onmessage(slot.value);
    }
  }

  function receive(state, payload) {
    if (payload === null || typeof payload !== "object") return;
    const index = payload.index;
    if (!isInteger(index) || index < state.next || mapOp(mapHas, state.waiting, index)) return;
    const message = payload.message;
    const slot = { ready: true, skip: false, value: message };
    if (typeof message === "string" && message.startsWith(CHANNEL_PREFIX)) {
      slot.ready = false;
      const dataId = Number(message.slice(CHANNEL_PREFIX.length));
      apply(promiseThen, send(fetchCommand, { id: dataId }), [
        (value) => {
          slot.value = value;
          slot.ready = true;
          flush(state);
        },
        (failure) => {
          // The data is gone; later messages must not wait for it forever.
          console.error("channel " + state.id + ": fetching message " + index + " failed:",
                        failure);
          slot.skip = true;
          slot.ready = true;
          flush(state);
        },
      ]);
    }
    mapOp(mapSet, state.waiting, index, slot);
    flush(state);
  }

  class Channel {
    constructor(onmessage) {
      const state = { id: 0, onmessage: () => {}, next: 0, waiting: new MapCtor() };
      state.id = transformCallback((payload) => receive(state, payload));
      apply(weakSet, channels, [this, state]);
      if (onmessage !== undefined) this.onmessage = onmessage;
    }

    get id() {
      return stateOf(this).id;
    }

    get onmessage() {
      return stateOf(this).onmessage;
    }

    set onmessage(fn) {
      if (typeof fn !== "function") throw new TypeError("Channel.onmessage must be a function");
      stateOf(this).onmessage = fn;
    }

    toJSON() {
      return CHANNEL_PREFIX + stateOf(this).id;
    }
  }

  function mockIPC(fn) {
    if (typeof fn !== "function") throw new TypeError("mockIPC needs a function");
    mock = fn;
  }

  function clearMocks() {
    mock = null;
  }

  defineProperty(window, "__VELMO_IPC__", {
    value: freeze({
      osName,
      labels,
      invoke,
      dispatch,
      transformCallback,
      unregisterCallback,
      Channel,
      mockIPC,
      clearMocks,
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
