# shellcheck shell=bash
# Shared by check.sh and long.sh: builds the fuzz targets with clang into
# $build and gathers their seeds. Sourced, with $build set.

fuzz_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$fuzz_dir/../.." && pwd)
targets=(archive save_file shapes script)

cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for c in clang++-14 clang++; do
    if command -v "$c" >/dev/null; then cxx=$c; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ not found (Debian: clang-14 libclang-rt-14-dev)" >&2
  exit 1
fi

mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=$(nproc)

# shellcheck disable=SC2054
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all
       -I"$root/src" -I"$root/backends/headless" -I"$root/backends/pc" -I"$fuzz_dir")

# The game's sources and the virtual PC as one library; the targets take
# what they use. Everything is compiled afresh: it takes seconds. Without
# the comparison hooks the readers run twice as fast; the names are still
# seen through strcmp, and the tags come from the archive's dictionary.
compile_one() {
  local rel=${1#"$root"/}
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp -c "$1" \
    -o "$build/objects/${rel//\//_}.o"
}

build_targets() {
  rm -rf "$build/objects"
  mkdir -p "$build/objects"
  local sources pids=() failed=0 src pid t
  # The game, the whole PC (its parts as they come) and the runner's host.
  mapfile -t sources < <(find "$root/src" "$root/backends/pc" -name '*.cpp' | sort)
  sources+=("$root/backends/headless/virtual_pc.cpp" "$root/backends/headless/png_shot.cpp"
            "$root/backends/posix/posix_files.cpp" "$root/backends/posix/replace_files.cpp")
  for src in "${sources[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    compile_one "$src" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  ((failed == 0)) || { echo "fuzz: the game does not compile with $cxx" >&2; return 1; }
  rm -f "$build/libgame.a"
  ar rcs "$build/libgame.a" "$build/objects"/*.o
  pids=()
  for t in "${targets[@]}"; do
    "$cxx" "${flags[@]}" -fsanitize=fuzzer "$fuzz_dir/fuzz_$t.cpp" "$build/libgame.a" -lpng -o "$build/fuzz_$t" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  ((failed == 0)) || { echo "fuzz: a target does not build" >&2; return 1; }
}

# The committed seeds, and the real data files that the build makes.
data_dir=${PELMORIX_DATA_DIR:-$build/data}
prepare_seeds() {
  if [ ! -f "$data_dir/pelmorix.img" ] || [ ! -f "$data_dir/pelmorix.pcs" ]; then
    echo "fuzz: making the data files in $data_dir"
    "$cxx" -std=c++20 -O2 "$root"/tools/databuild/*.cpp -lz -o "$build/pelmorix-databuild"
    mkdir -p "$data_dir"
    "$build/pelmorix-databuild" "$root/data" "$data_dir"
  fi
  local t
  for t in "${targets[@]}"; do
    rm -rf "$build/seeds/$t"
    mkdir -p "$build/seeds/$t"
    cp "$fuzz_dir/corpus/$t"/* "$build/seeds/$t/"
  done
  cp "$data_dir/pelmorix.img" "$build/seeds/archive/real-pelmorix.img"
  cp "$data_dir/pelmorix.pcs" "$build/seeds/shapes/real-pelmorix.pcs"
}

# What each target is run with: the longest input, words for the archive,
# and no memory-watching thread, whose mere presence makes every fgetc take a
# lock (leaks are still found; one allocation may not pass 512 MB).
fuzz_options() {
  local common="-rss_limit_mb=0 -malloc_limit_mb=512 -timeout=10"
  case $1 in
    shapes) echo "$common -max_len=51264" ;;
    archive) echo "$common -max_len=4096 -dict=$fuzz_dir/archive.dict" ;;
    script) echo "$common -max_len=8192 -dict=$fuzz_dir/script.dict" ;;
    *) echo "$common -max_len=4096" ;;
  esac
}

# Every seed once, without fuzzing.
replay_seeds() {
  local t
  for t in "${targets[@]}"; do
    "$build/fuzz_$t" -runs=1 "$build/seeds/$t"/* >"$build/replay_$t.log" 2>&1 || {
      cat "$build/replay_$t.log" >&2
      echo "fuzz: a seed of $t fails" >&2
      return 1
    }
    echo "fuzz: $t: $(find "$build/seeds/$t" -type f | wc -l) seeds replayed"
  done
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
