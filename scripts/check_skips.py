#!/usr/bin/env python3
"""Fails when ctest skipped or left out a test that nobody has reviewed.

Usage: check_skips.py JUNIT_XML [REVIEWED_LIST]

JUNIT_XML is what `ctest --output-junit` wrote. A test counts as skipped when ctest did not run
it (a skip return code, a skip message such as googletest's "[  SKIPPED ]", DISABLED).
REVIEWED_LIST (default tests/reviewed_skips.txt) holds one reviewed skip a line: a test name, or
a shell-style pattern of names, then its reason; a line starting with `#` is a comment.
"""

from __future__ import annotations

import fnmatch
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

DEFAULT_LIST = Path(__file__).resolve().parent.parent / "tests" / "reviewed_skips.txt"


def read_reviewed(path: Path) -> list[tuple[str, str]]:
    """(pattern, reason) per line; a line without a reason is an error, so the list stays read."""
    entries = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        pattern, _, reason = line.partition(" ")
        if not reason.strip():
            raise SystemExit(f"{path}:{number}: '{pattern}' has no reason")
        entries.append((pattern, reason.strip()))
    return entries


def skipped_tests(junit: Path) -> dict[str, str]:
    """Name -> what the test or ctest said about the skip."""
    found = {}
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        skipped = case.find("skipped")
        if case.get("status") not in ("notrun", "disabled") and skipped is None:
            continue
        if case.find("failure") is not None:
            continue  # counted as a failure already
        out = [line.strip() for line in (case.findtext("system-out") or "").splitlines()]
        at = next((i for i, line in enumerate(out) if "skip" in line.lower()), len(out) - 1)
        # googletest puts the reason on the line after its "file:line: Skipped".
        said = " ".join(out[at:at + 2]) if out and out[at].endswith("Skipped") else (
            out[at] if out else "")
        message = skipped.get("message", "") if skipped is not None else case.get("status", "")
        found[case.get("name")] = f"{message}: {said}" if said else message
    return found


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    junit = Path(sys.argv[1])
    reviewed_path = Path(sys.argv[2]) if len(sys.argv) == 3 else DEFAULT_LIST
    reviewed = read_reviewed(reviewed_path)
    skipped = skipped_tests(junit)
    unreviewed = {name: why for name, why in skipped.items()
                  if not any(fnmatch.fnmatchcase(name, pattern) for pattern, _ in reviewed)}
    if skipped:
        print(f"{len(skipped) - len(unreviewed)} skipped test(s) on {reviewed_path.name}")
    if not unreviewed:
        return 0
    print(f"error: {len(unreviewed)} test(s) skipped that are not on {reviewed_path}:",
          file=sys.stderr)
    for name, why in sorted(unreviewed.items()):
        print(f"  {name}  ({why})", file=sys.stderr)
    print("Make them run, or add each with its reason to that list once reviewed.",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
