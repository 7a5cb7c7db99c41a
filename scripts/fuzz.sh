#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`: clang 16, AddressSanitizer, UBSan) and runs each
# for the given number of seconds (default 60). Corpora go to build/fuzz/corpus/<target>.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(cmake --build --preset fuzz --target help | grep -oE '^fuzz_[a-z0-9_]+' | sort -u)
fi
# Only the fuzz targets and what they link: the client itself is not built here.
cmake --build --preset fuzz --target "${targets[@]}"
for target in "${targets[@]}"; do
  binary=$(find build/fuzz/tests/fuzz -type f -name "$target" -perm -u+x | head -n 1)
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target (${seconds}s)"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 |
    grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done' || true
done
