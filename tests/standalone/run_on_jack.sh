#!/usr/bin/env bash
# The standalone program on a real JACK server: a server of the test's own with the dummy
# driver, the program under a private X server with settings that choose JACK and unmute the
# input, and the probe's two clients around it, playing the test signal in and recording the
# program's output. The recording must be the effect's output for the signal; then the
# program must quit cleanly and keep the JACK choice.
#
# usage: run_on_jack.sh PROGRAM PROBE STATE_XML

program="$1"
probe="$2"
state="$3"
source "$(dirname "$0")/session.sh"
require jackd jack_lsp

# The server's name is this test's own, so no client here ever meets a user's server, and no
# client may start a server by itself. JACK keeps a few server slots in shared memory and frees a dead server's slot only when a
# server of the same name starts, so the name is fixed: a run that was killed leaves no slot
# behind for good (one name per process would fill the slots after a few killed runs).
export JACK_DEFAULT_SERVER="quenlow-test"
export JACK_NO_START_SERVER=1
# Test runs beside this one on the same machine would start a server of the same name: the
# later one waits for the earlier one to finish with it.
exec 8>"${TMPDIR:-/tmp}/quenlow-jack-server.lock"
flock -w 180 8 || fail "another test run kept the JACK test server for 180 s"

# --sync: the server waits for every client in each cycle, so a busy machine delays the cycle
# instead of dropping a client's output from it.
start jackd TERM jackd --no-realtime --sync --timeout 5000 --name "$JACK_DEFAULT_SERVER" \
    -d dummy --rate 48000 --period 512 --capture 2 --playback 2
wait_for 20 "the JACK server" jack_lsp system:playback_1

start_display
prepare_program_environment
"$probe" settings --home="$HOME" --state="$state" >"$work/settings.log" 2>&1 || fail "cannot write the program's settings"

start program INT "$program"
program_pid=$last_pid

"$probe" loopback --state="$state" --program=Quenlow --seconds=2 --timeout=20 || fail "the loopback take failed"

quit_program "$program_pid" 20

saved="$("$probe" device-type --home="$HOME")" || fail "no settings after quitting"
[ "$saved" = "JACK" ] || fail "after quitting, the settings name the device type \"$saved\" instead of JACK"
echo "The program quit cleanly; its settings still choose JACK."
