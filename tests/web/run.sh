#!/usr/bin/env bash
# The web page's tests: builds it with ./web, then plays it in Debian's
# Chromium through playwright-core: page_test.js plays it, install_test.js
# installs it, takes it offline and measures what it fetches, storage_test.js
# and scores_test.js keep, carry and refuse its saves, touch_test.js plays it
# by touch and the keyboard alone, key_table_test.js (node alone) holds its
# keys to the PC's key table, series_test.js shares a series by its code
# and watches a record, and sound_test.js taps and measures its speaker;
# each is given the site
# folder (build-web/site) and the data folder. Ends with one "N passed,
# N failed" for all of them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

source "$root/tools/debian_packages.sh"
source "$root/tools/processors.sh"
if ! need_packages "the web tests" "${web_test_packages[@]}"; then
  echo "0 passed, 1 failed"
  exit 1
fi

if ! "$root/web" -DPELMORIX_WERROR=ON; then
  echo "the page did not build"
  echo "0 passed, 1 failed"
  exit 1
fi

cd "$here"
# playwright-core and @axe-core/playwright at the versions of
# package-lock.json; playwright-core downloads no browser.
installed() {
  node -p "JSON.parse(require('fs').readFileSync('node_modules/$1/package.json')).version" 2>/dev/null || true
}
for package in playwright-core @axe-core/playwright; do
  if [ "$(node -p "require('./package.json').dependencies['$package']")" != "$(installed "$package")" ]; then
    npm ci --no-audit --no-fund >/dev/null
    break
  fi
done
# The files run in three lanes side by side: the ones that time the game's
# answers in one, the ones that mostly wait on its opening screens and its
# store in the others. On a machine without processors to spare they run
# one after another: three browsers there starve the game they time.
# Each file ends with its own count; one count for them all ends here.
site="$root/${PELMORIX_WEB_BUILD:-build-web}/site"
data="$root/${PELMORIX_WEBHOST_BUILD:-build-webhost}/data"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
lane() {
  local tests
  for tests in "$@"; do
    SECONDS=0
    node "$tests" "$site" "$data" >"$logs/$tests.log" 2>&1 || true
    echo "$SECONDS" >"$logs/$tests.seconds"
  done
}
timed=(page_test.js conformance_test.js sound_test.js)
waiting=(install_test.js storage_test.js series_test.js)
waiting_too=(scores_test.js gamepad_test.js touch_test.js key_table_test.js)
if has_spare_processors; then
  echo "the page's tests: ${timed[*]} beside ${waiting[*]} and ${waiting_too[*]}"
  lane "${timed[@]}" &
  lane "${waiting[@]}" &
  lane "${waiting_too[@]}" &
  wait
else
  echo "the page's tests, one after another: ${timed[*]} ${waiting[*]} ${waiting_too[*]}"
  lane "${timed[@]}" "${waiting[@]}" "${waiting_too[@]}"
fi
passed=0
failed=0
for tests in "${timed[@]}" "${waiting[@]}" "${waiting_too[@]}"; do
  log="$logs/$tests.log"
  grep -Ev '^[0-9]+ passed, [0-9]+ failed$' "$log" || true
  count=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -1)
  if [ -z "$count" ]; then
    echo "FAIL $tests gave no count"
    failed=$((failed + 1))
    continue
  fi
  read -r p _ f _ <<<"$count"
  echo "     ($tests: $count in $(cat "$logs/$tests.seconds") s)"
  passed=$((passed + p))
  failed=$((failed + f))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
