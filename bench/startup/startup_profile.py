#!/usr/bin/env python3
"""Where the client's start-up goes: each step from exec to first paint, over several runs.

The client writes a monotonic time at each step when VELMO_STARTUP_MARKS is set; this launcher
reads the same clock just before it spawns the client and when the page's paint beacon (sent
from a double requestAnimationFrame after load) arrives. Prints, per step, the median time since
exec and since the step before, with min and max.

With --engine, the engine's own steps in its web and network processes are read with perf
(engine_trace.py) and listed among the client's.

Usage: startup_profile.py [--client PATH] [--runs N] [--cpu N] [--engine] [-- client arguments]
"""

from __future__ import annotations

import argparse
import contextlib
import os
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from harness import Desktop, HarnessError, paint_beacon, stop_group, wait_for  # noqa: E402
from engine_trace import EngineTrace  # noqa: E402

PORT = 5173


def one_run(desktop, server, argv: list[str]) -> tuple[dict[str, float], int, int]:
    """The client's steps in ms since exec, and the monotonic times of exec and paint."""
    token = f"profile-{time.monotonic_ns()}"
    server.inject = paint_beacon(token)
    started = time.monotonic_ns()
    client = desktop.launch(argv, name="client", extra_env={"VELMO_STARTUP_MARKS": "1"})

    def painted():
        if not client.alive():
            raise HarnessError(f"the client ended early:\n{client.output()}")
        return next((b for b in server.seen("/__beacon") if b.query.get("run") == [token]), None)

    try:
        beacon = wait_for("the client to paint", painted, timeout=60, interval=0.005)
        time.sleep(0.2)  # the marks after paint are not needed, only those before it
    finally:
        stop_group(client.process)
    steps: dict[str, float] = {}
    for line in client.output().splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[0] == "velmo-startup":
            steps.setdefault(parts[2], (int(parts[1]) - started) / 1e6)
    # Requests the page made, from the server's side: when the engine asked for the page.
    first_get = min((r.at for r in server.seen("/") if r.at * 1e9 >= started), default=None)
    if first_get is not None:
        steps.setdefault("page requested", (first_get * 1e9 - started) / 1e6)
    steps["first paint (beacon)"] = (beacon.at * 1e9 - started) / 1e6
    return steps, started, int(beacon.at * 1e9)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", type=Path, default=ROOT / "build/dev/src/orvanel")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--cpu", type=int, help="pin the client to this core")
    parser.add_argument("--engine", action="store_true",
                        help="also the engine's steps in its own processes (perf, as root)")
    parser.add_argument("arguments", nargs="*", help="passed to the client")
    args = parser.parse_args()
    argv = (["taskset", "-c", str(args.cpu)] if args.cpu is not None else []) + [
        str(args.client.resolve()), *args.arguments]
    runs = []
    spans = []
    with contextlib.ExitStack() as stack:
        engine = stack.enter_context(EngineTrace(args.client)) if args.engine else None
        desktop = stack.enter_context(Desktop())
        server = desktop.serve(ROOT / "demo", port=PORT, inject=paint_beacon())
        one_run(desktop, server, argv)  # warm-up
        for index in range(args.runs):
            steps, started, painted = one_run(desktop, server, argv)
            runs.append(steps)
            spans.append((started, painted))
            print(f"run {index + 1}: paint {steps['first paint (beacon)']:.0f} ms "
                  f"(load {os.getloadavg()[0]:.1f})", file=sys.stderr, flush=True)
    if engine is not None:  # its events are read once perf has stopped
        for steps, span in zip(runs, spans):
            for step, since in engine.steps(*span).items():
                steps.setdefault(f"engine: {step}", since)
    order = sorted({step for run in runs for step in run},
                   key=lambda step: statistics.median(r[step] for r in runs if step in r))
    width = max(len(step) for step in order) + 2
    print(f"{'step':{width}}{'since exec, ms':>28}{'since previous step, ms':>32}")
    previous = None
    for step in order:
        since = [r[step] for r in runs if step in r]
        deltas = [r[step] - r[previous] for r in runs if step in r and previous in r] \
            if previous else since
        print(f"{step:{width}}{statistics.median(since):10.1f} ({min(since):6.1f}–{max(since):6.1f})"
              f"{statistics.median(deltas):14.1f} ({min(deltas):6.1f}–{max(deltas):6.1f})")
        previous = step
    return 0


if __name__ == "__main__":
    sys.exit(main())
