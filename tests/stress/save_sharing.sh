#!/usr/bin/env bash
# tests/stress/save_sharing.sh BUILD_DIR [TRIALS]: the long versions of the
# tests of games sharing one save file.
#  - two games in one folder, one of them killed at a random moment
#    (TRIALS trials, 5000 by default; the normal test run makes 16): about
#    45 seconds a thousand trials under the sanitizers;
#  - 2 and 4 games when the lock cannot be had (held for ever, held by a
#    game stopped while saving, a lock file that is a link to /dev/zero,
#    dangling, or another user's 0600 file), on a normal disk and one whose
#    every fsync takes 200 ms longer; and 4 games where one stops between
#    its last look and its swap, every rename takes 1.5 s longer, a stopped
#    process holds both locks with renames 20 ms slower, another user holds
#    the folder's lock, and the same on a file system that cannot swap
#    (TRIALS / 50 trials of each case, at least 20; the normal run makes 2,
#    with fsync 100 ms slower): about 1.5 s a trial when the lock is held,
#    8 s with slow renames, 25 s with slow renames and no swap, less
#    otherwise.
# Each prints its counts of trials and of lost scores; the script fails when
# a score is lost, a file is torn, or a game is slow to quit.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: tests/stress/save_sharing.sh BUILD_DIR [TRIALS]" >&2
  exit 2
fi
build=$1
trials=${2:-5000}
sharing=$((trials / 50 > 20 ? trials / 50 : 20))
PELMORIX_SHARING_TRIALS=$trials "$build/tests/e2e_tests" \
  --gtest_filter='records_series.two_games_in_one_folder_lose_no_score_when_one_is_killed'
PELMORIX_STRESS_TRIALS=$sharing PELMORIX_STRESS_FSYNC_MS=200 "$build/tests/stress/sharing_tests" | grep -E 'trials|FAILED|PASSED'
