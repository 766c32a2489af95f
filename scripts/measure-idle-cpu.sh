#!/usr/bin/env bash
# How much of one core the standalone program takes while its panel sits idle (no audio
# device, nothing changing), on a virtual X server, with the panel at its design size (1x)
# and at twice that size (2x: the window is resized, as a user would drag its corner).
#
# The figure is the program's own CPU time (user + system, read from /proc) over the
# measuring window, as a share of one core: other work on the machine makes the run slower
# but is not counted in it. Each run uses a fresh temporary HOME (empty presets folder, no
# settings file).
#
#   scripts/measure-idle-cpu.sh [seconds per scale, default 20]
#
# Then the same for a bare framework window of the same sizes (bench/bare_window: the
# framework's window, title bar and message loop around a plain content area, nothing
# moving): the framework's own floor on this display, which the standalone pays as well.
# The difference between the two lines of a scale is what the program and its panel add.
#
# Needs a Release build (scripts/setup.sh test or run), Xvfb and xdotool (both installed by
# scripts/setup.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUENLOW_BUILD_DIR:-$root/build}"
program="$build/Quenlow_artefacts/Release/Standalone/Quenlow"
bare="$build/bench/quenlow_bare_window_artefacts/Release/QuenlowBareWindow"
seconds="${1:-20}"
warmup=5

if [ ! -x "$program" ]; then
    echo "No standalone program at $program; build first (scripts/setup.sh test)." >&2
    exit 1
fi

ticks_per_second="$(getconf CLK_TCK)"

# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat; the
# program's name in field 2 may hold spaces, so the fields are counted after its ")").
cpu_ticks() {
    local stat
    stat="$(cat "/proc/$1/stat")"
    stat="${stat##*) }"
    set -- $stat
    echo $(( ${12} + ${13} ))
}

free_display() {
    local n
    for n in $(seq 91 199); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            echo "$n"
            return
        fi
    done
    echo "No free X display number" >&2
    exit 1
}

xvfb_pid=""
program_pid=""
home=""

stop_all() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    [ -n "$home" ] && rm -rf "$home"
    program_pid=""
    xvfb_pid=""
    home=""
}
trap stop_all EXIT

start_display() {
    display="$(free_display)"
    Xvfb ":$display" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!

    for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
}

# Measures the running process for $seconds and prints one line labelled $1.
measure() {
    local label="$1" window_id="$2" start end share window
    window="$(DISPLAY=":$display" xdotool getwindowgeometry --shell "$window_id" \
              | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w "x" h }')"

    start="$(cpu_ticks "$program_pid")"
    sleep "$seconds"
    end="$(cpu_ticks "$program_pid")"

    share="$(awk -v t="$((end - start))" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')"
    echo "${label}: ${share} % of one core over ${seconds} s (process CPU time)${window:+, window $window px}"
}

for scale in 1 2; do
    start_display

    home="$(mktemp -d /tmp/quenlow-idle-home.XXXXXX)"
    HOME="$home" DISPLAY=":$display" "$program" >/dev/null 2>&1 &
    program_pid=$!

    sleep "$warmup"

    if ! kill -0 "$program_pid" 2>/dev/null; then
        echo "The standalone program exited during warm-up." >&2
        exit 1
    fi

    # The window is the panel plus the framework's frame, title bar and notice bar, which
    # keep their size: growing it by the panel's design size (1112 x 424) doubles the panel.
    window_id="$(DISPLAY=":$display" xdotool search --name '^Quenlow$' | head -n 1)"
    if [ -z "$window_id" ]; then
        echo "No Quenlow window found." >&2
        exit 1
    fi

    if [ "$scale" = 2 ]; then
        read -r width height < <(DISPLAY=":$display" xdotool getwindowgeometry --shell "$window_id" \
                                 | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w, h }')
        DISPLAY=":$display" xdotool windowsize "$window_id" $((width + 1112)) $((height + 424))
        sleep 2
    fi

    measure "scale ${scale}x" "$window_id"
    stop_all
done

if [ ! -x "$bare" ]; then
    echo "No bare window at $bare; the framework's floor is not measured (build with QUENLOW_BUILD_BENCHMARKS=ON)." >&2
    exit 0
fi

for scale in 1 2; do
    start_display

    home="$(mktemp -d /tmp/quenlow-idle-home.XXXXXX)"
    HOME="$home" DISPLAY=":$display" "$bare" $((1112 * scale)) $((424 * scale)) >/dev/null 2>&1 &
    program_pid=$!

    sleep "$warmup"

    window_id="$(DISPLAY=":$display" xdotool search --name '^Quenlow bare window$' | head -n 1)"
    if ! kill -0 "$program_pid" 2>/dev/null || [ -z "$window_id" ]; then
        echo "The bare window did not come up." >&2
        exit 1
    fi

    measure "framework floor, bare window ${scale}x" "$window_id"
    stop_all
done
