#!/usr/bin/env bash
# Runs every test through ctest: unit, integration, end-to-end and the page scripts (node).
# The e2e tests start their own Xvfb, window manager, private D-Bus session and, where the machine
# allows, private network per test. A test that is skipped fails the run unless it is on
# tests/reviewed_skips.txt. ORVANEL_WERROR=ON (CI) makes compiler warnings errors.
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

# ctest also runs the page-script tests (node --test tests/js/).
status=0
results="$PWD/build/dev/test-results.xml"
rm -f "$results"
ctest --preset dev --output-junit "$results" || status=$?
if [[ -f "$results" ]]; then
  scripts/check_skips.py "$results" || status=1
else
  echo "error: ctest wrote no results to $results" >&2
  status=1
fi
exit "$status"
