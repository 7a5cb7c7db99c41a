#!/usr/bin/env bash
# Runs every test: unit, integration and end-to-end (ctest), and the page scripts (node).
# The e2e tests start their own Xvfb, window manager and private D-Bus session per test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
status=0
ctest --preset dev || status=$?
if compgen -G "tests/js/*.test.mjs" >/dev/null; then
  node --test tests/js/ || status=$?
fi
exit $status
