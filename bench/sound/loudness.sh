#!/usr/bin/env bash
# The speaker's loudness on the desktop and the page, before and after a
# change: builds the game at BEFORE (a commit, default main) and as it is
# now, each a release of the desktop game, the runner and the page, and
# measures the beep, the sweep and the jingle on both hosts (loudness.py).
#
#   bench/sound/loudness.sh [BEFORE]
#
# Needs what ./play and ./web need, Chromium, ffmpeg, Xvfb and xdotool
# (installed as ./check installs its packages). Takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
before=${1:-main}
source tools/debian_packages.sh
need_packages bench/sound/loudness.sh "${measure_packages[@]}" || exit 1
jobs=${PELMORIX_JOBS:-6}
work=$(mktemp -d /tmp/pelmorix-loudness.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd tests/web && [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >/dev/null)

# A tree's desktop game, runner, data and page, built in its own folders.
build_tree() {
    local tree=$1 out=$2
    cmake -S "$tree" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DPELMORIX_TESTS=OFF >/dev/null
    cmake --build "$out/native" --target pelmorix pelmorix-headless pelmorix_data -j "$jobs" >/dev/null
    (cd "$tree" && PELMORIX_WEB_BUILD="$out/web" PELMORIX_WEBHOST_BUILD="$out/webhost" PELMORIX_JOBS=$jobs ./web \
        >/dev/null)
}

mkdir -p "$work/before-tree"
git archive "$before" | tar -x -C "$work/before-tree"
build_tree "$work/before-tree" "$work/before"
build_tree "$root" "$work/after"
for label in before after; do
    b="$work/$label"
    python3 bench/sound/loudness.py --label "$label" --desktop "$b/native/pelmorix" \
        --runner "$b/native/pelmorix-headless" --data "$b/native/data" --site "$b/web/site"
done
