#!/usr/bin/env bash
# Builds the development client and runs it on the demo page, served on http://localhost:5173/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev

# Every address of localhost, or the client does not start: see scripts/localhost_server.py.
server_log=$(mktemp)
python3 scripts/localhost_server.py 5173 demo >"$server_log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$server_log"' EXIT
until grep -q '^serving' "$server_log"; do
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$server_log" >&2
    exit 1
  fi
  sleep 0.1
done
exec_client=build/dev/src/orvanel
if [[ -x "$exec_client" ]]; then
  "$exec_client" "$@"
else
  echo "The client is not built yet; running the test programs instead." >&2
  ctest --preset dev
fi
