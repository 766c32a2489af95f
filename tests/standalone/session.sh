# Shared by the standalone program's tests (sourced): a work folder that serves as the
# program's HOME, a private X server, processes started with a hard lifetime, and a clean-up
# that stops every one of them whatever way the test ends. Nothing here reaches the user's
# display, settings or audio server.

set -euo pipefail

# Every process a test starts dies on its own after this many seconds, even if the test
# itself is killed before its clean-up can run.
lifetime=120

work="$(mktemp -d "${TMPDIR:-/tmp}/quenlow-standalone-XXXXXX")"
started_pids=()
declare -A stop_signal=()

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; } >&2
    done
    exit 1
}

# Newest first and one at a time, each with the signal it was started with: the program quits
# as it does on Ctrl+C and leaves the audio server before the server stops, and both leave
# the X server before it stops.
stop_started() {
    local pid
    for pid in "${started_pids[@]}"; do
        kill -"${stop_signal[$pid]}" "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    started_pids=()
    rm -rf "$work"
}
trap stop_started EXIT
trap 'exit 130' INT TERM HUP

# start NAME SIGNAL COMMAND...: runs COMMAND in the background, output in $work/NAME.log; its
# process id is left in $last_pid. SIGNAL stops it, at the end of the test or after $lifetime
# seconds at the latest, and SIGKILL 60 s after that. timeout also starts that count when it
# passes on a signal sent to it, such as quit_program's: it must outlast the time a program is
# given to quit.
start() {
    local name="$1" signal="$2"
    shift 2
    # The machine-wide locks below stay with this script, not with what it starts.
    timeout -s "$signal" -k 60 "$lifetime" "$@" >"$work/$name.log" 2>&1 7>&- 8>&- &
    last_pid=$!
    started_pids=("$last_pid" "${started_pids[@]}")
    stop_signal[$last_pid]="$signal"
}

# forget PID: a process that has ended and been waited for is no longer stopped at the end.
forget() {
    local kept=() pid
    for pid in "${started_pids[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    started_pids=("${kept[@]}")
}

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.1 s until it succeeds.
wait_for() {
    local seconds="$1" what="$2"
    shift 2
    local tries=$((seconds * 10))
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$what: not within $seconds s"
        sleep 0.1
    done
}

require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
    done
}

# A private X server on the first free display; sets DISPLAY.
start_display() {
    require Xvfb xwininfo
    # X servers that test runs beside this one (another checkout's, say) start at the same
    # moment can reach for the same display: one start at a time on the machine.
    exec 7>"${TMPDIR:-/tmp}/quenlow-display-start.lock"
    flock -w 60 7 || fail "another test run held the X server start for 60 s"
    : >"$work/display"
    start xvfb TERM Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display"
    wait_for 20 "the X server" grep -q '[0-9]' "$work/display"
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    # On a loaded machine a program started at once has been seen not to get through.
    wait_for 20 "the X server's first client" xwininfo -root
    exec 7>&-
}

# window_id TITLE: the first top-level window with this title on the private display.
# (xwininfo's -name looks at WM_NAME only; the framework names its windows through
# _NET_WM_NAME.)
window_id() {
    xwininfo -root -tree | awk -v title="\"$1\":" '$2 == title { print $1; exit }'
}

# window_shown TITLE: a window with this title is mapped on the private display.
window_shown() {
    local id
    id="$(window_id "$1")"
    [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsViewable"
}

# The program's environment: the work folder as HOME; the panel's update check goes to a
# closed local port instead of the maker's server.
prepare_program_environment() {
    export HOME="$work/home"
    mkdir -p "$HOME"
    unset XDG_CONFIG_HOME
    export https_proxy="http://127.0.0.1:9" HTTPS_PROXY="http://127.0.0.1:9" no_proxy="" NO_PROXY=""
}

# quit_program PID SECONDS [SIGNAL]: asks the program to quit with SIGNAL, by default INT as a
# terminal's Ctrl+C does, and requires a normal exit with status 0 within SECONDS.
quit_program() {
    local pid="$1" seconds="$2" signal="${3:-INT}" status=0
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || status=$?; forget "$pid"; fail "the program ended before it was asked to quit (status $status)"; }
    kill -"$signal" "$pid"
    local tries=$((seconds * 10))
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the program did not quit within $seconds s"
        sleep 0.1
    done
    wait "$pid" || status=$?
    forget "$pid"
    [ "$status" -eq 0 ] || fail "the program quit with status $status"
}
