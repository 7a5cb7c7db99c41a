"""A test peer driven over its stdin and stdout: one JSON object a line each way.

The peer prints events ({"event": NAME, ...}) and replies ({"reply": ID, "ok": ..., "result" or
"error"}); it reads commands ({"cmd": NAME, "id": ID, ...}). Events that arrive while a reply is
awaited are kept for next_event.
"""

from __future__ import annotations

import json
import os
import select
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from harness import Desktop, HarnessError, stop_group  # noqa: E402

PEER_PYTHON = "/usr/bin/python3"  # the interpreter that has the GObject bindings


class LinePeer:
    def __init__(self, desktop: Desktop, script: Path, *argv: str, what: str = "peer",
                 env: dict | None = None):
        # Spawned through the desktop so that it is torn down with it, also after a failure.
        self.process = desktop._spawn(
            [PEER_PYTHON, str(script), *argv], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, env=env or desktop.env)
        self.what = what
        self.pending = b""
        self.events: list[dict] = []
        self.next_id = 1

    def _read_line(self, deadline: float) -> dict:
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise HarnessError(f"the {self.what} said nothing in time")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 1 << 20)
                if not chunk:
                    raise HarnessError(f"the {self.what} ended")
                self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return json.loads(line)

    def next_event(self, name: str, timeout: float = 20.0) -> dict:
        deadline = time.monotonic() + timeout
        for i, event in enumerate(self.events):
            if event.get("event") == name:
                return self.events.pop(i)
        while True:
            message = self._read_line(deadline)
            if message.get("event") == name:
                return message
            if "event" in message:
                self.events.append(message)

    def command(self, cmd: str, timeout: float = 20.0, **fields):
        request_id = self.next_id
        self.next_id += 1
        self.process.stdin.write((json.dumps(dict(fields, cmd=cmd, id=request_id)) + "\n").encode())
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        while True:
            message = self._read_line(deadline)
            if message.get("reply") == request_id:
                if not message["ok"]:
                    raise HarnessError(f"{cmd} failed: {message['error']}")
                return message["result"]
            if "event" in message:
                self.events.append(message)

    def stop(self) -> None:
        stop_group(self.process)
