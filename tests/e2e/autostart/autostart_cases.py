"""The page's autostart part in the real client: the per-user entry appears and disappears.

Usage: autostart_cases.py --client PATH --artifacts DIR CASE
Exits 77 (skipped) when the client has not been built. The desktop's home is private; the
machine-wide folder is one under /sys, which refuses writes to everyone, root included.
"""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "bridge"))
from bridge_cases import DEV_PORT, page, refusal, wait_results  # noqa: E402
from case_runner import run_cases  # noqa: E402

REFUSING_CONFIG_DIR = "/sys/kernel"

BODY = """
    const autostart = window.__VELMO__.autostart;
    const ipc = window.__VELMO_IPC__;
    report("before", await outcome(autostart.isEnabled()));
    report("enable", await outcome(autostart.enable()));
    report("after_enable", await outcome(autostart.isEnabled()));
    // The test looks at the folder before the page goes on.
    while (!(await fetch("/go.txt", {cache: "no-store"})).ok) {
      await new Promise((done) => setTimeout(done, 50));
    }
    report("disable", await outcome(autostart.disable()));
    report("after_disable", await outcome(autostart.isEnabled()));
    for (const cmd of ["plugin:autostart|Enable", "plugin:autostart|isEnabled"]) {
      report(cmd, await outcome(ipc.invoke(cmd, {})));
    }
"""


def case_switch(desktop, args):
    """isEnabled false, enable, true, disable, false; the entry is the per-user one."""
    root = desktop.workdir / "own"
    root.mkdir()
    (root / "index.html").write_text(page(BODY), encoding="utf-8")
    server = desktop.serve(root, port=DEV_PORT)
    client_path = str(args.client.resolve())
    client = desktop.launch([client_path], extra_env={"XDG_CONFIG_DIRS": REFUSING_CONFIG_DIR})
    entry = Path(desktop.env["XDG_CONFIG_HOME"]) / "autostart" / "Orvanel.desktop"

    got = wait_results(server, client, ["before", "enable", "after_enable"])
    assert got["before"] == {"ok": True, "value": False}, got
    assert got["enable"] == {"ok": True}, got  # resolved with no value
    assert got["after_enable"] == {"ok": True, "value": True}, got
    text = entry.read_text(encoding="utf-8")
    assert f'\nExec="{client_path}" --minimized\n' in text, text
    assert (entry.stat().st_mode & 0o7777) == 0o644, oct(entry.stat().st_mode)
    checked = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
    assert checked.returncode == 0 and "error:" not in checked.stdout, checked.stdout + text

    (root / "go.txt").write_text("go")
    names = ["disable", "after_disable", "plugin:autostart|Enable", "plugin:autostart|isEnabled"]
    got = wait_results(server, client, names)
    assert got["disable"] == {"ok": True}, got
    assert got["after_disable"] == {"ok": True, "value": False}, got
    for cmd in ("plugin:autostart|Enable", "plugin:autostart|isEnabled"):
        assert got[cmd] == refusal(cmd), got
    assert not entry.exists(), "disable left the per-user entry"
    assert client.alive(), client.output()


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["artifacts"], failure_log="autostart"))
