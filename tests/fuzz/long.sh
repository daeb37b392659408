#!/usr/bin/env bash
# tests/fuzz/long.sh BUILD_DIR [TARGET...]: the long fuzzing run. Builds as
# check.sh does, replays the seeds, then runs each target (all four unless
# named) for FUZZ_RUNS executions in all (10 million by default), spread over
# FUZZ_JOBS processes (half the processors by default) at low priority. The
# corpus grows in BUILD_DIR/long-corpus/ from one run to the next; findings
# go to BUILD_DIR/findings/. Prints the executions each target made.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: tests/fuzz/long.sh BUILD_DIR [archive|save_file|shapes|script]..." >&2
  exit 2
fi
build=$1
shift
source "$(dirname "$0")/common.sh"
if [ $# -gt 0 ]; then targets=("$@"); fi

runs=${FUZZ_RUNS:-10000000}
workers=${FUZZ_JOBS:-$(((jobs + 1) / 2))}
build_targets
prepare_seeds
replay_seeds

mkdir -p "$build/findings"
status=0
for t in "${targets[@]}"; do
  corpus="$build/long-corpus/$t"
  logs="$build/long-logs/$t"
  mkdir -p "$corpus"
  rm -rf "$logs"
  mkdir -p "$logs"
  start=$(date +%s)
  # Each worker makes its share of the runs; they share the corpus.
  # shellcheck disable=SC2046
  (cd "$logs" && nice -n 19 "$build/fuzz_$t" -jobs="$workers" -workers="$workers" \
     -runs=$(((runs + workers - 1) / workers)) $(fuzz_options "$t") -print_final_stats=1 \
     -artifact_prefix="$build/findings/$t-" "$corpus" "$build/seeds/$t" >/dev/null 2>&1) || true
  total=0
  for log in "$logs"/fuzz-*.log; do
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    total=$((total + n))
  done
  found=$(find "$build/findings" -name "$t-*" -newer "$logs" | wc -l)
  echo "fuzz: $t: $total runs in $(($(date +%s) - start)) s by $workers processes," \
       "corpus $(find "$corpus" -type f | wc -l) inputs, $found findings"
  if [ "$found" -gt 0 ]; then
    status=1
    grep -h -A30 'ERROR\|broken:' "$logs"/fuzz-*.log | head -n 60 >&2 || true
  fi
done
exit $status
