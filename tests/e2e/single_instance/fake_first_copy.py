"""Plays the running copy at the socket level: holds the instance lock, opens the hand-off
socket when told, and answers each frame, or never answers, as a test needs."""

from __future__ import annotations

import contextlib
import ctypes
import fcntl
import os
import select
import socket
import struct
import threading
import time
from pathlib import Path

IDENTIFIER = "com.quillmere.crm"
HEADER = struct.Struct("<II")  # tag, payload length
ANSWER = struct.pack("<I", 1)  # what the running copy answers for every frame


def lock_path(runtime: Path) -> Path:
    return runtime / f"{IDENTIFIER}-sim"


def socket_path(runtime: Path) -> Path:
    return runtime / f"{IDENTIFIER}-siw"


_IN_OPEN = 0x20
_IN_CLOEXEC = 0o2000000


class OpenWatch:
    """Notices when some process opens `path` (inotify), from the moment it is made."""

    def __init__(self, path: Path):
        libc = ctypes.CDLL(None, use_errno=True)
        self._fd = libc.inotify_init1(_IN_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if libc.inotify_add_watch(self._fd, str(path).encode(), _IN_OPEN) < 0:
            error = ctypes.get_errno()
            os.close(self._fd)
            raise OSError(error, f"inotify_add_watch {path}")

    def wait(self, timeout: float, stop: threading.Event) -> bool:
        """False after `timeout` or once `stop` is set."""
        deadline = time.monotonic() + timeout
        while not stop.is_set() and time.monotonic() < deadline:
            ready, _, _ = select.select([self._fd], [], [], 0.05)
            if ready:
                return True
        return False

    def close(self) -> None:
        os.close(self._fd)


def _read_exact(conn: socket.socket, size: int) -> bytes:
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise ConnectionError(f"peer left after {len(data)} of {size} bytes")
        data += chunk
    return data


class FakeFirstCopy:
    """Use as a context manager; `frames` lists (tag, payload) as they arrive.

    The socket opens `socket_after` seconds after the lock is taken, or, with `after_lock_tried`,
    after another process has first opened the lock file: then a slow start of that process
    cannot use up the delay before it begins to search.
    """

    def __init__(self, runtime: Path, socket_after: float = 0.0, answer: bool = True,
                 after_lock_tried: bool = False):
        self.runtime = runtime
        self.socket_after = socket_after
        self.after_lock_tried = after_lock_tried
        self.answer = answer
        self.frames: list[tuple[int, bytes]] = []
        self._stop = threading.Event()
        self._lock_fd: int | None = None
        self._server: socket.socket | None = None
        self._open_peers: list[socket.socket] = []
        self._watch: OpenWatch | None = None
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self) -> "FakeFirstCopy":
        self._lock_fd = os.open(lock_path(self.runtime), os.O_RDWR | os.O_CREAT | os.O_CLOEXEC,
                                0o600)
        fcntl.flock(self._lock_fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        if self.after_lock_tried:
            # Watching from before the other process starts, so its open cannot be missed.
            self._watch = OpenWatch(lock_path(self.runtime))
        self._thread.start()
        return self

    def __exit__(self, *exc) -> None:
        self._stop.set()
        self._thread.join(timeout=5)
        if self._watch is not None:
            self._watch.close()
        for peer in self._open_peers:
            peer.close()
        if self._server is not None:
            self._server.close()
        with contextlib.suppress(FileNotFoundError):
            socket_path(self.runtime).unlink()
        if self._lock_fd is not None:
            os.close(self._lock_fd)

    def _serve(self) -> None:
        if self._watch is not None and not self._watch.wait(30, self._stop):
            return
        if self._stop.wait(self.socket_after):
            return
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(str(socket_path(self.runtime)))
        server.listen(64)
        server.settimeout(0.05)
        self._server = server
        while not self._stop.is_set():
            try:
                conn, _ = server.accept()
            except TimeoutError:
                continue
            conn.settimeout(5)
            try:
                tag, length = HEADER.unpack(_read_exact(conn, HEADER.size))
                payload = _read_exact(conn, length)
            except (ConnectionError, TimeoutError):
                conn.close()
                continue
            self.frames.append((tag, payload))
            if self.answer:
                conn.sendall(ANSWER)
                conn.close()
            else:
                self._open_peers.append(conn)  # accepted and read, never answered
