# The Debian packages each of the project's scripts needs, and the one way
# they are installed. Sourced by ./check, ./play, ./web, ./package and
# tests/web/run.sh; a package one of them needs is added here.

build_packages=(cmake g++ make pkg-config libpng-dev)
play_packages=("${build_packages[@]}" libsdl2-dev)
web_packages=("${build_packages[@]}" emscripten)
web_test_packages=(chromium)
# Node.js with npm: Debian's, unless the machine has one already.
command -v npm >/dev/null || web_test_packages+=(nodejs npm)
# The speaker's loudness on both hosts (bench/sound/loudness.sh).
measure_packages=("${play_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}" ffmpeg xvfb xdotool python3)
package_packages=("${play_packages[@]}" dpkg-dev file lintian man-db appstream desktop-file-utils libxml2-utils binutils)
check_packages=("${package_packages[@]}" python3 libgtest-dev libsdl2-image-dev libbenchmark-dev clang-format
                xvfb xauth xdotool x11-apps x11-utils openbox imagemagick clang-14 libclang-rt-14-dev)

# need_packages WHO PACKAGE...: installs the packages that are missing. Not
# as root it prints the command to run instead and fails. Away from Debian
# (no dpkg-query) it trusts the machine.
need_packages() {
  local who=$1
  shift
  command -v dpkg-query >/dev/null || return 0
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$who needs these Debian packages; run:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! compgen -G '/var/lib/apt/lists/*_Packages' >/dev/null; then apt-get update; fi
  # Another install on the machine (the page's tests install theirs while
  # ./check goes on) is waited for rather than failed on.
  local wait_lock=(-o DPkg::Lock::Timeout=600)
  if ! apt-get "${wait_lock[@]}" install -y --no-install-recommends "${missing[@]}"; then
    apt-get update
    apt-get "${wait_lock[@]}" install -y --no-install-recommends "${missing[@]}"
  fi
}
