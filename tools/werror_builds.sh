#!/usr/bin/env bash
# tools/werror_builds.sh: builds the game, the runner and every test as a
# Release build with warnings as errors, once with GCC and once with Clang,
# into build-werror-gcc/ and build-werror-clang/. It builds only: ./check's
# own build runs the tests. Optimisation brings warnings of its own (GCC's
# overread checks), so this is the build the other builds do not cover.
# Beside ctest on a machine with processors to spare it takes a quarter of
# them; alone it takes them all. WERROR_JOBS sets the number instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source tools/processors.sh

jobs=$(nproc)
has_spare_processors && jobs=$((jobs / 4))
jobs=${WERROR_JOBS:-$jobs}

status=0
for compilers in "gcc gcc g++" "clang clang-14 clang++-14"; do
  read -r name cc cxx <<<"$compilers"
  # Away from Debian the compiler may go without its version.
  command -v "$cxx" >/dev/null || { cc=${cc%-14} && cxx=${cxx%-14}; }
  build="build-werror-$name"
  log="$build/build.log"
  mkdir -p "$build"
  start=$SECONDS
  if cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMORIX_WERROR=ON -DPELMORIX_TESTS=ON \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$log" 2>&1 &&
    cmake --build "$build" -j "$jobs" >>"$log" 2>&1; then
    echo "werror builds: Release with $cxx built in $((SECONDS - start)) s"
  else
    grep -E -A5 'error|warning' "$log" | head -n 60 >&2 || tail -n 60 "$log" >&2
    echo "werror builds: Release with $cxx failed; the log is $log" >&2
    status=1
  fi
done
exit $status
