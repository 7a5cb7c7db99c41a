"""Menus and tray icons made by the page, in the real client, against a StatusNotifierWatcher peer.

Usage: page_menus_cases.py --client PATH --gtk-backend FILE CASE
Exits 77 (skipped) when the client is not built or its GTK backend makes no Linux tray. The page
reports through the server's beacon path; its tray icons are driven over their exported menus.
"""

from __future__ import annotations

import base64
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "tray"))
sys.path.insert(0, str(HERE.parent / "bridge"))
from bridge_cases import start as serve_and_launch, wait_results  # noqa: E402
from case_runner import run_cases  # noqa: E402
from harness import HarnessError, wait_for  # noqa: E402
from tray_cases import Watcher  # noqa: E402


PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>menus</title></head><body>
<script>
const report = (name, value) => fetch("/__beacon?name=" + encodeURIComponent(name) +
    "&value=" + encodeURIComponent(JSON.stringify(value === undefined ? null : value)),
    {cache: "no-store"});
const outcome = (promise) => promise.then((value) => ({ok: true, value}),
    (error) => ({ok: false, error: String(error && error.message !== undefined ? error.message : error)}));
(async () => {
  try {
    const V = window.__VELMO__;
BODY
  } catch (error) {
    report("crashed", String(error && error.message !== undefined ? error.message : error));
  }
})();
</script></body></html>
"""


def start(desktop, args, body: str):
    watcher = Watcher(desktop)
    server, client = serve_and_launch(desktop, args, PAGE.replace("BODY", body))
    return watcher, server, client


def item_with_id(watcher: Watcher, client, tray_id: str, timeout=30) -> str:
    """The bus item of the tray icon `tray_id`, once it has registered."""
    def find():
        if not client.alive():
            raise HarnessError(f"the client ended:\n{client.output()}")
        for item in watcher.command("items"):
            if watcher.command("properties", item=item).get("Id") == tray_id:
                return item
        return None

    return wait_for(f"the tray icon {tray_id}", find, timeout=timeout)


def entries_of(watcher: Watcher, item: str) -> list[dict]:
    return watcher.command("layout", item=item)["root"]["children"]


def entry(entries: list[dict], label: str) -> dict:
    for candidate in entries:
        if candidate["props"].get("label") == label:
            return candidate
    raise HarnessError(f"no entry {label!r} in {[e['props'].get('label') for e in entries]}")


def click(watcher: Watcher, item: str, node: dict) -> None:
    watcher.command("event", item=item, menu_id=node["id"], name="clicked")


BUILD = """
    const hello = await V.menu.MenuItem.new({id: "hello", text: "Hello",
        action: (id) => report("action", id)});
    const mark = await V.menu.CheckMenuItem.new({id: "mark", text: "Mark", checked: false,
        action: async () => report("checked_after", await mark.isChecked())});
    const silent = await V.menu.MenuItem.new({id: "silent", text: "Silent"});
    const dot = await V.image.Image.new(new Uint8Array([0, 0, 255, 255]), 1, 1);
    const pictured = await V.menu.IconMenuItem.new({id: "pictured", text: "Pictured", icon: dot});
    const deep = await V.menu.MenuItem.new({id: "deep", text: "Deep",
        action: (id) => report("deep", id)});
    const sub = await V.menu.Submenu.new({id: "sub", text: "More", items: [deep]});
    const menu = await V.menu.Menu.new({items: [hello, sub, mark, silent, pictured]});
    await hello.setText("Hello there");
    await hello.setAccelerator("CmdOrCtrl+Shift+H");
    await silent.setEnabled(false);
    await mark.setChecked(true);
    await mark.setChecked(false);
    report("read_back", {
      text: await hello.text(), enabled: await silent.isEnabled(),
      checked: await mark.isChecked(),
      items: (await menu.items()).map((i) => [i.id, i.kind]),
    });
    await V.tray.TrayIcon.new({id: "page-tray", tooltip: "Page", menu});
    report("ready", true);
"""


def case_page_menu(desktop, args):
    """The page's menu reads back its changes, shows them, and a choice reaches the page's action."""
    watcher, server, client = start(desktop, args, BUILD)
    got = wait_results(server, client, ["read_back", "ready"])
    assert got["read_back"] == {
        "text": "Hello there", "enabled": False, "checked": False,
        "items": [["hello", "MenuItem"], ["sub", "Submenu"], ["mark", "Check"],
                  ["silent", "MenuItem"], ["pictured", "Icon"]]}, got
    item = item_with_id(watcher, client, "page-tray")
    entries = entries_of(watcher, item)
    assert [e["props"].get("label") for e in entries] == [
        "Hello there", "More", "Mark", "Silent", "Pictured"]
    icon = entry(entries, "Pictured")["props"].get("icon-data")
    icon = base64.b64decode(icon) if isinstance(icon, str) else bytes(icon or [])
    assert icon[:8] == b"\x89PNG\r\n\x1a\n", icon[:8]
    assert entry(entries, "Silent")["props"].get("enabled") is False
    assert entry(entries, "Hello there")["props"].get("shortcut") == [["Control", "Shift", "h"]]
    assert entry(entries, "Mark")["props"].get("toggle-type") == "checkmark"
    assert [c["props"].get("label") for c in entry(entries, "More")["children"]] == ["Deep"]

    click(watcher, item, entry(entries, "Hello there"))
    assert wait_results(server, client, ["action"])["action"] == "hello"
    click(watcher, item, entry(entries, "Mark"))
    assert wait_results(server, client, ["checked_after"])["checked_after"] is True
    click(watcher, item, entry(entries, "More")["children"][0])
    assert wait_results(server, client, ["deep"])["deep"] == "deep"
    assert client.alive()


def case_quit_item(desktop, args):
    """A page-made item with the id "quit" ends the client with exit code 0."""
    body = """
    const leave = await V.menu.MenuItem.new({id: "quit", text: "Leave"});
    const menu = await V.menu.Menu.new({items: [leave]});
    await V.tray.TrayIcon.new({id: "page-tray", menu});
    report("ready", true);
"""
    watcher, server, client = start(desktop, args, body)
    wait_results(server, client, ["ready"])
    item = item_with_id(watcher, client, "page-tray")
    click(watcher, item, entry(entries_of(watcher, item), "Leave"))
    try:
        code = client.process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"the client did not end:\n{client.output()}") from None
    assert code == 0, f"exit code {code}:\n{client.output()}"


def case_second_tray(desktop, args):
    """A second tray icon: its tooltip and icon change on the bus, and removing it unregisters it."""
    # The page takes each next step once the test has seen the last one and put a flag file up.
    body = """
    const waitFor = async (name) => {
      while (!(await fetch("/" + name + ".txt", {cache: "no-store"})).ok) {
        await new Promise((r) => setTimeout(r, 100));
      }
    };
    const tray = await V.tray.TrayIcon.new({id: "second", tooltip: "One"});
    report("made", tray.id);
    await waitFor("go1");
    const red = await V.image.Image.new(new Uint8Array([255, 0, 0, 255, 255, 0, 0, 255,
                                                        255, 0, 0, 255, 255, 0, 0, 255]), 2, 2);
    await tray.setTooltip("Two");
    await tray.setIcon(red);
    report("changed", true);
    await waitFor("go2");
    await V.tray.TrayIcon.removeById("second");
    report("removed", await V.tray.TrayIcon.getById("second"));
"""
    watcher, server, client = start(desktop, args, body)
    assert wait_results(server, client, ["made"])["made"] == "second"
    item = item_with_id(watcher, client, "second")
    tooltip = watcher.command("properties", item=item)["ToolTip"]
    assert "One" in (tooltip[2], tooltip[3]), tooltip

    (desktop.workdir / "own" / "go1.txt").write_text("go")
    wait_results(server, client, ["changed"])
    props = watcher.command("properties", item=item)
    assert "Two" in (props["ToolTip"][2], props["ToolTip"][3]), props["ToolTip"]
    assert [(w, h) for w, h, _ in props["IconPixmap"]] == [(2, 2)], props["IconPixmap"]

    (desktop.workdir / "own" / "go2.txt").write_text("go")
    assert wait_results(server, client, ["removed"])["removed"] is None

    # The item's bus name is released: the watcher can no longer reach it.
    def gone():
        try:
            watcher.command("properties", item=item)
        except HarnessError:
            return True
        return False

    wait_for("the second icon to leave the bus", gone, timeout=10)
    assert client.alive()


def case_default_about(desktop, args):
    """The default menu's About entry names the program only: no authors, no copyright."""
    body = """
    const menu = await V.menu.Menu.default();
    const first = (await menu.items())[0];
    const about = (await first.items())[0];
    report("about", {kind: about.kind, text: await about.text()});
    await V.tray.TrayIcon.new({id: "page-tray", menu});
    report("ready", true);
"""
    watcher, server, client = start(desktop, args, body)
    got = wait_results(server, client, ["about", "ready"])
    assert got["about"] == {"kind": "Predefined", "text": "About Orvanel"}, got
    item = item_with_id(watcher, client, "page-tray")
    first = entries_of(watcher, item)[0]
    labels = [c["props"].get("label") for c in first["children"]]
    assert labels[0] == "About Orvanel", labels
    assert not any("©" in (label or "") for label in labels), labels


def focus(desktop, window: str) -> None:
    # Real key events go to the focused window: GTK ignores ones sent to a window directly.
    desktop.x("xdotool", "windowactivate", "--sync", window, check=False)
    desktop.x("xdotool", "windowfocus", "--sync", window, check=False)
    wait_for("the window to have the keyboard focus", lambda: desktop.x(
        "xdotool", "getwindowfocus", check=False).strip() == window, timeout=10)


def shown_popups(desktop) -> set[str]:
    """The mapped windows straight under the root; an open menu is one of them."""
    return set(desktop.x("xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", "",
                         check=False).split())


def choose_from_menu_bar(desktop, *keys: str) -> None:
    """Opens the menu bar with F10, presses `keys` once its menu is up, waits for it to close."""
    before = shown_popups(desktop)
    desktop.x("xdotool", "key", "F10")
    wait_for("the menu bar's menu to open", lambda: shown_popups(desktop) - before, timeout=10)
    desktop.x("xdotool", "key", *keys)
    wait_for("the menu to close", lambda: not shown_popups(desktop) - before, timeout=10)


def case_window_menu(desktop, args):
    """The page's menu as the window's menu bar: the page keeps working, and F10 then Return
    chooses the bar's first item, whose action reaches the page."""
    body = """
    const first = await V.menu.MenuItem.new({id: "first", text: "First",
        action: (id) => report("action", id)});
    const file = await V.menu.Submenu.new({text: "File", items: [first]});
    const menu = await V.menu.Menu.new({items: [file]});
    report("previous", await outcome(menu.setAsWindowMenu()));
    report("again", (await menu.setAsWindowMenu()).id === menu.id);
"""
    watcher, server, client = start(desktop, args, body)
    got = wait_results(server, client, ["previous", "again"])
    assert got["previous"] == {"ok": True, "value": None}, got
    assert got["again"] is True, got
    window = wait_for("the window", lambda: next(iter(
        desktop.windows_named("Orvanel", visible_only=True)), None), timeout=30)
    focus(desktop, window)
    choose_from_menu_bar(desktop, "Down", "Return")
    assert wait_results(server, client, ["action"])["action"] == "first"
    watcher.stop()


CLIPBOARD_TEXT = (
    "import gi\n"
    "gi.require_version('Gdk', '3.0')\n"
    "gi.require_version('Gtk', '3.0')\n"
    "from gi.repository import Gdk, Gtk\n"
    "print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '', end='')\n")


def case_window_menu_keys(desktop, args):
    """The window menu's accelerator triggers its item from the keyboard, and the bar's Select All
    then Copy put the page's text on the clipboard."""
    body = """
    const text = document.createElement("p");
    text.textContent = "ledger-7431";
    document.body.appendChild(text);
    const all = await V.menu.PredefinedMenuItem.new({item: "SelectAll"});
    const copy = await V.menu.PredefinedMenuItem.new({item: "Copy"});
    const keyed = await V.menu.MenuItem.new({id: "keyed", text: "Keyed",
        action: (id) => report("keyed", id)});
    await keyed.setAccelerator("CmdOrCtrl+K");
    const edit = await V.menu.Submenu.new({text: "Edit", items: [all, copy, keyed]});
    const menu = await V.menu.Menu.new({items: [edit]});
    await menu.setAsWindowMenu();
    report("ready", true);
"""
    watcher, server, client = start(desktop, args, body)
    wait_results(server, client, ["ready"])
    window = wait_for("the window", lambda: next(iter(
        desktop.windows_named("Orvanel", visible_only=True)), None), timeout=30)
    focus(desktop, window)
    desktop.x("xdotool", "key", "ctrl+k")
    assert wait_results(server, client, ["keyed"])["keyed"] == "keyed"

    # Select All is the Edit menu's first item, Copy its second.
    for downs in (1, 2):
        choose_from_menu_bar(desktop, *(["Down"] * downs), "Return")

    def copied():
        text = desktop.x("/usr/bin/python3", "-c", CLIPBOARD_TEXT, check=False)
        return text if "ledger-7431" in text else None

    wait_for("the page's text on the clipboard", copied, timeout=10)
    assert client.alive()
    watcher.stop()


def no_linux_tray(args) -> str | None:
    if "make_linux_tray_icon" not in args.gtk_backend.read_text(errors="replace"):
        return "the GTK backend does not make Linux tray icons yet"
    return None


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["gtk-backend"], skip=no_linux_tray))
