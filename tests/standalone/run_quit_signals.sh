#!/usr/bin/env bash
# The standalone program stopped by each signal that a terminal (Ctrl+C: INT) or a desktop
# session at logout (TERM, HUP) sends: a knob turned in the window must be in the effect state
# that the settings keep for the next start, the audio settings must be kept, and the program
# must exit with status 0. Each round starts the program on the settings that the round before
# left.
#
# usage: run_quit_signals.sh PROGRAM PROBE STATE_XML

program="$1"
probe="$2"
state="$3"
source "$(dirname "$0")/session.sh"
require xdotool

# The threshold knob's value box on the design canvas: the knob's rectangle is at 240, 156,
# 92 x 112 and the box spans its width below the arc.
box_x=286
box_y=240

# signal, then the threshold typed before it (STATE_XML holds -30 dB; each differs from the one
# before, so every round must store its own).
rounds=(
    "INT  -21.5"
    "TERM -42"
    "HUP  -7.5"
)

# No JACK server: the settings choose JACK, which the program must keep.
export JACK_DEFAULT_SERVER="quenlow-absent-$$"
export JACK_NO_START_SERVER=1

start_display
prepare_program_environment
"$probe" settings --home="$HOME" --state="$state" >"$work/settings.log" 2>&1 || fail "cannot write the program's settings"

# type_threshold VALUE: types VALUE into the threshold's value box in the program's window.
# The panel fills the window below its title bar, flush with the window's side and bottom
# borders. A click opens the box for typing; the program takes the keys after the click, as
# they reach it in order over its X connection.
type_threshold() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(window_id Quenlow)")"
    local border=$(((WIDTH - 1112) / 2))
    local left=$((X + border)) top=$((Y + HEIGHT - border - 424))
    xdotool mousemove $((left + box_x)) $((top + box_y)) click 1
    xdotool type --delay 20 -- "$1"
    xdotool key Return
}

threshold_before="-30"
for round in "${rounds[@]}"; do
    read -r signal threshold <<<"$round"

    start program "$signal" "$program"
    program_pid=$last_pid
    wait_for 30 "the program's window" window_shown Quenlow
    type_threshold "$threshold"
    # The signal takes another way in than the keys: it comes a moment later, as from a user.
    sleep 1
    quit_program "$program_pid" 20 "$signal"

    saved="$("$probe" parameter --home="$HOME" --id=threshold)" || fail "no effect state in the settings after SIG$signal"
    awk -v saved="$saved" -v typed="$threshold" 'BEGIN { exit ! (saved == typed) }' \
        || fail "after SIG$signal the settings hold the threshold $saved dB, not the $threshold dB typed ($threshold_before dB at the start)"
    device="$("$probe" device-type --home="$HOME")" || fail "no settings after SIG$signal"
    [ "$device" = "JACK" ] || fail "after SIG$signal the settings name the device type \"$device\" instead of JACK"
    echo "SIG$signal: exit status 0; the settings keep the threshold typed ($saved dB) and JACK."
    threshold_before="$threshold"
done
