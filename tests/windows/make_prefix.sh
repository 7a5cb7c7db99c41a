#!/bin/sh
# Makes the build's Wine prefix (tests/windows/wine_run.sh) and has it report Windows 10, the
# oldest system the client supports.
set -e
run="$(dirname "$0")/wine_run.sh"
"$run" "$1" wineboot --init
"$run" "$1" winecfg /v win10
