"""Runs one case of the fatal-case program and checks its exit and its standard error.

usage: check_fatal.py PROGRAM CASE EXIT [--stderr REGEX]... [--ends-with TEXT] [--empty-stderr]
EXIT is a number, or SIGABRT for a process that must die by that signal.
"""
import argparse
import re
import signal
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("case")
    parser.add_argument("exit")
    parser.add_argument("--stderr", action="append", default=[])
    parser.add_argument("--absent", action="append", default=[])
    parser.add_argument("--ends-with")
    parser.add_argument("--empty-stderr", action="store_true")
    args = parser.parse_args()

    done = subprocess.run([args.program, args.case], capture_output=True, timeout=30,
                          env={"PATH": "/usr/bin:/bin"})
    err = done.stderr
    problems = []
    expected = -signal.SIGABRT if args.exit == "SIGABRT" else int(args.exit)
    if done.returncode != expected:
        problems.append(f"exit {done.returncode}, expected {expected}")
    text = err.decode("utf-8", "replace")
    for pattern in args.stderr:
        if not re.search(pattern, text, re.MULTILINE):
            problems.append(f"standard error lacks /{pattern}/")
    for pattern in args.absent:
        if re.search(pattern, text, re.MULTILINE):
            problems.append(f"standard error has /{pattern}/")
    if args.ends_with is not None:
        tail = args.ends_with.encode().decode("unicode_escape").encode()
        if not err.endswith(tail):
            problems.append(f"standard error does not end with {tail!r}")
    if args.empty_stderr and err:
        problems.append("standard error is not empty")
    if problems:
        print("\n".join(problems))
        print("--- standard error ---")
        print(text)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
