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
require xdotool xwd

# Value boxes below two knobs on the design canvas (left, top, width, height): the threshold's,
# typed into, and the ratio's, which opens for typing when clicked; the ratio stays as it is.
threshold_box=(240 230 92 19)
ratio_box=(336 230 92 19)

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

# window_image FILE: the program's window as an XWD image (32 bits a pixel).
window_image() {
    xwd -silent -id "$window" >"$1"
}

# area_differs BEFORE AFTER LEFT TOP WIDTH HEIGHT: two window images differ inside the area of
# the design canvas.
area_differs() {
    local header=() offset
    read -r -a header < <(od -An -tu4 --endian=big -N100 -w100 "$1")
    offset=$((header[0] + 12 * header[19]))
    # cmp ends with status 1 on a difference, or on SIGPIPE once awk has seen enough.
    { cmp -l "$1" "$2" 2>/dev/null || true; } | awk -v offset="$offset" -v line="${header[12]}" \
        -v left="$((panel_left + $3))" -v top="$((panel_top + $4))" -v width="$5" -v height="$6" '
        { byte = $1 - 1 - offset; y = int(byte / line); x = int((byte % line) / 4)
          if (byte >= 0 && x >= left && x < left + width && y >= top && y < top + height) { found = 1; exit } }
        END { exit ! found }'
}

# painted_at FILE LEFT TOP: the window image has a painted (not black) pixel at that point of
# the design canvas; a window that has not been painted yet is black.
painted_at() {
    local header=() offset
    read -r -a header < <(od -An -tu4 --endian=big -N100 -w100 "$1")
    offset=$((header[0] + 12 * header[19] + (panel_top + $3) * header[12] + 4 * (panel_left + $2)))
    [ "$(od -An -tu4 -j "$offset" -N4 "$1" | tr -d ' ')" != 0 ]
}

# panel_settled: the panel has been painted and has not changed for a second, so its first
# ticks are over (a click that comes earlier has been seen to go unnoticed in slow builds); the
# image is kept as the one to compare with.
panel_settled() {
    window_image "$work/settled.xwd" && painted_at "$work/settled.xwd" "${ratio_box[@]:0:2}" || return 1
    sleep 1
    window_image "$work/now.xwd" && cmp -s "$work/settled.xwd" "$work/now.xwd"
}

# ratio_box_opened: the ratio's value box has changed since the panel settled.
ratio_box_opened() {
    window_image "$work/now.xwd" && area_differs "$work/settled.xwd" "$work/now.xwd" "${ratio_box[@]}"
}

# click_box AREA: clicks the middle of a value box, which opens it for typing.
click_box() {
    xdotool mousemove $((window_x + panel_left + $1 + $3 / 2)) $((window_y + panel_top + $2 + $4 / 2)) click 1
}

# type_threshold VALUE: types VALUE into the threshold's value box and returns once the program
# has taken it, which a slow build (ThreadSanitizer's) can take many seconds for. The program
# handles the clicks and keys in the order they come, so when the ratio's box, clicked last,
# shows that it has opened, the threshold typed before it has been taken.
type_threshold() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    window="$(window_id Quenlow)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    window_x=$X
    window_y=$Y
    # The panel fills the window below its title bar, flush with its side and bottom borders.
    local border=$(((WIDTH - 1112) / 2))
    panel_left=$border
    panel_top=$((HEIGHT - border - 424))

    wait_for 30 "the program's panel at rest" panel_settled
    # Slow builds have been seen to miss clicks for a few seconds after the panel shows; the
    # same typing again changes nothing once it has been taken.
    local attempt deadline
    for attempt in 1 2 3; do
        click_box "${threshold_box[@]}"
        xdotool type --delay 20 -- "$1"
        xdotool key Return
        click_box "${ratio_box[@]}"
        deadline=$((SECONDS + 20 * attempt))
        while [ "$SECONDS" -lt "$deadline" ]; do
            ratio_box_opened && return 0
            sleep 0.1
        done
    done
    fail "the ratio's value box did not open after the threshold was typed"
}

threshold_before="-30"
for round in "${rounds[@]}"; do
    read -r signal threshold <<<"$round"

    start program "$signal" "$program"
    program_pid=$last_pid
    wait_for 30 "the program's window" window_shown Quenlow
    type_threshold "$threshold"
    quit_program "$program_pid" 20 "$signal"

    saved="$("$probe" parameter --home="$HOME" --id=threshold)" || fail "no effect state in the settings after SIG$signal"
    awk -v saved="$saved" -v typed="$threshold" 'BEGIN { exit ! (saved == typed) }' \
        || fail "after SIG$signal the settings hold the threshold $saved dB, not the $threshold dB typed ($threshold_before dB at the start)"
    device="$("$probe" device-type --home="$HOME")" || fail "no settings after SIG$signal"
    [ "$device" = "JACK" ] || fail "after SIG$signal the settings name the device type \"$device\" instead of JACK"
    echo "SIG$signal: exit status 0; the settings keep the threshold typed ($saved dB) and JACK."
    threshold_before="$threshold"
done
