"""End-to-end cases of the client's tray item, against a StatusNotifierWatcher test peer.

Usage: tray_cases.py --client PATH --gtk-backend FILE CASE
Exits 77 (skipped) when the client is not built or its GTK backend makes no Linux tray.
"""

from __future__ import annotations

import base64
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from case_runner import run_cases  # noqa: E402
from harness import SKIP, Desktop, HarnessError, wait_for  # noqa: E402

sys.path.insert(0, str(HERE.parent / "peers"))
from line_peer import LinePeer  # noqa: E402

TITLE = "Orvanel"
WATCHER_SCRIPT = HERE.parent / "peers" / "sni_watcher.py"


class Watcher(LinePeer):
    """The watcher peer: JSON commands on its stdin, JSON events and replies on its stdout."""

    def __init__(self, desktop: Desktop):
        super().__init__(desktop, WATCHER_SCRIPT, what="watcher peer")
        self.next_event("ready")


def start(desktop: Desktop, args, *flags):
    # No page is served: the tray does not depend on what the window shows.
    watcher = Watcher(desktop)
    client = desktop.launch([str(args.client.resolve()), *flags])
    try:
        registered = watcher.next_event("registered", timeout=30)
    except HarnessError as error:
        raise HarnessError(f"{error}; the client said:\n{client.output()}") from None
    return watcher, client, registered["item"]


def main_window(desktop: Desktop, visible_only: bool):
    # The search ignores case, and GTK's unmapped leader window is named after the program.
    found = [window for window in desktop.windows_named(TITLE, visible_only=visible_only)
             if desktop.x("xdotool", "getwindowname", window, check=False).strip() == TITLE]
    return found[0] if len(found) == 1 else None


def watcher_name_owned(desktop: Desktop) -> bool:
    reply = desktop.x("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      "string:org.kde.StatusNotifierWatcher")
    return "boolean true" in reply


def menu_entries(watcher: Watcher, item: str) -> list[dict]:
    return watcher.command("layout", item=item)["root"]["children"]


def case_registers(desktop, args):
    """The item carries the tooltip Orvanel, a 32x32 icon, and a menu of exactly two items."""
    watcher, client, item = start(desktop, args)
    props = watcher.command("properties", item=item)
    tooltip = props["ToolTip"]
    assert TITLE in (tooltip[2], tooltip[3]), tooltip
    pixmaps = props["IconPixmap"]
    assert [(w, h) for w, h, _ in pixmaps] == [(32, 32)], [(w, h) for w, h, _ in pixmaps]
    assert len(base64.b64decode(pixmaps[0][2])) == 32 * 32 * 4
    entries = menu_entries(watcher, item)
    labels = [entry["props"].get("label") for entry in entries]
    assert labels == ["显示主窗口", "退出"], entries
    for entry in entries:
        assert entry["props"].get("enabled", True), entry
        assert entry["props"].get("type", "standard") == "standard", entry
    wait_for("the window", lambda: main_window(desktop, visible_only=True), timeout=30)
    assert client.alive()


def case_activate_raises(desktop, args):
    """A window closed to the tray comes back on Activate."""
    watcher, client, item = start(desktop, args)
    window = wait_for("the window", lambda: main_window(desktop, visible_only=True), timeout=30)
    desktop.close_window(window)
    wait_for("the window to hide", lambda: not main_window(desktop, visible_only=True), timeout=10)
    watcher.command("call", item=item, method="Activate", args=[10, 10])
    wait_for("the window to come back", lambda: main_window(desktop, visible_only=True),
             timeout=10)
    assert client.alive()


def case_minimized(desktop, args):
    """Started with --minimized: the item is there, the window exists but is not shown."""
    watcher, client, item = start(desktop, args, "--minimized")
    wait_for("the hidden window", lambda: main_window(desktop, visible_only=False), timeout=30)
    # The client's loop answers this after its start-up, and a start-up that showed the window
    # would have mapped it before.
    watcher.command("properties", item=item)
    assert not main_window(desktop, visible_only=True), "the window is on the screen"
    assert item in watcher.command("items")
    watcher.command("call", item=item, method="Activate", args=[10, 10])
    wait_for("the window on Activate", lambda: main_window(desktop, visible_only=True),
             timeout=10)
    assert client.alive()


def case_quit(desktop, args):
    """The menu's 退出 ends the client with exit code 0 and its item leaves the bus."""
    watcher, client, item = start(desktop, args)
    wait_for("the window", lambda: main_window(desktop, visible_only=True), timeout=30)
    entries = menu_entries(watcher, item)
    quit_id = next(e["id"] for e in entries if e["props"].get("label") == "退出")
    watcher.command("event", item=item, menu_id=quit_id, name="clicked")
    try:
        code = client.process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"the client did not end:\n{client.output()}") from None
    assert code == 0, f"exit code {code}:\n{client.output()}"
    gone = watcher.next_event("unregistered", timeout=10)
    assert gone["item"] == item, gone


def case_watcher_restart(desktop, args):
    """When the watcher goes and a new one takes its name, the item registers again."""
    watcher, client, item = start(desktop, args)
    watcher.stop()
    # The client must see the name go before a new owner takes it.
    wait_for("the watcher's name to be released", lambda: not watcher_name_owned(desktop))
    again = Watcher(desktop)
    try:
        registered = again.next_event("registered", timeout=20)
        assert registered["item"].split("/", 1)[1] == item.split("/", 1)[1], (registered, item)
        labels = [e["props"].get("label") for e in menu_entries(again, registered["item"])]
        assert labels == ["显示主窗口", "退出"], labels
        assert client.alive()
    finally:
        again.stop()


def case_watcher_comes_later(desktop, args):
    """Started before the panel, as at log-on: when a watcher comes, the icon registers with it
    as one item with its tooltip, icon and menu, and Activate raises the window."""
    client = desktop.launch([str(args.client.resolve())])
    window = wait_for("the window", lambda: main_window(desktop, visible_only=True), timeout=30)
    desktop.close_window(window)
    wait_for("the window to hide", lambda: not main_window(desktop, visible_only=True), timeout=10)
    watcher = Watcher(desktop)
    try:
        item = watcher.next_event("registered", timeout=20)["item"]
    except HarnessError as error:
        raise HarnessError(f"{error}; the client said:\n{client.output()}") from None
    assert watcher.command("items") == [item]
    props = watcher.command("properties", item=item)
    assert TITLE in (props["ToolTip"][2], props["ToolTip"][3]), props["ToolTip"]
    assert [(w, h) for w, h, _ in props["IconPixmap"]] == [(32, 32)], props["IconPixmap"]
    labels = [entry["props"].get("label") for entry in menu_entries(watcher, item)]
    assert labels == ["显示主窗口", "退出"], labels
    watcher.command("call", item=item, method="Activate", args=[10, 10])
    wait_for("the window on Activate", lambda: main_window(desktop, visible_only=True),
             timeout=10)
    assert client.alive()


def case_xembed_click_raises(desktop, args):
    """With no StatusNotifierWatcher the icon docks into an XEmbed tray; a left click raises."""
    trayer = shutil.which("trayer")
    if trayer is None:
        print("skipped: needs an XEmbed tray host (Debian package trayer)")
        raise SystemExit(SKIP)
    desktop._spawn([trayer, "--edge", "top", "--height", "32", "--widthtype", "request"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=desktop.env)
    client = desktop.launch([str(args.client.resolve())])
    window = wait_for("the window", lambda: main_window(desktop, visible_only=True), timeout=30)
    desktop.close_window(window)
    wait_for("the window to hide", lambda: not main_window(desktop, visible_only=True), timeout=10)

    def docked_icon():
        # The embedded icon window carries the tray id as its class.
        for icon in desktop.x("xdotool", "search", "--classname", "main-tray", check=False).split():
            shape = dict(line.split("=", 1) for line in desktop.x(
                "xdotool", "getwindowgeometry", "--shell", icon, check=False).split() if "=" in line)
            if int(shape.get("WIDTH", "0")) >= 16 and int(shape.get("HEIGHT", "0")) >= 16:
                return shape
        return None

    shape = wait_for("the icon to dock", docked_icon, timeout=20)
    x = int(shape["X"]) + int(shape["WIDTH"]) // 2
    y = int(shape["Y"]) + int(shape["HEIGHT"]) // 2
    desktop.x("xdotool", "mousemove", str(x), str(y))
    desktop.x("xdotool", "click", "1")
    wait_for("the window on a left click", lambda: main_window(desktop, visible_only=True),
             timeout=10)
    assert client.alive()


def no_linux_tray(args) -> str | None:
    if "make_linux_tray_icon" not in args.gtk_backend.read_text(errors="replace"):
        return "the GTK backend does not make Linux tray icons yet"
    return None


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["gtk-backend"], skip=no_linux_tray))
