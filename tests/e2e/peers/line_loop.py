"""The peer's side of line_peer.py: JSON events out, JSON commands in, on a GLib main loop."""

import json
import os
import sys

from gi.repository import GLib


def emit(message: dict) -> None:
    sys.stdout.write(json.dumps(message, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def serve_commands(loop: GLib.MainLoop, run_command) -> None:
    """Answers each command line on stdin with run_command(command)'s result or failure;
    {"cmd": "quit"} or the end of input quits `loop`."""
    pending = bytearray()

    def handle(line: bytes) -> bool:
        try:
            command = json.loads(line)
        except ValueError as error:
            emit({"reply": None, "ok": False, "error": f"bad command: {error}"})
            return True
        if command.get("cmd") == "quit":
            emit({"reply": command.get("id"), "ok": True, "result": None})
            return False
        try:
            result = run_command(command)
            emit({"reply": command.get("id"), "ok": True, "result": result})
        except Exception as error:  # the test reads the failure instead of a hung peer
            emit({"reply": command.get("id"), "ok": False, "error": str(error)})
        return True

    def on_input(_channel, _condition):
        chunk = os.read(sys.stdin.fileno(), 65536)
        if not chunk:
            loop.quit()
            return False
        pending.extend(chunk)
        while b"\n" in pending:
            line, _, rest = bytes(pending).partition(b"\n")
            pending[:] = rest
            if line.strip() and not handle(line):
                loop.quit()
                return False
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP | GLib.IOCondition.ERR, on_input)
