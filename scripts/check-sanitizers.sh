#!/usr/bin/env bash
# The test suite in two more configurations, each in a build folder of its own beside the
# Release one (build/ -> build-debug-asan/, build-tsan/):
#
#   debug-asan  Debug (the framework's assertions on) with AddressSanitizer and
#               UndefinedBehaviorSanitizer: every CTest case, the host tests on the real bundle
#               included. Fails on a failing test, on any sanitizer report and on any framework
#               assertion, except the few listed in allowed_assertions below. The product's
#               code is optimised lightly (-O1), which keeps the checks and the assertions and
#               makes the suite several times faster; the framework's modules are not (-O0),
#               which compiles them twice as fast.
#   tsan        ThreadSanitizer: the cases whose code runs threads of its own (see tsan_cases
#               below), and only the targets they need. Fails on a failing test and on any
#               report, except those that tests/sanitizers/thread.supp lists for the framework.
#
# usage: scripts/check-sanitizers.sh [debug-asan|tsan|all|none]
# The default is $QUENLOW_CHECKS, or all. scripts/setup.sh test runs it after the Release suite
# (QUENLOW_CHECKS=none skips it there); it expects the packages that setup.sh installs.
# QUENLOW_JOBS sets the parallel jobs of builds and tests (default: all cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_base="${QUENLOW_BUILD_DIR:-$root/build}"
jobs="${QUENLOW_JOBS:-$(nproc)}"

# Framework assertions that no code of this project causes, with the reason.
allowed_assertions=(
    # The test host's side of the framework: a plug-in without an open editor has no host run
    # loop on Linux, so the framework's plug-in wrapper restarts the component (after a latency
    # change) from its own message thread; the host's side says it can cope.
    "juce_VST3PluginFormat.cpp:3635"
)

export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/thread.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
source "$root/scripts/compiler-cache.sh"

# configure_and_build FOLDER BUILD_TYPE SANITIZER_FLAGS [TARGET...]: builds what the tests run
# (the given targets, or all but the benchmarks), with symbols in the plug-in and the program.
configure_and_build() {
    local folder="$1" type="$2" flags="$3"
    shift 3
    local launcher targets=()
    mapfile -t launcher < <(compiler_launcher_arguments)
    [ "$#" -eq 0 ] || targets=(--target "$@")
    cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" \
        -DQUENLOW_BUILD_BENCHMARKS=OFF -DQUENLOW_STRIP_DELIVERABLES=OFF "-DQUENLOW_DEBUG_OPTIONS=$debug_options" "-DQUENLOW_DEBUG_FRAMEWORK_OPTIONS=$debug_framework_options" \
        "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
        "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" "-DCMAKE_MODULE_LINKER_FLAGS=$flags" \
        >/dev/null || return 1
    cmake --build "$folder" --parallel "$jobs" "${targets[@]}" || return 1
}

# run_suite FOLDER [CTEST_ARGS...]: runs CTest verbosely into FOLDER/check.log, then shows each test that failed
# or whose output holds a sanitizer report or a framework assertion not allowed above, with
# the start of its output.
run_suite() {
    local folder="$1" status=0
    shift
    local log="$folder/check.log"
    (cd "$folder" && ctest --parallel "$jobs" --timeout 600 -V "$@") >"$log" 2>&1 || status=$?
    grep -E '^[0-9]+% tests passed|tests failed|^[[:space:]]+[0-9]+ - ' "$log" || true

    local allowed findings
    allowed="$(printf '%s\n' "${allowed_assertions[@]}")"
    # With -V, CTest puts "N: " before each output line of test number N.
    findings="$(awk -v allowed="$allowed" '
        BEGIN { n = split (allowed, list, "\n"); for (i = 1; i <= n; ++i) ok[list[i]] = 1 }
        /^ *Start +[0-9]+: / { id = $0; sub (/^ *Start +/, "", id); split (id, p, ": "); name[p[1]] = p[2]; next }
        /Test +#[0-9]+: / && ! / Passed / { id = $0; sub (/^.*Test +#/, "", id); sub (/:.*$/, "", id); failed[id] = 1; next }
        match ($0, /^[0-9]+: /) {
            id = substr ($0, 1, RLENGTH - 2); text = substr ($0, RLENGTH + 1)
            if (text == previous[id]) { if (! repeats[id]++) output[id] = output[id] " (repeated)" }
            else if (lines[id]++ < 150) { output[id] = output[id] "\n      " text; repeats[id] = 0 }
            previous[id] = text
            if (text ~ /ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer|runtime error:/) {
                what = text; sub (/^.*(ERROR|WARNING): /, "", what); sub (/^.*runtime error:/, "runtime error:", what)
                hit[id] = hit[id] "\n    " what
            }
            rest = text
            while (match (rest, /JUCE Assertion failure in [^ ]+:[0-9]+/)) {
                where = substr (rest, RSTART + 26, RLENGTH - 26); rest = substr (rest, RSTART + RLENGTH)
                if (! (where in ok) && ! seen[id, where]++) hit[id] = hit[id] "\n    assertion in " where
            }
        }
        END {
            for (id in failed) if (! (id in hit)) hit[id] = "\n    failed"
            for (id in hit) print "  " (id in name ? name[id] : "test " id) ":" hit[id] "\n    output:" output[id]
        }' "$log")"

    rm -f "$folder/findings.txt"
    if [ -n "$findings" ]; then
        { echo "Failed tests, reports and assertions (full output in $log):"; echo "$findings"; } | tee "$folder/findings.txt"
        status=1
    fi
    return "$status"
}

# check NAME BUILD_TYPE SANITIZER_FLAGS [CTEST_ARGS...]: builds in the folder build-NAME (the
# targets in $build_targets, or all) and runs the suite there.
check() {
    local name="$1" folder="$build_base-$1" start=$SECONDS status=0
    echo "== $name: build"
    if ! configure_and_build "$folder" "$2" "$3" "${build_targets[@]}"; then
        mkdir -p "$folder" && echo "the build failed (its output is above)" >"$folder/findings.txt"
        return 1
    fi
    shift 3
    local built=$SECONDS
    echo "== $name: tests"
    run_suite "$folder" "$@" || status=1
    echo "== $name: built in $((built - start)) s, tested in $((SECONDS - built)) s"
    return "$status"
}

# The two standalone cases that type and click into the panel stay with the Release suite: this
# build misses input for seconds after the window shows and then handles it slowly (over 100 s
# for the signal quit test). The two cases without JACK quit the program here by SIGINT through
# the same handler, and the unit tests cover the panel's repaints here.
check_debug_asan() {
    local debug_options="-O1;-g1" debug_framework_options="-O0" build_targets=()
    check debug-asan Debug "-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer" \
        -E '^standalone\.(quit_signals|uncovered_panel)$'
}

# ThreadSanitizer looks at code that runs threads of its own: the update check (and every panel,
# which starts one), the processor and bypass cases, the tests that start threads, the host
# tests (the plug-in's message thread beside the host's) and the standalone program. The pixel,
# layout and arithmetic cases run on one thread and are left to the other configurations.
tsan_cases='^(UpdateCheckTest|Processor|Bypass|EditorFixture|PanelRepaint|PresetManagerTest|PresetFolderEntries|AllocationCounter)\.|^(host|standalone)\.'
# Two of those stay with the other checks. The damaged-state corpus restores thousands of states
# one after the other: under ThreadSanitizer it takes longer than all the rest together, and the
# other host tests already restore states there beside the plug-in's message thread. The JACK
# loopback needs the program to keep up with the server in real time, which it cannot at
# ThreadSanitizer's speed (the take comes out misaligned), and the framework's own JACK device
# reports there. AddressSanitizer runs both. The signal quit and uncovered-panel tests type and
# click into the panel, which the program takes 20 s and more to handle under ThreadSanitizer
# (over a minute on a loaded machine); the two cases without JACK quit the program there by
# SIGINT through the same handler.
check_tsan() {
    local debug_options="" debug_framework_options="" build_targets=(quenlow_tests quenlow_testhost Quenlow_Standalone quenlow_jack_probe)
    check tsan Release "-fsanitize=thread -g1" -R "$tsan_cases" \
        -E '^(host\.damaged_states|standalone\.(jack_loopback|quit_signals|uncovered_panel))$'
}

mode="${1:-${QUENLOW_CHECKS:-all}}"
case "$mode" in
    debug-asan) check_debug_asan ;;
    tsan) check_tsan ;;
    all)
        status=0
        check_debug_asan || status=1
        check_tsan || status=1
        # Repeated last, where a log that shows only its end still shows them.
        for name in debug-asan tsan; do
            if [ -s "$build_base-$name/findings.txt" ]; then
                echo "== $name failed"
                head -c 20000 "$build_base-$name/findings.txt"
            fi
        done
        exit "$status"
        ;;
    none) ;;
    *)
        echo "usage: $0 [debug-asan|tsan|all|none]" >&2
        exit 2
        ;;
esac
