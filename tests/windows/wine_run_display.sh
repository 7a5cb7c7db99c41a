#!/bin/sh
# Runs a Windows program that opens windows, in a Wine prefix that only such programs use:
#   wine_run_display.sh <prefix folder> <program.exe> [arguments...]
# Wine's desktop belongs to the prefix and starts on the display of the first program that needs
# it; in the prefix of the other suites that may be one without a display. The prefix's server is
# ended afterwards, so that the next run's desktop starts on the next run's display.
prefix=$1
"$(dirname "$0")/wine_run.sh" "$@"
code=$?
WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null
exit "$code"
