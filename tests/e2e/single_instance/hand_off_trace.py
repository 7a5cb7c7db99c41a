"""Reads the hand-off trace the facility writes when VELMO_SINGLE_INSTANCE_LOG names a file."""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path

VARIABLE = "VELMO_SINGLE_INSTANCE_LOG"


@dataclass
class Trace:
    sent: list[dict]      # one per second copy that reached its end: outcome, searches, ms
    received: list[dict]  # one per hand-off the running copy passed to its callback


def read_trace(path: Path) -> Trace:
    trace = Trace([], [])
    if not path.exists():
        return trace
    for line in path.read_text().splitlines():
        kind, *fields = line.split()
        record = dict(field.split("=", 1) for field in fields)
        for key in ("searches", "ms", "arguments"):
            if key in record:
                record[key] = int(record[key])
        (trace.sent if kind == "sent" else trace.received).append(record)
    return trace
