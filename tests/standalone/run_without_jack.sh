#!/usr/bin/env bash
# The standalone program with no JACK server: it must start (on ALSA, or with no device at
# all on a machine without a sound card), show its window and quit cleanly.
#
# usage: run_without_jack.sh PROGRAM fresh|jack-chosen [PROBE STATE_XML]
#   fresh        a first start, with no settings file
#   jack-chosen  the settings choose JACK, as after a session with a server that is gone now

program="$1"
case_name="$2"
source "$(dirname "$0")/session.sh"

# A server name that no server has: the program must not find (or start) one.
export JACK_DEFAULT_SERVER="quenlow-absent-$$"
export JACK_NO_START_SERVER=1

start_display
prepare_program_environment

case "$case_name" in
    fresh) ;;
    jack-chosen) "$3" settings --home="$HOME" --state="$4" >"$work/settings.log" 2>&1 || fail "cannot write the program's settings" ;;
    *) fail "unknown case $case_name" ;;
esac

start program INT "$program"
program_pid=$last_pid

wait_for 30 "the program's window" window_shown Quenlow
quit_program "$program_pid" 20

# A choice of JACK outlives a session without the server: the next start with the server
# running is on JACK again.
if [ "$case_name" = jack-chosen ]; then
    saved="$("$3" device-type --home="$HOME")" || fail "no settings after quitting"
    [ "$saved" = "JACK" ] || fail "after quitting, the settings name the device type \"$saved\" instead of JACK"
fi
echo "The program started without a JACK server and quit cleanly."
