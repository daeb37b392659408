#!/usr/bin/env bash
# The web page's tests: builds it with ./web, then plays it in Debian's
# Chromium through playwright-core. Ends with "N passed, N failed".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

source "$root/tools/debian_packages.sh"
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
# playwright-core at the version of package-lock.json; it downloads no browser.
wanted=$(node -p "require('./package.json').dependencies['playwright-core']")
have=$(node -p "require('playwright-core/package.json').version" 2>/dev/null || true)
if [ "$wanted" != "$have" ]; then
  npm ci --no-audit --no-fund >/dev/null
fi
node page_test.js "$root/${PELMORIX_WEB_BUILD:-build-web}" "$root/${PELMORIX_WEBHOST_BUILD:-build-webhost}/data"
