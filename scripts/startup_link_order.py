#!/usr/bin/env python3
"""Which libraries the dynamic loader binds the most symbols to while starting a program.

    scripts/startup_link_order.py PROGRAM [ARGS...]
    scripts/startup_link_order.py --against OTHER PROGRAM [ARGS...]

Runs PROGRAM once under the loader's own tracing (LD_DEBUG) and prints, most bound first, the
libraries that receive the bindings, with each one's place in the program's search scope: the
loader walks the scope from its start for every binding, so the libraries at the top of this
list belong at its front (cmake/VelmoStartupLinkOrder.cmake). The program only needs to get as
far as main; it may fail after that.

With --against, OTHER (the same program linked in another order) runs too, and every symbol that
binds to another library in one than in the other is listed: an order may move libraries only
where no such symbol exists.
"""
import argparse
import collections
import functools
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

BINDING = re.compile(r"binding file (\S+) \[\d+\] to (\S+) \[\d+\]: \S+ symbol `([^']+)'")


def trace(command: list[str], what: str) -> list[str]:
    with tempfile.TemporaryDirectory() as folder:
        # No display, no session and a home of its own: the program stops early and reaches
        # nothing of the user's, such as a running copy of itself.
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "DBUS_", "DISPLAY", "WAYLAND_"))}
        home = Path(folder) / "home"
        home.mkdir(mode=0o700)
        env.update(LD_DEBUG=what, LD_DEBUG_OUTPUT=str(Path(folder) / "trace"), HOME=str(home),
                   XDG_RUNTIME_DIR=str(home))
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120)
        # One file per process; the first one is the program's own.
        files = sorted((p for p in Path(folder).iterdir() if p.name.startswith("trace.")),
                       key=lambda p: int(p.suffix[1:]))
        return files[0].read_text().splitlines() if files else []


def bindings(command: list[str]) -> dict[tuple[str, str], str]:
    """(referring object, symbol) -> the object it binds to; the program itself as <program>."""
    program = os.path.realpath(command[0])
    real = functools.cache(os.path.realpath)
    named = lambda path: "<program>" if real(path) == program else path
    out = {}
    for line in trace(command, "bindings"):
        if match := BINDING.search(line):
            where, to, symbol = match.groups()
            out[(named(where), symbol)] = named(to)
    return out


def scope(command: list[str]) -> list[str]:
    for line in trace(command, "scopes"):
        if "scope 0:" in line:
            return line.split("scope 0:", 1)[1].split()
    return []


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--against", help="the same program linked in another order")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error("a program to run is needed")

    bound = bindings(args.command)
    if not bound:
        print("the loader reported no bindings", file=sys.stderr)
        return 1
    order = scope(args.command)
    place = {os.path.basename(path): index for index, path in enumerate(order)}
    received = collections.Counter(os.path.basename(to) for to in bound.values())
    walked = sum(place.get(name, len(order)) * count for name, count in received.items())
    print(f"{len(bound)} bindings; scope places walked: {walked}")
    print(f"{'bindings':>9}  {'place':>5}  library")
    for name, count in received.most_common(20):
        print(f"{count:9}  {place.get(name, '?'):>5}  {name}")

    if args.against:
        other = bindings([args.against] + args.command[1:])
        moved = [(key, to, other[key]) for key, to in bound.items()
                 if key in other and other[key] != to]
        print(f"\nsymbols bound elsewhere than in {args.against}: {len(moved)}")
        for (where, symbol), to, there in moved[:50]:
            print(f"  {symbol} (from {where}): {to} here, {there} there")
        return 1 if moved else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
