#!/usr/bin/env bash
# Runs every test through ctest: unit, integration, end-to-end and the page scripts (node).
# The e2e tests start their own Xvfb, window manager and private D-Bus session per test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
# ctest also runs the page-script tests (node --test tests/js/).
ctest --preset dev
