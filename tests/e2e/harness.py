"""Runs programs on a private desktop: Xvfb, openbox, a session bus and a recording web server.

Everything a Desktop starts is torn down when it closes, also after a failure, and every wait
is bounded, so a hung client fails a test instead of hanging the run.
"""

from __future__ import annotations

import contextlib
import ctypes
import http.server
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from localhost_server import LocalhostServer  # noqa: E402

SKIP = 77  # ctest SKIP_RETURN_CODE
# Added to a served page: reports the first frame painted after the load event.
PAINT_BEACON = ('<script>addEventListener("load", () => requestAnimationFrame(() => '
                'requestAnimationFrame(() => fetch("/__beacon?event=paint&run=RUN", '
                '{cache: "no-store"}))));</script>')


def paint_beacon(run: str = "0") -> str:
    return PAINT_BEACON.replace("RUN", run)
SCREEN = (1600, 1200)


class HarnessError(AssertionError):
    pass


_PR_SET_PDEATHSIG = 1


def die_with_parent() -> None:
    """preexec_fn: the child is killed when the harness dies, even by SIGKILL from a timeout."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def wait_for(what: str, predicate, timeout: float = 20.0, interval: float = 0.05):
    """Polls `predicate` until it returns something truthy; raises after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def stop_group(process: subprocess.Popen | None, grace: float = 3.0) -> None:
    """Ends a process we started in its own session, with everything it spawned."""
    if process is None or process.poll() is not None and not _group_alive(process.pid):
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, sig)
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(timeout=wait)
        if process.poll() is not None and not _group_alive(process.pid):
            return


def _group_alive(pgid: int) -> bool:
    try:
        os.killpg(pgid, 0)
    except (ProcessLookupError, PermissionError):
        return False
    return True


@dataclass
class Request:
    method: str
    path: str
    query: dict
    headers: dict
    at: float


class RecordingServer:
    """Serves a folder on loopback and records every request; /__beacon answers 204."""

    def __init__(self, root: Path, port: int = 0, inject: str | None = None):
        self.requests: list[Request] = []
        self.inject = inject  # may be changed between page loads
        self._lock = threading.Lock()
        recorder = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(root), **kwargs)

            def log_message(self, *args):
                pass

            def _record(self):
                parts = urllib.parse.urlsplit(self.path)
                with recorder._lock:
                    recorder.requests.append(
                        Request(self.command, parts.path, urllib.parse.parse_qs(parts.query),
                                dict(self.headers.items()), time.monotonic()))
                return parts

            def do_GET(self):
                parts = self._record()
                if parts.path.startswith("/__beacon"):
                    self.send_response(204)
                    self.end_headers()
                    return
                if recorder.inject is not None and parts.path in ("/", "/index.html"):
                    body = (root / "index.html").read_text(encoding="utf-8")
                    body = body.replace("</body>", recorder.inject + "</body>").encode("utf-8")
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                    self.send_header("Content-Length", str(len(body)))
                    self.send_header("Cache-Control", "no-store")
                    self.end_headers()
                    self.wfile.write(body)
                    return
                super().do_GET()

            def do_POST(self):
                self._record()
                length = int(self.headers.get("Content-Length") or 0)
                self.rfile.read(length)
                self.send_response(204)
                self.end_headers()

        http.server.ThreadingHTTPServer.allow_reuse_address = True
        # A fixed port is the own origin, localhost: a free loopback address of it would let
        # anyone else serve it. A free port is only another origin, named by 127.0.0.1.
        addresses = None if port else [(socket.AF_INET, "127.0.0.1")]
        try:
            self._server = LocalhostServer(Handler, port, addresses).start()
        except OSError as error:
            raise HarnessError(f"cannot serve on port {port}: {error}") from error
        self.port = self._server.port

    def seen(self, path: str, method: str = "GET") -> list[Request]:
        with self._lock:
            return [r for r in self.requests if r.path == path and r.method == method]

    def close(self) -> None:
        self._server.close()


@dataclass
class Client:
    process: subprocess.Popen
    log: Path

    def alive(self) -> bool:
        return self.process.poll() is None

    def output(self) -> str:
        with contextlib.suppress(OSError):
            return self.log.read_text(errors="replace")
        return ""


@dataclass
class Desktop:
    """One private desktop. Use as a context manager."""

    with_wm: bool = True
    with_bus: bool = True
    workdir: Path = field(init=False)
    env: dict = field(init=False)
    _processes: list = field(default_factory=list, init=False)
    _servers: list = field(default_factory=list, init=False)

    def __enter__(self) -> "Desktop":
        self.workdir = Path(tempfile.mkdtemp(prefix="orvanel-e2e-"))
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc) -> None:
        for server in reversed(self._servers):
            with contextlib.suppress(Exception):
                server.close()
        for process in reversed(self._processes):
            stop_group(process)
        shutil.rmtree(self.workdir, ignore_errors=True)

    # --- start-up ------------------------------------------------------------------------------

    def _spawn(self, argv, **kwargs) -> subprocess.Popen:
        process = subprocess.Popen(argv, start_new_session=True, preexec_fn=die_with_parent,
                                   **kwargs)
        self._processes.append(process)
        return process

    def _start(self) -> None:
        home = self.workdir / "home"
        runtime = self.workdir / "runtime"
        for folder in (home, runtime, home / ".config", home / ".local/share", home / ".cache"):
            folder.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "DBUS_", "WAYLAND_", "DISPLAY", "GDK_", "GTK_"))}
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
                   XDG_RUNTIME_DIR=str(runtime), GDK_BACKEND="x11", NO_AT_BRIDGE="1",
                   LANG=env.get("LANG", "C.UTF-8"))
        self.env = env

        env["DISPLAY"] = f":{self._start_xvfb()}"

        if self.with_bus:
            bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                               f"--address=unix:path={runtime / 'bus'}"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
            address = bus.stdout.readline().strip()
            if not address:
                raise HarnessError("the session bus did not start")
            env["DBUS_SESSION_BUS_ADDRESS"] = address

        if self.with_wm:
            self._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL, env=env)
            wait_for("the window manager", lambda: "window id #" in self.x(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), timeout=10)

    def _start_xvfb(self, attempts: int = 5) -> str:
        """Starts Xvfb on a free display and returns its number.

        Xvfb picks the display itself; when several start at once, two can race for the same
        stale lock file and the loser exits, so an early end is retried."""
        width, height = SCREEN
        for attempt in range(1, attempts + 1):
            log = self.workdir / f"xvfb-{attempt}.log"
            read_fd, write_fd = os.pipe()
            with open(log, "wb") as out:
                self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                             f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=out,
                            env=self.env)
            os.close(write_fd)
            try:
                return self._read_display(read_fd)
            except HarnessError as error:
                if attempt == attempts:
                    tail = log.read_text(errors="replace").strip().splitlines()[-5:]
                    raise HarnessError(f"{error}: {' / '.join(tail)}") from None
                time.sleep(0.1 * attempt)
        raise AssertionError("unreachable")

    @staticmethod
    def _read_display(fd: int) -> str:
        data = b""
        deadline = time.monotonic() + 15
        with os.fdopen(fd, "rb", buffering=0) as pipe:
            os.set_blocking(fd, False)
            while not data.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise HarnessError("Xvfb did not report a display")
                try:
                    chunk = pipe.read(64)
                except BlockingIOError:
                    chunk = None
                if chunk == b"":
                    raise HarnessError("Xvfb ended before reporting a display")
                if chunk:
                    data += chunk
                else:
                    time.sleep(0.02)
        return data.decode().strip()

    # --- things the tests use ------------------------------------------------------------------

    def serve(self, root: Path, port: int = 0, inject: str | None = None) -> RecordingServer:
        server = RecordingServer(root, port, inject)
        self._servers.append(server)
        return server

    def launch(self, argv, name: str = "client", extra_env: dict | None = None) -> Client:
        log = self.workdir / f"{name}.log"
        env = dict(self.env, **(extra_env or {}))
        with open(log, "wb") as out:
            process = self._spawn(list(argv), stdout=out, stderr=subprocess.STDOUT, env=env,
                                  cwd=self.workdir)
        return Client(process, log)

    def x(self, *argv, check: bool = True, timeout: float = 10) -> str:
        """Runs an X tool on this desktop and returns its output."""
        result = subprocess.run(list(argv), env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows_named(self, title: str, visible_only: bool = True) -> list[str]:
        argv = ["xdotool", "search"]
        if visible_only:
            argv.append("--onlyvisible")
        argv += ["--name", f"^{re.escape(title)}$"]
        return self.x(*argv, check=False).split()

    def geometry(self, window: str) -> dict:
        # xwininfo walks up to the root for absolute coordinates; while the window manager
        # unmaps or reparents the window its frame can vanish mid-walk ("BadWindow" on the
        # frame), so a failure is retried briefly before it counts.
        deadline = time.monotonic() + 2.0
        while True:
            try:
                text = self.x("xwininfo", "-id", window)
                break
            except HarnessError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(.*)$", text, re.MULTILINE))
        return {"x": int(fields["Absolute upper-left X"]), "y": int(fields["Absolute upper-left Y"]),
                "width": int(fields["Width"]), "height": int(fields["Height"]),
                "state": fields["Map State"]}

    def close_window(self, window: str) -> None:
        # A real WM_DELETE_WINDOW through the window manager, as the close button sends it;
        # xdotool's windowclose would destroy the window instead.
        self.x("wmctrl", "-i", "-c", window)

    def screenshot(self, path: Path) -> Path:
        path.parent.mkdir(parents=True, exist_ok=True)
        # Written beside and renamed, so that a reader never sees half a picture.
        partial = path.with_name(f".{path.stem}.{os.getpid()}{path.suffix}")
        self.x("import", "-window", "root", str(partial), timeout=30)
        os.replace(partial, path)
        return path
