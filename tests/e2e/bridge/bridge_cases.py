"""The command bridge in the real client: key, frames, origins, grants and the close event.

Usage: bridge_cases.py --client PATH --artifacts DIR CASE
Exits 77 (skipped) when the client has not been built. Every page is written into the
desktop's private folder; the page reports through the server's beacon path.
"""

from __future__ import annotations

import json
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from case_runner import run_cases  # noqa: E402
from harness import SKIP, Desktop, HarnessError, wait_for  # noqa: E402

TITLE = "Orvanel"
DEV_PORT = 5173  # the development build's base address, the client's own origin

# Shared by every page: waits for the bridge, runs the case's body, reports each result as
# /__beacon?name=<name>&value=<JSON>.
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>bridge</title></head><body>
<script>
const report = (name, value) => fetch("/__beacon?name=" + encodeURIComponent(name) +
    "&value=" + encodeURIComponent(JSON.stringify(value === undefined ? null : value)),
    {cache: "no-store"});
const outcome = (promise) => promise.then((value) => ({ok: true, value}),
                                          (error) => ({ok: false, error: String(error && error.message !== undefined ? error.message : error)}));
const post = (text) => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.velmo) return Promise.reject(new Error("no handler"));
  return handlers.velmo.postMessage(text);
};
const guessKey = () => Array.from({length: 20}, () =>
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#"[Math.floor(Math.random() * 85)]).join("");
const request = (cmd, key) => JSON.stringify(Object.assign(
    {cmd, callback: 900001, error: 900002, payload: {}}, key === undefined ? {} : {key}));
(async () => {
  try {
BODY
  } catch (error) {
    report("crashed", String(error));
  }
})();
</script>
BODY_HTML
</body></html>
"""


def page(body: str, html: str = "") -> str:
    return PAGE.replace("BODY_HTML", html).replace("BODY", body)


def beacons(server) -> dict:
    out = {}
    for seen in server.seen("/__beacon"):
        name = seen.query.get("name", [""])[0]
        out[name] = json.loads(seen.query.get("value", ["null"])[0])
    return out


def wait_results(server, client, names, timeout=30):
    def ready():
        if not client.alive():
            raise HarnessError(f"the client ended with {client.process.returncode}:\n{client.output()}")
        got = beacons(server)
        if "crashed" in got:
            raise HarnessError(f"the page script failed: {got['crashed']}")
        return got if all(name in got for name in names) else None

    return wait_for("the page's results " + ", ".join(names), ready, timeout=timeout)


def start(desktop, args, index: str, files: dict | None = None):
    root = desktop.workdir / "own"
    root.mkdir()
    (root / "index.html").write_text(index, encoding="utf-8")
    for name, text in (files or {}).items():
        (root / name).write_text(text, encoding="utf-8")
    server = desktop.serve(root, port=DEV_PORT)
    client = desktop.launch([str(args.client.resolve())])
    return server, client


def other_origin(desktop, files: dict):
    root = desktop.workdir / "other"
    root.mkdir()
    for name, text in files.items():
        (root / name).write_text(text, encoding="utf-8")
    return desktop.serve(root)  # 127.0.0.1 on a free port: another origin than localhost:5173


def refusal(cmd: str) -> dict:
    return {"ok": False, "error": f"Command {cmd} not allowed by ACL"}


KEY_REFUSAL = "the request does not carry the bridge key"


def case_key(desktop, args):
    """A request with a wrong or missing key is refused; the bridge's own call gets through."""
    body = """
    report("wrong", await outcome(post(request("plugin:app|version", guessKey()))));
    report("missing", await outcome(post(request("plugin:app|version"))));
    report("through", await outcome(window.__VELMO_IPC__.invoke("plugin:event|emit",
                                                                {event: "x", payload: 1})));
"""
    server, client = start(desktop, args, page(body))
    got = wait_results(server, client, ["wrong", "missing", "through"])
    assert got["wrong"] == {"ok": False, "error": KEY_REFUSAL}, got
    assert got["missing"] == {"ok": False, "error": KEY_REFUSAL}, got
    assert got["through"] == {"ok": True, "value": None}, got


def case_iframe(desktop, args):
    """A cross-origin frame has no bridge script and cannot call anything, key guessed or not."""
    frame = page("""
    report("frame_bridge", typeof window.__VELMO_IPC__);
    report("frame_guess", await outcome(post(request("plugin:app|version", guessKey()))));
    report("frame_bare", await outcome(post(request("plugin:event|emit"))));
""")
    other = other_origin(desktop, {"frame.html": frame})
    top = page('report("top", typeof window.__VELMO_IPC__);',
               f'<iframe src="http://127.0.0.1:{other.port}/frame.html"></iframe>')
    server, client = start(desktop, args, top)
    assert wait_results(server, client, ["top"])["top"] == "object"
    got = wait_results(other, client, ["frame_bridge", "frame_guess", "frame_bare"])
    assert got["frame_bridge"] == "undefined", got
    for name in ("frame_guess", "frame_bare"):
        # Either no handler is reachable at all, or the native side refuses.
        assert got[name]["ok"] is False, got
        assert got[name]["error"] in (KEY_REFUSAL, "no handler"), got


def case_remote(desktop, args):
    """A page of another origin in the window is remote: the own origin's grants do not apply."""
    remote = page("""
    for (const cmd of ["plugin:app|version", "plugin:event|emit"]) {
      report(cmd, await outcome(window.__VELMO_IPC__.invoke(cmd, {event: "x"})));
    }
""")
    other = other_origin(desktop, {"remote.html": remote})
    top = page(f'location.href = "http://127.0.0.1:{other.port}/remote.html";')
    server, client = start(desktop, args, top)
    got = wait_results(other, client, ["plugin:app|version", "plugin:event|emit"])
    for cmd in ("plugin:app|version", "plugin:event|emit"):
        assert got[cmd] == refusal(cmd), got


def case_acl(desktop, args):
    """Commands the grants leave out are refused with the exact text."""
    body = """
    const calls = [["plugin:window|set_size", {label: "main", value: {Logical: {width: 10, height: 10}}}],
                   ["plugin:window|destroy", {label: "main"}],
                   ["plugin:app|exit", {code: 0}]];
    for (const [cmd, args] of calls) report(cmd, await outcome(window.__VELMO_IPC__.invoke(cmd, args)));
"""
    names = ["plugin:window|set_size", "plugin:window|destroy", "plugin:app|exit"]
    server, client = start(desktop, args, page(body))
    got = wait_results(server, client, names)
    for cmd in names:
        assert got[cmd] == refusal(cmd), got
    assert client.alive(), client.output()
    assert desktop.windows_named(TITLE), "the window went away"


def case_close_event(desktop, args):
    """A page listener for the close request hears it (payload null); the window is hidden, kept."""
    body = """
    const heard = [];
    const win = window.__VELMO__.window.getCurrentWindow();
    // The listener's own destroy request after the handler is refused, and said so here.
    const log = console.error;
    console.error = (...parts) => { report("refused", String(parts[0])); log(...parts); };
    await win.onCloseRequested((event) => { heard.push(event); report("heard", event.payload); });
    report("listening", true);
"""
    server, client = start(desktop, args, page(body))
    window = wait_for("the window titled Orvanel",
                      lambda: (found := desktop.windows_named(TITLE)) and found[0], timeout=30)
    wait_results(server, client, ["listening"])
    desktop.close_window(window)
    got = wait_results(server, client, ["heard"])
    assert got["heard"] is None, got
    wait_for("the window to be hidden",
             lambda: desktop.geometry(window)["state"] != "IsViewable", timeout=10)
    refused = wait_results(server, client, ["refused"])["refused"]
    assert refused.startswith("closing window main failed"), refused
    assert client.alive(), client.output()
    assert desktop.windows_named(TITLE, visible_only=False), "the window was destroyed"


def case_queries(desktop, args):
    """Granted queries answer from the running client."""
    body = """
    const ipc = window.__VELMO_IPC__;
    const calls = {
      identifier: ["plugin:app|identifier", {}],
      name: ["plugin:app|name", {}],
      version: ["plugin:app|version", {}],
      title: ["plugin:window|title", {label: "main"}],
      inner_size: ["plugin:window|inner_size", {label: "main"}],
      scale_factor: ["plugin:window|scale_factor", {label: "main"}],
      join: ["plugin:path|join", {paths: ["a", "b", "c.txt"]}],
    };
    for (const [name, [cmd, args]] of Object.entries(calls)) report(name, await outcome(ipc.invoke(cmd, args)));
"""
    names = ["identifier", "name", "version", "title", "inner_size", "scale_factor", "join"]
    server, client = start(desktop, args, page(body))
    got = wait_results(server, client, names)
    assert got["identifier"] == {"ok": True, "value": "com.quillmere.crm"}, got
    assert got["name"] == {"ok": True, "value": "Orvanel"}, got
    assert got["version"] == {"ok": True, "value": "1.0.0"}, got
    assert got["title"] == {"ok": True, "value": "Orvanel"}, got
    assert got["scale_factor"] == {"ok": True, "value": 1.0}, got
    assert got["inner_size"] == {"ok": True, "value": {"width": 850, "height": 850}}, got
    assert got["join"] == {"ok": True, "value": "a/b/c.txt"}, got



def case_burst(desktop, args):
    """Calls made all at once, refused ones and ones answered on workers among them, each get
    the answer they get one at a time."""
    body = """
    const ipc = window.__VELMO_IPC__;
    const calls = [["plugin:app|version", {}], ["plugin:window|destroy", {label: "main"}],
                   ["plugin:autostart|is_enabled", {}], ["plugin:path|join", {paths: ["a", "b"]}],
                   ["plugin:app|name", {}]];
    const alone = [];
    for (const [cmd, args] of calls) alone.push(await outcome(ipc.invoke(cmd, args)));
    const together = await Promise.all(Array.from({length: 300},
        (_, i) => outcome(ipc.invoke(...calls[i % calls.length]))));
    report("alone", alone);
    report("differ", together.map((got, i) => [i, got])
        .filter(([i, got]) => JSON.stringify(got) !== JSON.stringify(alone[i % calls.length])));
"""
    server, client = start(desktop, args, page(body))
    got = wait_results(server, client, ["alone", "differ"])
    assert got["alone"] == [{"ok": True, "value": "1.0.0"}, refusal("plugin:window|destroy"),
                            {"ok": True, "value": False}, {"ok": True, "value": "a/b"},
                            {"ok": True, "value": "Orvanel"}], got
    assert got["differ"] == [], got
    assert client.alive(), client.output()

if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["artifacts"], failure_log="bridge"))
