#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang with libFuzzer, address and undefined-behaviour
# sanitizers) and runs each for a bounded time from its seed corpus in the tree. New inputs go
# to a scratch directory, so the tree's corpus only grows by hand: a finding is fixed, then its
# input is added there and as a unit test. Crashes land in build/fuzz/findings/.
#   tests/fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

bin=build/fuzz/tests/fuzz
findings=build/fuzz/findings
mkdir -p "$findings"
status=0
for target in touch_script settings remote_config_document; do
  scratch=$(mktemp -d)
  echo "fuzz: $target for ${seconds}s"
  if ! "$bin/fuzz_$target" -max_total_time="$seconds" -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$scratch" "tests/fuzz/corpus/$target" 2>"$findings/$target.log"; then
    echo "fuzz: $target found a fault; see $findings/$target.log and $findings/$target-*" >&2
    tail -n 30 "$findings/$target.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$findings/$target.log" || true
  fi
  rm -rf "$scratch"
done
exit $status
