#!/usr/bin/env bash
# tests/fuzz/check.sh BUILD_DIR: builds the fuzz targets with clang into
# BUILD_DIR, replays every seed, then fuzzes each target briefly (all four
# at once, FUZZ_SECONDS each, 25 by default). A finding is left in
# BUILD_DIR/findings/ and fails the check.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: tests/fuzz/check.sh BUILD_DIR" >&2
  exit 2
fi
build=$1
source "$(dirname "$0")/common.sh"

seconds=${FUZZ_SECONDS:-25}
build_targets
prepare_seeds
replay_seeds

mkdir -p "$build/findings"
pids=()
for t in "${targets[@]}"; do
  rm -rf "$build/work/$t"
  mkdir -p "$build/work/$t"
  # New inputs go to a scratch folder; the seeds are only read.
  # shellcheck disable=SC2046
  "$build/fuzz_$t" -max_total_time="$seconds" $(fuzz_options "$t") -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/work/$t" "$build/seeds/$t" >"$build/fuzz_$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $t: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$') runs, nothing found"
  else
    failed=1
    tail -n 60 "$build/fuzz_$t.log" >&2
    echo "fuzz: $t found a fault; the input is in $build/findings/" >&2
  fi
done
exit $failed
