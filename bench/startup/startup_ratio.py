#!/usr/bin/env python3
"""Start-up time and memory of the client against a bare WebKitGTK window showing the same page.

Both arms run on one private desktop (Xvfb, openbox, session bus), interleaved A B A B ..., after
one discarded warm-up run each. Start-up is the time from just before exec to a beacon the page
sends from a double requestAnimationFrame after its load event; memory is the sum of Pss over
every process of the arm's session, SETTLE seconds after that paint.

Usage: startup_ratio.py [--client PATH] [--bare PATH] [--runs N] [--cpu N] [--idle S] [--json FILE]
"""

from __future__ import annotations

import argparse
import json
import os
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from harness import Desktop, HarnessError, paint_beacon, stop_group, wait_for  # noqa: E402

PORT = 5173  # the client's development base address
URL = f"http://localhost:{PORT}/"
TARGETS = {"startup": 1.15, "memory": 1.10}


def session_pids(sid: int) -> list[int]:
    """Every process of the session the arm was started in: the UI process and its helpers."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        # The command name may hold spaces and parentheses; the fields follow the last ')'.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[3]) == sid:  # field 6 of stat: session id
            pids.append(int(entry))
    return pids


def rollup_kib(pids: list[int], fields: tuple[str, ...] = ("Pss",)) -> dict[str, int]:
    """The named smaps_rollup fields, in KiB, summed over `pids`."""
    totals = dict.fromkeys(fields, 0)
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                name, _, rest = line.partition(":")
                if name in totals:
                    totals[name] += int(rest.split()[0])
        except OSError:
            pass  # ended meanwhile
    return totals


def pss_kib(pids: list[int]) -> int:
    return rollup_kib(pids)["Pss"]


def start_arm(desktop: Desktop, server, name: str, argv: list[str]):
    """Launches one arm and waits for its first paint; returns the process and the time taken."""
    # Each run's page reports under its own token, so a late beacon of an earlier run never counts.
    token = f"{name}-{time.monotonic_ns()}"
    server.inject = paint_beacon(token)
    started = time.monotonic()
    client = desktop.launch(argv, name=name)

    def painted():
        if not client.alive():
            raise HarnessError(f"{name} ended early:\n{client.output()}")
        return next((b for b in server.seen("/__beacon") if b.query.get("run") == [token]), None)

    try:
        beacon = wait_for(f"{name} to paint", painted, timeout=60, interval=0.005)
    except BaseException:
        stop_group(client.process)
        raise
    return client, (beacon.at - started) * 1000


def memory(client) -> dict:
    pids = session_pids(client.process.pid)
    return {"pss_mib": pss_kib(pids) / 1024, "processes": len(pids)}


def one_run(desktop: Desktop, server, name: str, argv: list[str], settle: float) -> dict:
    client, startup_ms = start_arm(desktop, server, name, argv)
    try:
        time.sleep(settle)
        return {"startup_ms": startup_ms, **memory(client)}
    finally:
        stop_group(client.process)


def long_idle(desktop: Desktop, server, arms: dict, seconds: float) -> dict:
    """Both arms side by side, idle for `seconds` after painting, then measured together."""
    running = {}
    try:
        for arm, argv in arms.items():
            running[arm], _ = start_arm(desktop, server, arm, argv)
        time.sleep(seconds)
        return {arm: memory(client) for arm, client in running.items()}
    finally:
        for client in running.values():
            stop_group(client.process)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", type=Path, default=ROOT / "build/dev/src/orvanel")
    parser.add_argument("--bare", type=Path, default=ROOT / "build/dev/bench/startup/bare_webview")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--cpu", type=int, help="pin both arms to this core")
    parser.add_argument("--idle", type=float, default=0,
                        help="also measure memory after this many seconds idle (300 for 5 min)")
    parser.add_argument("--json", type=Path, help="also write the figures here")
    args = parser.parse_args()
    if args.runs < 7:
        parser.error("at least 7 runs per arm")
    for path in (args.client, args.bare):
        if not path.is_file():
            parser.error(f"not built: {path}")

    args.client, args.bare = args.client.resolve(), args.bare.resolve()
    pin = ["taskset", "-c", str(args.cpu)] if args.cpu is not None else []
    arms = {"client": pin + [str(args.client)], "bare": pin + [str(args.bare), URL]}
    results = {arm: [] for arm in arms}
    with Desktop() as desktop:
        server = desktop.serve(ROOT / "demo", port=PORT, inject=paint_beacon())
        for arm, argv in arms.items():  # warm-up: caches and data folders exist afterwards
            one_run(desktop, server, arm, argv, settle=0.5)
        for index in range(args.runs):
            for arm, argv in arms.items():
                figures = one_run(desktop, server, arm, argv, args.settle)
                results[arm].append(figures)
                print(f"run {index + 1} {arm:6} {figures['startup_ms']:7.1f} ms "
                      f"{figures['pss_mib']:7.1f} MiB ({figures['processes']} processes)",
                      flush=True)
        idle = long_idle(desktop, server, arms, args.idle) if args.idle > 0 else None

    medians = {arm: {key: statistics.median(run[key] for run in runs)
                     for key in ("startup_ms", "pss_mib")} for arm, runs in results.items()}
    ratios = {"startup": medians["client"]["startup_ms"] / medians["bare"]["startup_ms"],
              "memory": medians["client"]["pss_mib"] / medians["bare"]["pss_mib"]}
    print()
    print(f"{'arm':8}{'start-up (median)':>20}{'PSS (median)':>16}")
    for arm, figures in medians.items():
        print(f"{arm:8}{figures['startup_ms']:17.1f} ms{figures['pss_mib']:12.1f} MiB")
    ok = True
    for key, ratio in ratios.items():
        within = ratio <= TARGETS[key]
        ok = ok and within
        print(f"{key} ratio client/bare: {ratio:.3f} (target <= {TARGETS[key]:.2f}) "
              f"{'ok' if within else 'OVER'}")
    if idle:
        print(f"after {args.idle:.0f} s idle: " + ", ".join(
            f"{arm} {figures['pss_mib']:.1f} MiB" for arm, figures in idle.items()) +
            f"; ratio {idle['client']['pss_mib'] / idle['bare']['pss_mib']:.3f}")
    if args.json:
        args.json.parent.mkdir(parents=True, exist_ok=True)
        args.json.write_text(json.dumps({"runs": results, "medians": medians, "ratios": ratios, "idle": idle},
                                        indent=2))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
