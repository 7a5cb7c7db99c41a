#!/bin/sh
# Runs a Windows program of the build under Wine, in the build's own prefix, quietly:
#   wine_run.sh <prefix folder> <program.exe> [arguments...]
# The prefix is made on first use (the ctest fixture wine.prefix makes it before any suite).
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
exec /usr/lib/wine/wine64 "$@"
