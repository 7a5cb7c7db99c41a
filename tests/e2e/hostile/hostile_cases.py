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
from case_runner import run_cases  # noqa: E402
from bridge_cases import start, wait_results  # noqa: E402
from command_cases import calls_page, ok  # noqa: E402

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


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["artifacts", "icons"], failure_log="hostile"))
