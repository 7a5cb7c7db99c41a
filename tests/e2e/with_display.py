"""Runs one command on a fresh private desktop (Xvfb, openbox, session bus) and returns its code.

Usage: with_display.py COMMAND [ARGS...]
Used as the launcher of test programs that need a real display.
"""

import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Desktop, die_with_parent  # noqa: E402
from netns import isolate  # noqa: E402


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    isolate(uses_dev_port=False)
    with Desktop() as desktop:
        # Bounded by the ctest timeout; the desktop goes away with us either way.
        return subprocess.run(sys.argv[1:], env=desktop.env, preexec_fn=die_with_parent).returncode


if __name__ == "__main__":
    sys.exit(main())
