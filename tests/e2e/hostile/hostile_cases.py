"""Pages of the own origin that try to freeze, probe or disarm the real client.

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
from bridge_cases import TITLE, page, start, wait_results  # noqa: E402
from command_cases import calls_page, main_window, ok  # noqa: E402
from second_launch_cases import assert_raised, ended_quietly, hide, launch  # noqa: E402
from tray_cases import Watcher, menu_entries  # noqa: E402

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


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["artifacts", "icons"], failure_log="hostile"))
