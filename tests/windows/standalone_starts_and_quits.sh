#!/usr/bin/env bash
# Starts the Windows standalone program under Wine (on the X display the checks run with) and
# asks it to close the way Windows does when its window is closed: taskkill without /F posts
# WM_CLOSE to the program's windows. The program must quit by itself with status 0 and, on its
# way out, store the effect's state in its settings file in the application-data folder.
# Usage: standalone_starts_and_quits.sh PROGRAM.exe   (WINEPREFIX names the test prefix)
set -u

program="$1"
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")"
[ -f "$appdata/quenlow-test-appdata" ] || { echo "Refusing to run outside the test prefix ($appdata)"; exit 2; }

settings="$appdata/Quenlow/Quenlow.settings"
rm -rf "$appdata/Quenlow"

wine "$program" &
pid=$!

# Ask every few seconds (a request can arrive before the main window exists) until it quits.
closed=no
for second in $(seq 1 120); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || break
    if [ $((second % 5)) -eq 0 ] && wine taskkill /IM "$(basename "$program")" >/dev/null 2>&1; then
        [ "$closed" = yes ] || echo "Asked the program to close after $second s"
        closed=yes
    fi
done

if kill -0 "$pid" 2>/dev/null; then
    echo "The program did not quit when asked to close"
    wine taskkill /F /IM "$(basename "$program")" >/dev/null 2>&1
    wait "$pid"
    exit 1
fi

wait "$pid"
status=$?
echo "Exit status: $status"
[ "$closed" = yes ] || { echo "The program ended before it was asked to close"; exit 1; }
[ "$status" -eq 0 ] || exit 1

if ! grep -q 'name="filterState"' "$settings" 2>/dev/null; then
    echo "No effect state in $settings"
    exit 1
fi
echo "Settings file written at exit: $settings"
