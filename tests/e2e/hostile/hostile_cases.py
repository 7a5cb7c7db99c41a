"""Pages of the own origin, of another one and in a cross-origin frame that try to freeze, probe
or disarm the real client.

Usage: hostile_cases.py --client PATH --artifacts DIR --icons DIR CASE
Exits 77 (skipped) when the client has not been built.
"""

from __future__ import annotations

import os
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "bridge"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "commands"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tray"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "single_instance"))
from case_runner import run_cases  # noqa: E402
from bridge_cases import (KEY_REFUSAL, TITLE, beacons, other_origin, page, start,  # noqa: E402
                          wait_results)
from command_cases import calls_page, main_window, ok  # noqa: E402
from second_launch_cases import assert_raised, ended_quietly, hide, launch  # noqa: E402
from tray_cases import Watcher, menu_entries  # noqa: E402
from tray_cases import main_window as shown_window  # noqa: E402
from harness import wait_for  # noqa: E402

# The one answer for every file a page names that cannot be used.
UNUSABLE = ("the file cannot be used: it must be a regular PNG file of at most 4 MiB and 64 KiB, "
            "named without a symbolic link at its end")


def case_files(desktop, args):
    """Paths a page names: a FIFO, /dev/zero, a folder, a missing file, a symbolic link to a PNG
    and a file that is no PNG all get the one text; the loop answers on after each of them."""
    folder = desktop.workdir / "files"
    folder.mkdir()
    png = folder / "icon.png"
    shutil.copy(args.icons / "16.png", png)
    os.mkfifo(folder / "fifo")
    (folder / "folder").mkdir()
    (folder / "link.png").symlink_to(png)
    (folder / "notes.png").write_text("not a picture")
    unusable = {"fifo": folder / "fifo", "zero": "/dev/zero", "folder": folder / "folder",
                "missing": folder / "missing.png", "link": folder / "link.png",
                "not_png": folder / "notes.png"}
    calls = {}
    for name, path in unusable.items():
        calls[f"from_path_{name}"] = ["plugin:image|from_path", {"path": str(path)}]
        calls[f"version_after_{name}"] = ["plugin:app|version", {}]
    calls["tray_icon_fifo"] = ["plugin:tray|new", {"options": {"icon": str(folder / "fifo")}}]
    calls["menu_icon_zero"] = ["plugin:menu|new",
                               {"kind": "Icon", "options": {"text": "I", "icon": "/dev/zero"}}]
    calls["from_path_png"] = ["plugin:image|from_path", {"path": str(png)}]
    server, client = start(desktop, args, calls_page(calls))
    got = wait_results(server, client, list(calls))
    for name in unusable:
        assert got[f"from_path_{name}"] == {"ok": False, "error": UNUSABLE}, (name, got)
        assert got[f"version_after_{name}"] == ok("1.0.0"), (name, got)
    new_icon = "invalid args `options` for command `new`: `icon`: " + UNUSABLE
    assert got["tray_icon_fifo"] == {"ok": False, "error": new_icon}, got
    assert got["menu_icon_zero"] == {"ok": False, "error": new_icon}, got
    assert got["from_path_png"]["ok"], got


def case_own_objects(desktop, args):
    """A page that closes the first 64 resource ids and goes for the shell's tray icon leaves the
    icon, its menu and the single instance as they were: a second launch still hands off."""
    body = """
    const ipc = window.__VELMO_IPC__;
    const closed = [];
    for (let rid = 1; rid <= 64; ++rid) closed.push(await outcome(ipc.invoke("plugin:resources|close", {rid})));
    report("closed", closed);
    report("found", await outcome(ipc.invoke("plugin:tray|get_by_id", {id: "main-tray"})));
    report("removed", await outcome(ipc.invoke("plugin:tray|remove_by_id", {id: "main-tray"})));
    report("tooltip", await outcome(ipc.invoke("plugin:tray|set_tooltip", {rid: 1, tooltip: "owned"})));
"""
    watcher = Watcher(desktop)
    server, first = start(desktop, args, page(body))
    item = watcher.next_event("registered", timeout=30)["item"]
    got = wait_results(server, first, ["closed", "found", "removed", "tooltip"])
    assert got["closed"] == [{"ok": False, "error": f"resource id {rid} is not open"}
                             for rid in range(1, 65)], got["closed"]
    assert got["found"] == ok(None), got
    assert got["removed"] == ok(None), got
    assert got["tooltip"] == {"ok": False, "error": "resource id 1 is not an open tray icon"}, got

    tooltip = watcher.command("properties", item=item)["ToolTip"]
    assert TITLE in (tooltip[2], tooltip[3]), tooltip
    labels = [entry["props"].get("label") for entry in menu_entries(watcher, item)]
    assert labels == ["显示主窗口", "退出"], labels
    window = main_window(desktop)
    hide(desktop, window)
    second = launch(desktop, args, "second")
    ended_quietly(second, timeout=20)
    assert_raised(desktop, window)
    assert first.alive(), first.output()


# What the UI process may grow by while a frame posts 100 MB without the key. The engine holds
# three copies of such a message on its way in (the bytes received from the web process, the
# string decoded from them, the string it hands the handler): about 300 MB, all before the
# handler runs. Half a copy more would be ours, and the handler only looks at the first bytes.
FLOOD_BYTES = 100_000_000
FLOOD_GROWTH_BOUND = FLOOD_BYTES * 7 // 2


def memory_kib(pid: int, field: str) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise AssertionError(f"no {field} for process {pid}")


def case_keyless_flood(desktop, args):
    """A cross-origin frame posts 100 MB without the key while the own page keeps calling: every
    own call is answered and the UI process grows by less than the bound. The page's latencies
    are printed, not judged."""
    frame = page(f"""
    addEventListener("message", async (event) => {{
      if (event.data !== "go") return;
      const began = performance.now();
      const text = '{{"cmd":"plugin:app|version","callback":1,"error":2,"payload":[' +
                   "1,".repeat({FLOOD_BYTES // 2} - 1) + '1]}}';
      text.charCodeAt(text.length >> 1);  // made whole here, not inside the post
      const built = performance.now();
      const posting = post(text);
      const posted = performance.now();
      const settled = await outcome(posting);
      parent.postMessage({{settled, length: text.length, build_ms: built - began,
                          post_ms: posted - built, answer_ms: performance.now() - posted}}, "*");
    }});
    parent.postMessage("frame ready", "*");
""")
    other = other_origin(desktop, {"frame.html": frame})
    body = """
    const ipc = window.__VELMO_IPC__;
    const framed = new Promise((resolve) => addEventListener("message", (event) => {
      if (event.data === "frame ready") resolve();
    }));
    let settled = null;
    addEventListener("message", (event) => { if (event.data && event.data.settled) settled = event.data; });
    await framed;
    report("ready", true);
    while (!(await fetch("/go", {cache: "no-store"})).ok) await new Promise((r) => setTimeout(r, 50));
    const latencies = [];
    const answers = [];
    document.querySelector("iframe").contentWindow.postMessage("go", "*");
    let after = 0;
    while (after < 50 && latencies.length < 100000) {
      const started = performance.now();
      answers.push(await outcome(ipc.invoke("plugin:app|version")));
      latencies.push(performance.now() - started);
      if (settled) after += 1;
    }
    const sorted = [...latencies].sort((a, b) => a - b);
    report("calls", {count: answers.length, answered: answers.filter((a) => a.ok && a.value === "1.0.0").length,
                     max: sorted[sorted.length - 1], median: sorted[sorted.length >> 1],
                     p99: sorted[Math.floor(sorted.length * 0.99)], slowest: sorted.slice(-3).reverse()});
    report("frame", settled);
"""
    html = f'<iframe src="http://127.0.0.1:{other.port}/frame.html"></iframe>'
    server, client = start(desktop, args, page(body, html))
    wait_results(server, client, ["ready"])
    before = memory_kib(client.process.pid, "VmHWM")
    (desktop.workdir / "own" / "go").write_text("go")
    got = wait_results(server, client, ["calls", "frame"], timeout=120)
    peak = memory_kib(client.process.pid, "VmHWM")
    calls = got["calls"]
    slowest = ", ".join(f"{ms:.0f}" for ms in calls["slowest"])
    print(f"own calls during the flood: {calls['count']}, latency median {calls['median']:.2f} ms, "
          f"slowest {slowest} ms; UI process peak "
          f"{before // 1024} MiB before, {peak // 1024} MiB after; in the frame: string made in "
          f"{got['frame']['build_ms']:.0f} ms, posted in {got['frame']['post_ms']:.0f} ms, "
          f"answered {got['frame']['answer_ms']:.0f} ms later")
    assert calls["answered"] == calls["count"], calls
    assert got["frame"]["length"] >= FLOOD_BYTES, got["frame"]
    assert got["frame"]["settled"]["ok"] is False, got["frame"]
    assert got["frame"]["settled"]["error"] in (KEY_REFUSAL, "no handler"), got["frame"]
    grown = (peak - before) * 1024
    assert grown < FLOOD_GROWTH_BOUND, f"the UI process grew by {grown // 2**20} MiB"
    assert client.alive(), client.output()


def case_stale_document(desktop, args):
    """A remote document that follows an own one hears none of the old one's events: its close
    listener no longer keeps the window, and the old tray icon's and menu item's channels reach
    nothing, though the new document holds callbacks under every id the old one used."""
    remote = page("""
    const ipc = window.__VELMO_IPC__;
    const heard = [];
    for (let i = 0; i < 400; ++i) ipc.transformCallback((payload) => heard.push(payload));
    report("listening", true);
    while (!(await fetch("/done", {cache: "no-store"})).ok) await new Promise((r) => setTimeout(r, 50));
    // Answered after every script the events above would have run.
    report("refused", await outcome(ipc.invoke("plugin:app|version")));
    report("heard", heard);
""")
    other = other_origin(desktop, {"remote.html": remote})
    body = f"""
    const V = window.__VELMO__;
    const heard = (what) => (event) => report("own_" + what, event === undefined ? null : event);
    const win = V.window.getCurrentWindow();
    await win.onCloseRequested(heard("close"));
    await win.listen("velmo://focus", heard("focus"));
    await V.event.listen("anything", heard("anything"));
    const item = await V.menu.MenuItem.new({{id: "stale", text: "Stale", action: heard("menu")}});
    const menu = await V.menu.Menu.new({{items: [item]}});
    await V.tray.TrayIcon.new({{id: "page-tray", tooltip: "Page", menu,
                              menuOnLeftClick: false, action: heard("tray")}});
    report("ready", true);
    location.href = "http://127.0.0.1:{other.port}/remote.html";
"""
    watcher = Watcher(desktop)
    server, client = start(desktop, args, page(body))
    wait_results(server, client, ["ready"])
    wait_results(other, client, ["listening"])
    # GTK's unmapped leader window carries the program's name too: close the shown one.
    window = wait_for("the shown window", lambda: shown_window(desktop, visible_only=True),
                      timeout=30)
    item = wait_for("the page's tray icon", lambda: next(
        (i for i in watcher.command("items")
         if watcher.command("properties", item=i).get("Id") == "page-tray"), None), timeout=30)
    # Without a menu on the left button: an open menu would take the close request itself.
    watcher.command("call", item=item, method="Activate", args=[10, 10])
    stale = next(e for e in menu_entries(watcher, item) if e["props"].get("label") == "Stale")
    watcher.command("event", item=item, menu_id=stale["id"], name="clicked")
    desktop.close_window(window)
    wait_for("the window to be hidden", lambda: not shown_window(desktop, visible_only=True),
             timeout=10)
    (desktop.workdir / "other" / "done").write_text("done")
    got = wait_results(other, client, ["refused", "heard"])
    assert got["refused"] == {"ok": False,
                              "error": "Command plugin:app|version not allowed by ACL"}, got
    assert got["heard"] == [], got["heard"]
    assert not [name for name in beacons(server) if name.startswith("own_")], beacons(server)
    assert client.alive(), client.output()


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["artifacts", "icons"], failure_log="hostile"))
