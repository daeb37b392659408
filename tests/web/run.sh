#!/usr/bin/env bash
# The web page's tests: builds it with ./web, then plays it in Debian's
# Chromium through playwright-core. Ends with "N passed, N failed".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

packages=(chromium)
# Node.js with npm: Debian's, unless the machine has one already.
command -v npm >/dev/null || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "the web tests need these Debian packages; run:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    echo "0 passed, 1 failed"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

if ! "$root/web" -DPELMORIX_WERROR=ON; then
  echo "the page did not build"
  echo "0 passed, 1 failed"
  exit 1
fi

cd "$here"
# playwright-core at the version of package-lock.json; it downloads no browser.
wanted=$(node -p "require('./package.json').dependencies['playwright-core']")
have=$(node -p "require('playwright-core/package.json').version" 2>/dev/null || true)
if [ "$wanted" != "$have" ]; then
  npm ci --no-audit --no-fund >/dev/null
fi
# Each suite prints its own count last; the counts are added into one line.
passed=0 failed=0
for suite in page_test.js storage_test.js; do
  counts=$(mktemp)
  node "$suite" "$root/${PELMORIX_WEB_BUILD:-build-web}" "$root/${PELMORIX_WEBHOST_BUILD:-build-webhost}/data" |
    awk -v counts="$counts" '/^[0-9]+ passed, [0-9]+ failed$/ { print > counts; next } { print; fflush() }' || true
  if read -r p _ f _ <"$counts"; then
    passed=$((passed + p)) failed=$((failed + f))
  else
    echo "FAIL $suite ended without its count"
    failed=$((failed + 1))
  fi
  rm -f "$counts"
done
echo "$passed passed, $failed failed"
((failed == 0))
