#!/usr/bin/env bash
# Builds the development client and runs it on the demo page, served on http://localhost:5173/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev

python3 -m http.server 5173 --bind 127.0.0.1 --directory demo >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
exec_client=build/dev/src/orvanel
if [[ -x "$exec_client" ]]; then
  "$exec_client" "$@"
else
  echo "The client is not built yet; running the test programs instead." >&2
  ctest --preset dev
fi
