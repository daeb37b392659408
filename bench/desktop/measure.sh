#!/usr/bin/env bash
# Measures the desktop game under Xvfb: time to the first presented frame,
# resident memory and threads, CPU while idle in the first menu, the cost of
# whole frames at three window sizes, and the timing of the speaker effects
# in a capture of its sound.
#
#   bench/desktop/measure.sh [BUILD_DIR]     (default build-play, a release)
#   MEASURE=frames bench/desktop/measure.sh  (only the whole frames)
#
# Needs xvfb, xauth, xdotool, python3, a C compiler and the X11, XTest,
# XDamage and Xext headers (libx11-dev, libxtst-dev, libxdamage-dev,
# libxext-dev). Takes about four minutes: the sound run waits for a board's
# 60 seconds to run out.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${1:-build-play}

echo "== building a release in $build/"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMORIX_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target pelmorix -j "$(nproc)" >/dev/null 2>&1
game="$root/$build/pelmorix"
work=$(mktemp -d /tmp/pelmorix-bench.XXXXXX)

xvfb_pid=
frames_xvfb_pid=
game_pid=
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [ -n "$frames_xvfb_pid" ]; then kill "$frames_xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
# Starts Xvfb with a screen of $1 on the first free display from 130; sets
# started_pid and started_display.
start_xvfb() {
    for n in $(seq 130 170); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
            started_pid=$!
            started_display=":$n"
            for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
            return
        fi
    done
    echo "no free X display" >&2
    exit 1
}
start_xvfb 1280x1024
xvfb_pid=$started_pid
export DISPLAY=$started_display

fresh() {
    rm -rf "$work/$1"
    mkdir -p "$work/$1"
    cp "$build/data/pelmorix.img" "$build/data/pelmorix.pcs" "$work/$1/"
}

# Starts the game in folder $1 with the remaining words as environment.
start() {
    local dir=$1
    shift
    (cd "$work/$dir" && exec env PELMORIX_TIMING=1 "$@" "$game" >stdout.txt 2>stderr.txt) &
    game_pid=$!
}

stop() {
    kill -TERM "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

cpu_ns() {  # CPU time of every thread of process $1 (the game), in nanoseconds
    local total=0
    for t in /proc/"${1:-$game_pid}"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t"))); done
    echo "$total"
}

# The CPU the game takes over the next 10 s: "N ms, P.PP % of a core".
ten_seconds_of_cpu() {
    local before after ms
    before=$(cpu_ns)
    sleep 10
    after=$(cpu_ns)
    ms=$(((after - before) / 1000000))
    echo "$ms ms, $((ms / 100)).$(((ms / 10) % 10))$((ms % 10)) % of a core"
}

echo "== machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), SDL $(pkg-config --modversion sdl2 2>/dev/null || echo '?')"
# MEASURE=frames runs the whole frames alone.
if [ "${MEASURE:-all}" = all ]; then
echo "== start-up: time from exec to the first presented frame (9 runs)"
times=()
for run in 1 2 3 4 5 6 7 8 9; do
    fresh start
    begin=$(date +%s%6N)
    start start
    for _ in $(seq 100); do grep -q "first frame" "$work/start/stderr.txt" 2>/dev/null && break; sleep 0.05; done
    shown=$(sed -n 's/.*first frame at \([0-9]*\) us.*/\1/p' "$work/start/stderr.txt")
    times+=($(((shown - begin) / 100)))
    stop
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 5p)
fastest=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 1p)
echo "  runs (0.1 ms): $sorted"
echo "  fastest: $((fastest / 10)).$((fastest % 10)) ms, median: $((median / 10)).$((median % 10)) ms"

idle() {  # $1: label, then the environment of the run
    local label=$1
    shift
    fresh idle
    start idle "$@"
    sleep 16  # the logo, the title and the credits: about 13 s
    local cpu
    cpu=$(ten_seconds_of_cpu)
    echo "== idle in the first menu, $label"
    echo "  CPU over 10 s: $cpu"
    grep -E '^(VmRSS|VmHWM|Threads)' /proc/"$game_pid"/status | sed 's/^/  /'
    stop
    grep -E "presents|longest" "$work/idle/stderr.txt" | sed 's/^pelmorix: /  /'
}
idle "no sound device" SDL_AUDIODRIVER=none
idle "sound to SDL's disk driver (the game closes it after a second of silence)" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/idle.raw"

cc -O2 -o "$work/press_latency" "$root/bench/desktop/press_latency.c" -lX11 -lXtst -lXdamage

# A picture pixel (x, y) of the game's window (4:3, no bars at its first size).
picture_click() {
    local window ww wh
    window=$(xdotool search --all --pid "$game_pid" --name '^Pelmorix$' | head -1)
    read -r ww wh < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    xdotool mousemove --window "$window" $(((2 * $1 + 1) * ww / 640)) $(((2 * $2 + 1) * wh / 400)) click 1
    sleep "${3:-1.5}"
}

# On a board of the clear family's first kind (flat) or of the first threed
# kind (cube), the timer running: CPU and wake-ups over 10 s with the pointer
# still, then the time from a press on a cell to the first changed pixels.
board() {
    local label=$1 family_x=$2 family_y=$3 kind_x=$4 kind_y=$5
    fresh board
    start board SDL_AUDIODRIVER=none
    sleep 15
    picture_click "$family_x" "$family_y"
    picture_click "$kind_x" "$kind_y"
    picture_click 150 100 3  # past the score table
    local window cpu switches_before switches_after
    window=$(xdotool search --all --pid "$game_pid" --name '^Pelmorix$' | head -1)
    switches_before=$(cat /proc/"$game_pid"/task/*/status | awk '/^voluntary_ctxt/ {n += $2} END {print n}')
    cpu=$(ten_seconds_of_cpu)
    switches_after=$(cat /proc/"$game_pid"/task/*/status | awk '/^voluntary_ctxt/ {n += $2} END {print n}')
    echo "== idle on a $label board, 10 s"
    echo "  CPU: $cpu; $(((switches_after - switches_before) / 10)) wake-ups a second"
    echo "== a press on a $label cell to the first changed pixels"
    read -r ww wh < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    "$work/press_latency" "$window" $((ww / 2)) $((wh * 110 / 200)) 45
    stop
}
board flat 200 40 70 30
board cube 165 130 100 30

# The genre's peers, idle beside the game in the same run, when installed
# (Debian: sgt-puzzles for Flip, lightsoff for GNOME Lights Off).
peer() {
    local label=$1
    shift
    if ! command -v "$1" >/dev/null; then
        echo "== $label: not installed, not measured"
        return
    fi
    (cd "$work" && exec env GDK_BACKEND=x11 GSK_RENDERER=cairo "$@" >/dev/null 2>&1) &
    game_pid=$!
    sleep 6
    local cpu
    cpu=$(ten_seconds_of_cpu)
    echo "== $label, idle 10 s"
    echo "  CPU: $cpu; $(grep VmRSS /proc/"$game_pid"/status | tr -s ' ')"
    stop
}
peer "Flip (sgt-puzzles)" /usr/games/sgt-flip
peer "GNOME Lights Off" /usr/games/lightsoff

fi

# Whole presents (every palette step of the opening fades redraws the whole
# picture) at one window size, on a screen of $1; $2 resizes the window
# first. The X server's CPU is what it spent over those seconds per present.
frames() {
    start_xvfb "$1"
    frames_xvfb_pid=$started_pid
    fresh frames
    start frames DISPLAY="$started_display" SDL_AUDIODRIVER=none
    local window=
    for _ in $(seq 200); do
        window=$(DISPLAY=$started_display xdotool search --all --pid "$game_pid" --name '^Pelmorix$' 2>/dev/null | head -1) || true
        [ -n "$window" ] && break
        sleep 0.01
    done
    if [ -n "${2:-}" ]; then DISPLAY=$started_display xdotool windowsize "$window" ${2/x/ }; fi
    local before after
    before=$(cpu_ns "$frames_xvfb_pid")
    sleep 6
    after=$(cpu_ns "$frames_xvfb_pid")
    local size
    size=$(DISPLAY=$started_display xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    stop
    # The same picture copied by a bare client in the same server, for the
    # machine's floor at this minute (the picture is 4:3 between bars).
    local ww=${size%x*} wh=${size#*x} pw ph floor
    if [ $((ww * 3)) -gt $((wh * 4)) ]; then pw=$(((wh * 4 + 1) / 3)) ph=$wh; else pw=$ww ph=$(((ww * 3 + 2) / 4)); fi
    floor=$(DISPLAY=$started_display "$work/frame_floor" "$pw" "$ph" "$frames_xvfb_pid" 300 14)
    kill "$frames_xvfb_pid"
    wait "$frames_xvfb_pid" 2>/dev/null || true
    frames_xvfb_pid=
    local whole partial
    whole=$(sed -n 's/.*: \([0-9]*\) whole presents.*/\1/p' "$work/frames/stderr.txt")
    partial=$(sed -n 's/.*: \([0-9]*\) partial presents.*/\1/p' "$work/frames/stderr.txt")
    echo "== frames in a $size window"
    grep -E "presents|present [0-9]|longest" "$work/frames/stderr.txt" | sed 's/^pelmorix: /  /'
    echo "  the X server: $(((after - before) / 1000 / (whole + partial))) us of CPU a present"
    echo "  a bare client's copy of $floor"
}
cc -O2 -o "$work/frame_floor" "$root/bench/desktop/frame_floor.c" -lX11 -lXext
frames 1280x1024             # the first window: 960 x 720
frames 1600x1200             # the first window: 1280 x 960
frames 3840x2160 3840x2160   # 2880 x 2160 of picture between bars

if [ "${MEASURE:-all}" = all ]; then
echo "== speaker effects, captured with SDL's disk audio driver"
fresh sound
# The device is closed in every silence of a second and opened again by the
# next tone, and the disk driver starts its file afresh each time: it writes
# into a pipe, and every opening is added to the capture.
mkfifo "$work/sound.fifo"
(while cat "$work/sound.fifo"; do :; done >"$work/sound.raw") &
reader_pid=$!
start sound SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.fifo"
sleep 15
window=$(xdotool search --all --pid "$game_pid" --name '^Pelmorix$' | head -1)
read -r ww wh < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
click() {  # a picture pixel (x, y); the window is 4:3, so no bars
    xdotool mousemove --window "$window" $(((2 * $1 + 1) * ww / 640)) $(((2 * $2 + 1) * wh / 400)) click 1
    sleep "${3:-1.5}"
}
click 25 193    # options
click 100 58    # sounds on: a beep
click 100 188   # done: a beep
click 67 47     # the pattern family
click 72 34     # its first kind: the score table
click 160 100 3 # past the table: the board
click 160 100   # a press: the sweep
# The board's 60 seconds run out: the falling tones. Should the press have
# lit the board, the next one's time runs out within the same wait.
sleep 70
click 160 100
click 160 100
click 296 193   # quit; a series that reached the score table waits for a name
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
stop
reader_cat=$(pgrep -P "$reader_pid" || true)
kill "$reader_pid" $reader_cat 2>/dev/null || true
wait "$reader_pid" 2>/dev/null || true
python3 "$root/bench/desktop/analyse_speaker.py" "$work/sound.raw"
fi
rm -rf "$work"
