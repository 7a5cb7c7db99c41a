"""The built-in command groups in the real client: what the page reads of the package, the paths
and the live window, checked against what the X server says of that window.

Usage: command_cases.py --client PATH --artifacts DIR CASE
Exits 77 (skipped) when the client has not been built.
"""

from __future__ import annotations

import json
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "bridge"))
from case_runner import run_cases  # noqa: E402
from harness import SCREEN, wait_for  # noqa: E402
from bridge_cases import TITLE, page, start, wait_results  # noqa: E402

# Each entry of `calls` is reported under its name as {ok, value} or {ok, error}.
CALLS_BODY = """
    const ipc = window.__VELMO_IPC__;
    const calls = CALLS;
    for (const [name, [cmd, args]] of Object.entries(calls)) report(name, await outcome(ipc.invoke(cmd, args)));
"""


def calls_page(calls: dict) -> str:
    return page(CALLS_BODY.replace("CALLS", json.dumps(calls)))


def ok(value) -> dict:
    return {"ok": True, "value": value}


def main_window(desktop):
    return wait_for(f"the window titled {TITLE}",
                    lambda: (found := desktop.windows_named(TITLE)) and found[0], timeout=30)


def case_identity(desktop, args):
    """The package's identity, the defined window and a path join, as the page reads them."""
    main = {"label": "main"}
    calls = {
        "identifier": ["plugin:app|identifier", {}],
        "name": ["plugin:app|name", {}],
        "version": ["plugin:app|version", {}],
        "title": ["plugin:window|title", main],
        "inner_size": ["plugin:window|inner_size", main],
        "scale_factor": ["plugin:window|scale_factor", main],
        "join": ["plugin:path|join", {"paths": ["a", "b", "c.txt"]}],
        "join_absolute": ["plugin:path|join", {"paths": ["/tmp", "x", "../y"]}],
    }
    server, client = start(desktop, args, calls_page(calls))
    got = wait_results(server, client, list(calls))
    assert got["identifier"] == ok("com.quillmere.crm"), got
    assert got["name"] == ok("Orvanel"), got
    assert got["version"] == ok("1.0.0"), got
    assert got["title"] == ok("Orvanel"), got
    assert got["scale_factor"] == ok(1.0), got
    # 850 by 850 logical pixels at scale 1.
    assert got["inner_size"] == ok({"width": 850, "height": 850}), got
    assert got["join"] == ok("a/b/c.txt"), got
    assert got["join_absolute"] == ok("/tmp/y"), got  # joined paths come normalised


def case_window(desktop, args):
    """The window's place, frame, monitor and the pointer come from the system, not the definition."""
    # The pointer is put somewhere the window cannot be before the client starts.
    desktop.x("xdotool", "mousemove", "7", "1190")
    main = {"label": "main"}
    calls = {name: [f"plugin:window|{name}", main] for name in (
        "inner_position", "outer_position", "inner_size", "outer_size", "is_visible",
        "is_minimized", "is_maximized", "is_focused", "theme", "current_monitor",
        "primary_monitor", "available_monitors", "cursor_position")}
    calls["get_all_windows"] = ["plugin:window|get_all_windows", {}]
    calls["get_all_webviews"] = ["plugin:webview|get_all_webviews", {}]
    calls["monitor_at_origin"] = ["plugin:window|monitor_from_point", {"label": "main", "x": 0, "y": 0}]
    calls["monitor_off_screen"] = ["plugin:window|monitor_from_point",
                                   {"label": "main", "x": SCREEN[0] + 10, "y": 0}]
    server, client = start(desktop, args, calls_page(calls))
    window = main_window(desktop)
    got = wait_results(server, client, list(calls))
    geometry = desktop.geometry(window)

    for name in calls:
        assert got[name]["ok"], (name, got[name])
    value = {name: result["value"] for name, result in got.items()}
    assert value["inner_position"] == {"x": geometry["x"], "y": geometry["y"]}, (value, geometry)
    assert value["inner_size"] == {"width": geometry["width"], "height": geometry["height"]}, value
    # The window manager's frame lies around the client area, its title bar above.
    outer, inner = value["outer_position"], value["inner_position"]
    assert outer["x"] <= inner["x"] and outer["y"] < inner["y"], value
    assert value["outer_size"]["width"] >= value["inner_size"]["width"], value
    assert value["outer_size"]["height"] > value["inner_size"]["height"], value
    assert (value["is_visible"], value["is_minimized"], value["is_maximized"]) == (True, False, False), value
    assert isinstance(value["is_focused"], bool), value
    assert value["theme"] in ("light", "dark"), value
    assert value["get_all_windows"] == ["main"], value
    assert value["get_all_webviews"] == [{"label": "main", "windowLabel": "main"}], value

    screen = {"width": SCREEN[0], "height": SCREEN[1]}
    monitors = value["available_monitors"]
    assert len(monitors) == 1, value
    assert monitors[0]["size"] == screen and monitors[0]["position"] == {"x": 0, "y": 0}, monitors
    assert monitors[0]["scaleFactor"] == 1.0, monitors
    for name in ("current_monitor", "primary_monitor", "monitor_at_origin"):
        assert value[name] == monitors[0], (name, value[name])
    assert value["monitor_off_screen"] is None, value
    assert value["cursor_position"] == {"x": 7, "y": 1190}, value


# Toggles twice, each time waiting until the window manager has carried it out.
MAXIMIZE_BODY = """
    const ipc = window.__VELMO_IPC__;
    const main = {label: "main"};
    // Asks `command` every 50 ms until `done` holds for its answer, for at most 5 s; the last answer.
    const poll = async (command, done) => {
      let answer;
      for (let i = 0; i < 100; ++i) {
        answer = await ipc.invoke(command, main);
        if (done(answer)) break;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return answer;
    };
    const settle = async (want) =>
      await poll("plugin:window|is_maximized", (state) => state === want) === want;
    report("first", await outcome(ipc.invoke("plugin:window|internal_toggle_maximize", main)));
    report("maximized", await settle(true));
    // The window manager's new size can arrive after the maximised state.
    report("size_maximized", await poll("plugin:window|inner_size",
                                        (size) => size.width > 850 && size.height > 850));
    report("second", await outcome(ipc.invoke("plugin:window|internal_toggle_maximize", main)));
    report("restored", await settle(false));
"""


def case_maximize(desktop, args):
    """The title bar's toggle maximises the live window and restores it."""
    server, client = start(desktop, args, page(MAXIMIZE_BODY))
    names = ["first", "maximized", "size_maximized", "second", "restored"]
    got = wait_results(server, client, names)
    assert got["first"] == ok(None) and got["second"] == ok(None), got
    assert got["maximized"] is True and got["restored"] is True, got
    size = got["size_maximized"]
    assert size["width"] > 850 and size["height"] > 850, got


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["artifacts"], failure_log="commands"))
