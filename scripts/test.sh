#!/usr/bin/env bash
# Runs every test through ctest: unit, integration, end-to-end and the page scripts (node).
# The e2e tests start their own Xvfb, window manager, private D-Bus session and, where the machine
# allows, private network per test. A test that is skipped fails the run unless it is on
# tests/reviewed_skips.txt. ORVANEL_WERROR=ON (CI) makes compiler warnings errors. The unit and
# integration suites then run again under AddressSanitizer and UBSan (preset asan), and the
# portable suites and the Windows ones are cross-built with mingw-w64 and run under Wine (preset
# windows).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev -DORVANEL_WERROR="${ORVANEL_WERROR:-OFF}" >/dev/null
cmake --build --preset dev

if reason=$(/usr/bin/python3 tests/e2e/netns.py); then
  echo "e2e: every case runs in a network namespace of its own"
else
  echo "e2e: no private network namespaces ($reason); the cases on port 5173 take turns"
fi

# Runs one ctest preset and fails on a skipped test that tests/reviewed_skips.txt does not list.
run_suite() {
  local preset=$1 results="$PWD/build/$1/test-results.xml" code=0
  rm -f "$results"
  ctest --preset "$preset" --output-junit "$results" || code=$?
  if [[ -f "$results" ]]; then
    scripts/check_skips.py "$results" || code=1
  else
    echo "error: ctest wrote no results to $results" >&2
    code=1
  fi
  return "$code"
}

status=0
# ctest also runs the page-script tests (node --test tests/js/).
run_suite dev || status=1

# The Windows build (mingw-w64) and its suites under Wine, one ctest per suite;
# ORVANEL_WINDOWS=OFF leaves them out of a local run.
if [[ "${ORVANEL_WINDOWS:-ON}" != "OFF" ]]; then
  windows_start=$SECONDS
  scripts/build-mingw-deps.sh
  cmake --preset windows -DORVANEL_WERROR="${ORVANEL_WERROR:-OFF}" >/dev/null
  cmake --build --preset windows
  run_suite windows || status=1
  echo "windows: built and tested in $((SECONDS - windows_start)) s"
fi

# The unit and integration suites once more under AddressSanitizer and UBSan (about ten minutes on
# 15 cores); ORVANEL_ASAN=OFF leaves them out of a local run.
if [[ "${ORVANEL_ASAN:-ON}" != "OFF" ]]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  run_suite asan || status=1
fi
exit "$status"
