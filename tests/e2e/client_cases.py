"""End-to-end cases of the real client on a private desktop.

Usage: client_cases.py --client PATH --demo DIR --artifacts DIR CASE
Exits 77 (skipped) when the client has not been built.
"""

from __future__ import annotations

import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from case_runner import run_cases  # noqa: E402
from harness import (SCREEN, SKIP, Desktop, HarnessError, paint_beacon, stop_group,  # noqa: E402
                     wait_for)

TITLE = "Orvanel"
DEV_PORT = 5173  # the development build's base address is http://localhost:5173/
CENTRE_SLACK = 40  # the frame's title bar shifts the client area a little
PAGE_BACKGROUND = "#F5F7FB"  # demo/style.css --bg


def start(desktop: Desktop, args, inject: str | None = None, root: Path | None = None,
          extra_args: tuple = ()):
    server = desktop.serve(root or args.demo, port=DEV_PORT, inject=inject)
    client = desktop.launch([str(args.client.resolve()), *extra_args])

    def window():
        if not client.alive():
            raise HarnessError(f"the client ended with {client.process.returncode}:\n{client.output()}")
        found = desktop.windows_named(TITLE)
        return found[0] if len(found) == 1 else None

    return server, client, wait_for("the window titled Orvanel", window, timeout=30)


def wait_page(server, client):
    def fetched():
        if not client.alive():
            raise HarnessError(f"the client ended with {client.process.returncode}:\n{client.output()}")
        return server.seen("/") and server.seen("/app.js")

    wait_for("the page and its script to be fetched", fetched, timeout=30)


def case_window(desktop, args):
    """One window titled Orvanel, 850x850, centred on the screen, with the product icon."""
    _, client, window = start(desktop, args)
    geometry = wait_for("the window to settle", lambda: (
        g := desktop.geometry(window))["state"] == "IsViewable" and g, timeout=10)
    assert (geometry["width"], geometry["height"]) == (850, 850), geometry
    centre_x = geometry["x"] + geometry["width"] / 2
    centre_y = geometry["y"] + geometry["height"] / 2
    assert abs(centre_x - SCREEN[0] / 2) <= CENTRE_SLACK, (centre_x, geometry)
    assert abs(centre_y - SCREEN[1] / 2) <= CENTRE_SLACK, (centre_y, geometry)
    hints = desktop.x("xprop", "-id", window, "WM_NORMAL_HINTS")
    assert "minimum size: 850 by 640" in hints, hints
    props = desktop.x("xprop", "-id", window, "-notype", "_NET_WM_PID", "_NET_WM_ICON")
    assert f"_NET_WM_PID = {client.process.pid}" in props, props[:200]
    assert "Icon (32 x 32)" in props, props[:200]


def case_loads_page(desktop, args):
    """The web view asks the development server for its root and then for the page's files."""
    server, client, _ = start(desktop, args)
    wait_page(server, client)
    root = server.seen("/")[0]
    assert root.headers.get("Host", "").startswith(("localhost:", "127.0.0.1:")), root.headers
    assert server.seen("/style.css"), [r.path for r in server.requests]


def case_close_hides(desktop, args):
    """A close request from the window manager hides the window; the process stays."""
    server, client, window = start(desktop, args)
    wait_page(server, client)
    desktop.close_window(window)
    wait_for("the window to be hidden",
             lambda: desktop.geometry(window)["state"] != "IsViewable", timeout=10)
    # Hidden, not destroyed: the same X window still exists.
    assert desktop.windows_named(TITLE, visible_only=False), "the window was destroyed"
    # A second request on the hidden window changes nothing either.
    desktop.close_window(window)
    # A second launch is answered by the first copy's loop, after both requests: had either
    # ended the client, nothing would bring the same window back.
    second = desktop.launch([str(args.client.resolve())], name="second")
    wait_for("the second launch to end", lambda: not second.alive(), timeout=20)
    assert second.process.returncode == 0, second.output()
    wait_for("the same window to come back",
             lambda: desktop.geometry(window)["state"] == "IsViewable", timeout=10)
    assert client.alive(), client.output()


def active_window(desktop) -> int | None:
    """The window the window manager calls active, as a number."""
    out = desktop.x("xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW", check=False)
    found = re.search(r"window id # (0x[0-9a-f]+)", out)
    return found and int(found.group(1), 16)


def case_browsing_data(desktop, args):
    """The page's storage lands in the app's own local-data folder, nowhere else."""
    server, client, _ = start(desktop, args, inject='<script>localStorage.setItem("k", "v")</script>')
    wait_page(server, client)
    folder = Path(desktop.env["XDG_DATA_HOME"]) / "com.quillmere.crm"
    wait_for("local storage to be written", lambda: list(folder.glob("localstorage/*localhost_5173*")),
             timeout=20)
    assert list(folder.glob("WebKitCache")), sorted(p.name for p in folder.iterdir())
    data_home = Path(desktop.env["XDG_DATA_HOME"])
    assert [p.name for p in data_home.iterdir()] == ["com.quillmere.crm"], list(data_home.iterdir())


def case_screenshot(desktop, args):
    """Saves a picture of the running client for people to look at."""
    server, client, _ = start(desktop, args, inject=paint_beacon())
    wait_for("the page to paint", lambda: server.seen("/__beacon"), timeout=30)
    path = args.artifacts / "main-window.png"

    # The beacon leaves from the frame callback, before that frame reaches the screen; the
    # page is on the screen once its background colour is.
    def painted():
        desktop.screenshot(path)
        colours = desktop.x("convert", str(path), "-format", "%c", "histogram:info:-", timeout=30)
        return PAGE_BACKGROUND in colours.upper()

    wait_for("a painted window on the screen", painted, timeout=10, interval=0.2)
    assert path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", path


PAGES = Path(__file__).resolve().parent / "compositing"
# Share of the window's pixels that may differ by more than the fuzz between the two modes, once
# both pictures are softened by a pixel: the GL and the CPU rasterisers smooth edges and the
# scroll bar a little differently (0.4 % of the layers page), while a layer drawn wrong or not at
# all is several per cent (the depth page's flattened and unblended cards make far more).
COMPOSITING_FUZZ = "6%"
COMPOSITING_SHARE = 0.01


def steady_screenshot(desktop, path: Path, background: str) -> Path:
    """A picture of the painted page, taken once two in a row are the same."""
    previous = path.with_name(f".previous-{path.name}")

    def steady():
        desktop.screenshot(path)
        colours = desktop.x("convert", str(path), "-format", "%c", "histogram:info:-", timeout=30)
        if background not in colours.upper():
            return False
        if previous.exists() and differing_pixels(desktop, previous, path, "0") == 0:
            return True
        shutil.copyfile(path, previous)
        return False

    try:
        wait_for("a steady painted window", steady, timeout=20, interval=0.3)
    finally:
        previous.unlink(missing_ok=True)
    return path


def softened(desktop, path: Path) -> Path:
    out = path.with_name(f".soft-{path.name}")
    desktop.x("convert", str(path), "-blur", "0x1", str(out), timeout=30)
    return out


def differing_pixels(desktop, a: Path, b: Path, fuzz: str) -> int:
    # compare prints the count on stderr and exits 1 when the pictures differ at all.
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", fuzz, str(a), str(b), "null:"],
                            env=desktop.env, capture_output=True, text=True, timeout=30)
    if result.returncode not in (0, 1):
        raise HarnessError(f"compare failed: {result.stderr.strip()}")
    return int(float(result.stderr.split()[0]))


def web_processes(client_pid: int) -> list[int]:
    """The engine's page processes started by the client."""
    found = []
    for entry in Path("/proc").iterdir():
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        name, rest = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:]
        if name.startswith("WebKitWebProces") and int(rest.split()[1]) == client_pid:
            found.append(int(entry.name))
    return found


def engine_variable(pid: int, name: str) -> str | None:
    for item in (Path("/proc") / str(pid) / "environ").read_bytes().split(b"\0"):
        key, _, value = item.partition(b"=")
        if key.decode() == name:
            return value.decode()
    return None


def compositing_difference(desktop, args, page: str, root: Path, background: str) -> float:
    """The share of the window that differs between accelerated compositing on and off."""
    shots = {}
    for mode in ("on", "off"):
        server, client, window = start(desktop, args, inject=paint_beacon(), root=root,
                                       extra_args=(f"--compositing={mode}",))
        wait_for("the page to paint", lambda: server.seen("/__beacon"), timeout=30)
        # Without compositing the engine's DMA-BUF renderer is off, in the page's process too.
        renderer = {engine_variable(pid, "WEBKIT_DISABLE_DMABUF_RENDERER")
                    for pid in web_processes(client.process.pid)}
        assert renderer == ({"1"} if mode == "off" else {None}), (mode, renderer)
        shots[mode] = steady_screenshot(
            desktop, args.artifacts / f"compositing-{page}-{mode}.png", background)
        geometry = desktop.geometry(window)
        stop_group(client.process)
        server.close()
    diff = args.artifacts / f"compositing-{page}-diff.png"
    subprocess.run(["compare", "-fuzz", COMPOSITING_FUZZ, str(shots["on"]), str(shots["off"]),
                    str(diff)], env=desktop.env, capture_output=True, timeout=30)
    soft = [softened(desktop, shots[mode]) for mode in ("on", "off")]
    differing = differing_pixels(desktop, *soft, COMPOSITING_FUZZ)
    for path in soft:
        path.unlink()
    share = differing / (geometry["width"] * geometry["height"])
    print(f"{page}: {differing} pixels differ ({share:.4%}); see {diff}")
    return share


def case_compositing_alike(desktop, args):
    """The demo page and a page of transformed, fixed, animated elements and a canvas look the
    same with accelerated compositing on and off, and a page of 3D transforms does not (so the
    switch did reach the engine)."""
    for page, root, background in (("demo", args.demo, PAGE_BACKGROUND),
                                   ("layers", PAGES / "layers", "#E8F1EC")):
        share = compositing_difference(desktop, args, page, root, background)
        assert share <= COMPOSITING_SHARE, (page, share)
    share = compositing_difference(desktop, args, "depth", PAGES / "depth", "#E8F1EC")
    assert share > 3 * COMPOSITING_SHARE, ("the two modes drew 3D transforms alike", share)


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["demo", "artifacts"]))
