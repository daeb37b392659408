#!/usr/bin/env bash
# The Debian package end to end: builds it with ./package, checks what it
# holds, then plays the game it holds from a fresh home folder to the first
# menu, quits through its quit picture and finds the save file in
# ~/.local/share/pelmorix.
#
#   tests/package/run.sh             never touches the machine's packages: the
#                                    package is unpacked into a private tree
#                                    and its game played from there
#   tests/package/run.sh --install   installs the package on this machine with
#                                    apt (as root), plays /usr/games/pelmorix as
#                                    the menu starts it and purges it again,
#                                    leaving only the player's data; a pelmorix
#                                    installed already is left as it is and the
#                                    package is tested in a private tree instead
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

install=
case "${1:-}" in
  --install) install=yes ;;
  "") ;;
  *)
    echo "usage: tests/package/run.sh [--install]" >&2
    exit 2
    ;;
esac
installed_version() { dpkg-query -W -f='${Status} ${Version}' pelmorix 2>/dev/null | sed -n 's/^install ok installed //p'; }
in_private_tree() {
  echo "package test: $*; the package is tested in a private tree instead"
  install=
}
# Said before anything is built, so that nobody learns it from apt's output.
if [ -n "$install" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    in_private_tree "--install needs root and apt-get"
  elif [ -n "$(installed_version)" ]; then
    in_private_tree "pelmorix $(installed_version) is installed on this machine and is left as it is"
  else
    echo "package test: installs the package on this machine with apt, plays it and purges it again"
  fi
elif [ -n "$(installed_version)" ]; then
  echo "package test: pelmorix $(installed_version) is installed on this machine and is left as it is"
fi

said=$("$root/package" 2> >(grep -v "^CPackDeb: " >&2))
version=$(sed -n 's/^project(pelmorix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$root/dist/pelmorix_${version}_amd64.deb"
build="$root/${PELMORIX_PACKAGE_BUILD:-build-package}"
work=$(mktemp -d)
game_pid=
xvfb_pid=
installed=
tree="$work/tree"
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  # A failed run does not leave the package behind.
  if [ -n "$installed" ]; then apt-get remove --purge -y pelmorix >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package test: $*" >&2
  exit 1
}

# ./package says only where the package is, and builds only what it holds.
[ "$said" = "dist/pelmorix_${version}_amd64.deb" ] || fail "./package printed more than the package: $said"
[ -s "$build/package.log" ] || fail "./package kept no log"
for program in tools/cube_solver/cube_solver bench/pelmorix_bench; do
  [ ! -e "$build/$program" ] || fail "./package built $program, which the package does not hold"
done

# What the package must hold, installed or not.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/games/pelmorix /usr/games/pelmorix-headless /usr/share/games/pelmorix/pelmorix.img \
  /usr/share/games/pelmorix/pelmorix.pcs /usr/share/applications/pelmorix.desktop \
  /usr/share/metainfo/io.github.pelmorix.Pelmorix.metainfo.xml /usr/share/man/man6/pelmorix.6.gz \
  /usr/share/man/man6/pelmorix-headless.6.gz /usr/share/doc/pelmorix/copyright /usr/share/doc/pelmorix/LICENSE \
  /usr/share/doc/pelmorix/README.md; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
for size in 16 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/pelmorix.png
  grep -qx "$icon" "$work/contents" || fail "the package lacks $icon"
done
# The scalable icon: well-formed SVG of the same art, square, in hicolor.
svg=/usr/share/icons/hicolor/scalable/apps/pelmorix.svg
grep -qx "$svg" "$work/contents" || fail "the package lacks $svg"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ".$svg" >"$work/pelmorix.svg"
xmllint --noout "$work/pelmorix.svg" || fail "the SVG icon is not well-formed"
[ "$(xmllint --xpath 'string(/*[local-name()="svg"]/@viewBox)' "$work/pelmorix.svg")" = "0 0 256 256" ] ||
  fail "the SVG icon is not a square of 256 units"
[ "$(xmllint --xpath 'count(//*[local-name()="rect"])' "$work/pelmorix.svg")" -gt 20 ] ||
  fail "the SVG icon holds almost nothing"
# Nothing left for lintian to say, pedantic notes included.
findings=$(lintian --pedantic "$deb" 2>/dev/null || true)
[ -z "$findings" ] || fail "lintian --pedantic: $findings"
dpkg-deb -f "$deb" Section | grep -qx games || fail "the package is not in section games"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"

if [ -n "$install" ]; then
  # Two runs of this test on one machine take turns at the system's one
  # installed package: the lock is held on dpkg's own folder, which only
  # root can touch, until this script ends.
  exec 9</var/lib/dpkg
  flock -w 900 9 || fail "another run of the package test held the machine's package for 15 minutes"
  if [ -n "$(installed_version)" ]; then
    in_private_tree "pelmorix $(installed_version) was installed on this machine meanwhile and is left as it is"
  fi
fi

# A display: the one the caller gave, or a server of our own on a free
# display that Xvfb picks itself. It must not reset when its last client
# goes (a look for the window), or the game's connection may meet the
# reset and fail.
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$work/display")"
fi

if [ -n "$install" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log"
    fail "apt could not install the package"
  }
  installed=yes
  dpkg -L pelmorix >"$work/installed"
  top=
  data_env=()
else
  # The package's files as apt would place them, under a folder of our own;
  # the data folder is named to the game, whose own place for it is
  # /usr/share/games/pelmorix. Nothing outside $work is written.
  dpkg-deb -x "$deb" "$tree"
  top=$tree
  data_env=(PELMORIX_DATA_DIR="$tree/usr/share/games/pelmorix")
  for program in pelmorix pelmorix-headless; do
    missing=$(ldd "$tree/usr/games/$program" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$program needs libraries this machine lacks: $missing"
  done
fi
game="$top/usr/games/pelmorix"
[ "$("$game" --version)" = "pelmorix $version" ] || fail "--version does not say $version"
[ "$("$top/usr/games/pelmorix-headless" --version)" = "pelmorix-headless $version" ] ||
  fail "the runner's --version does not say $version"

home="$work/home"
mkdir -p "$home"
# As the menu starts it: from the home folder, with a bare environment. Run
# in a subshell, which it replaces.
run_game() {
  cd "$home" && exec env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "${data_env[@]}" "$game" "$@"
}

# A data folder that is not there: the message names where the game looked.
(run_game --data "$work/nowhere") >"$work/missing.out" 2>&1 && true
grep -qx "Unable to open pelmorix.pcs" "$work/missing.out" || fail "no message about the missing shape table"
grep -q "Looked in $work/nowhere/" "$work/missing.out" || fail "the message does not name the folder"
rm -rf "$home/.local"
# The game's own data place, where the package puts the data: named in the
# message when nothing is there, or else (the game installed on this
# machine) held in the program.
if [ -z "$install" ] && [ ! -e /usr/share/games/pelmorix/pelmorix.pcs ]; then
  (cd "$home" && exec env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$game") >"$work/missing.out" 2>&1 && true
  grep -q "and in /usr/share/games/pelmorix/\$" "$work/missing.out" ||
    fail "the game does not look for its data in /usr/share/games/pelmorix: $(cat "$work/missing.out")"
  rm -rf "$home/.local"
else
  grep -aq /usr/share/games/pelmorix "$game" || fail "the game does not know /usr/share/games/pelmorix"
fi

# The first menu as the archive holds it, to compare the window with.
"$build/tools/pelmorix-databuild" --show "$root/data" choose.lbm "$work/menu3.png"
convert "$work/menu3.png" -filter point -resize 320x200! "$work/menu.png"

run_game >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --all --onlyvisible --pid "$game_pid" --name '^Pelmorix$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no window appeared: $(cat "$work/game.err")"

# The picture's rectangle in the window: the largest 4:3 one, centred.
eval "$(xdotool getwindowgeometry --shell "$window")"
view_w=$((WIDTH * 3 <= HEIGHT * 4 ? WIDTH : HEIGHT * 4 / 3))
view_h=$((view_w * 3 / 4))
view_x=$(((WIDTH - view_w) / 2))
view_y=$(((HEIGHT - view_h) / 2))
menu=no
for _ in $(seq 60); do
  if import -silent -window "$window" "$work/shot-full.png" 2>/dev/null; then
    convert "$work/shot-full.png" -crop "${view_w}x${view_h}+${view_x}+${view_y}" +repage \
      -filter point -resize 320x200! "$work/shot.png"
    # Nearly every pixel as in the picture: the pointer may cover a few.
    differ=$(compare -metric AE -fuzz 10% "$work/shot.png" "$work/menu.png" null: 2>&1 || true)
    if [ "${differ%%.*}" -lt 400 ] 2>/dev/null; then
      menu=yes
      break
    fi
  fi
  sleep 0.5
done
cp "$work/shot-full.png" "$build/package-test-menu.png"
[ "$menu" = yes ] || fail "the first menu did not come ($differ pixels differ; the last shot is $build/package-test-menu.png)"

# The quit picture: mouse units x 544-640, y 185-200, as a pixel of the view.
click_x=$((view_x + (296 * view_w + view_w / 2) / 320))
click_y=$((view_y + (192 * view_h + view_h / 2) / 200))
# The press carries the position, so the move needs no time of its own. A
# click made while the menu still fades in is lost, as on the PC: it is made
# again every two seconds while the game runs.
status=
for i in $(seq 50); do
  if ((i % 10 == 1)); then xdotool mousemove --window "$window" "$click_x" "$click_y" click 1 || true; fi
  if ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid" && status=0 || status=$?
    break
  fi
  sleep 0.2
done
[ -n "$status" ] || fail "the game did not end through the quit picture"
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status: $(cat "$work/game.err")"
[ -s "$work/game.out" ] || fail "no exit text"
save="$home/.local/share/pelmorix/pelmorix.dat"
[ "$(stat -c %s "$save" 2>/dev/null)" = 2192 ] || fail "no save file of 2192 bytes in ~/.local/share/pelmorix"
! compgen -G "$home/pelmorix.*" >/dev/null || fail "the game wrote into the home folder itself"

if [ -z "$install" ]; then
  echo "package test: unpacked into a private tree, played to the first menu, quit and saved; the machine's packages untouched"
  exit 0
fi
apt-get -o DPkg::Lock::Timeout=600 remove --purge -y pelmorix >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log"
  fail "apt could not remove the package"
}
installed=
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then fail "$path is left after the removal"; fi
  case "$path" in /usr/share/games/pelmorix | /usr/share/doc/pelmorix)
    [ ! -e "$path" ] || fail "$path is left after the removal" ;;
  esac
done <"$work/installed"
[ -f "$save" ] || fail "the removal took the player's save file"
echo "package test: installed, played to the first menu, quit, saved and removed"
