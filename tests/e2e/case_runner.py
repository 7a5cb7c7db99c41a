"""The command line every case file shares: pick one case, skip when there is nothing to test,
run it on a fresh private desktop.

A case file names its cases `case_<name>(desktop, args)` and ends with
`sys.exit(run_cases(globals(), ...))`.
"""

from __future__ import annotations

import argparse
from pathlib import Path
from typing import Callable, Iterable

from harness import SKIP, Desktop
from netns import isolate


def cases_in(namespace: dict) -> dict:
    """The `case_<name>` functions of a module's globals, by name."""
    return {name[len("case_"):]: fn for name, fn in namespace.items() if name.startswith("case_")}


def run_cases(namespace: dict, paths: Iterable[str], *,
              skip: Callable[[argparse.Namespace], str | None] | None = None,
              prepare: Callable[[Desktop, argparse.Namespace], None] | None = None,
              failure_log: str | None = None) -> int:
    """Parses `--client PATH`, each of `paths` as a required `--<path> PATH`, `--dev-port` when
    the case serves the development port, and the case name.

    Returns SKIP when the client is not built or `skip(args)` gives a reason. `prepare` sets up the
    desktop before the case runs. With `failure_log`, a failing case leaves the client's log in
    the artifacts folder as `<failure_log>-<case>.log`.
    """
    cases = cases_in(namespace)
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", type=Path, required=True)
    for name in paths:
        parser.add_argument(f"--{name}", type=Path, required=True)
    parser.add_argument("--dev-port", action="store_true")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    if not args.client.is_file():
        print(f"skipped: the client is not built ({args.client})")
        return SKIP
    reason = skip(args) if skip else None
    if reason:
        print(f"skipped: {reason}")
        return SKIP
    isolate(args.dev_port)
    with Desktop() as desktop:
        if prepare:
            prepare(desktop, args)
        try:
            cases[args.case](desktop, args)
        except BaseException:
            if failure_log:
                _keep_client_log(desktop, args.artifacts / f"{failure_log}-{args.case}.log")
            raise
    print(f"{args.case}: passed")
    return 0


def _keep_client_log(desktop: Desktop, target: Path) -> None:
    log = desktop.workdir / "client.log"
    if log.exists():
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(log.read_text(errors="replace"))
