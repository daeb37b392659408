#!/usr/bin/env bash
# tests/stress/save_sharing.sh BUILD_DIR [TRIALS]: the long version of the
# test of two games saving in one folder, one of them killed at a random
# moment (5000 trials by default; the normal test run makes 16). About 45
# seconds a thousand trials under the sanitizers; it stops at the first
# trial that leaves a torn or empty file or loses a score.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: tests/stress/save_sharing.sh BUILD_DIR [TRIALS]" >&2
  exit 2
fi
build=$1
trials=${2:-5000}
PELMORIX_SHARING_TRIALS=$trials "$build/tests/e2e_tests" \
  --gtest_filter='records_series.two_games_in_one_folder_lose_no_score_when_one_is_killed'
