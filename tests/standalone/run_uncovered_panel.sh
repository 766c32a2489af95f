#!/usr/bin/env bash
# The panel after a menu and a dialog close over it: open the actions menu ("..."), choose
# "Save As...", and while the name dialog is up, the panel where the menu was must be drawn
# as a full repaint draws it; cancel the dialog, and the same holds where the menu and the
# dialog were. The full repaint is what the program draws when its whole window has been
# covered by another window and uncovered whole.
#
# usage: run_uncovered_panel.sh PROGRAM

program="$1"
source "$(dirname "$0")/session.sh"
require xdotool xwd xev /usr/bin/python3
screen_diff() { /usr/bin/python3 "$(dirname "$0")/screen_diff.py" "$@"; }

export JACK_DEFAULT_SERVER="quenlow-absent-$$"
export JACK_NO_START_SERVER=1

start_display
prepare_program_environment

# top_level_windows: "ID WxH+X+Y" of each window the X server shows on its root, one a line.
top_level_windows() {
    xwininfo -root -children | awk '$1 ~ /^0x/ { for (i = 2; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$/) { print $1, $i; break } }'
}

# new_window BEFORE: the geometry of a window shown now that BEFORE did not list.
new_window() {
    comm -13 <(sort <<<"$1") <(top_level_windows | sort) | awk 'NR == 1 { print $2 }'
}

window_origin() {
    xwininfo -root -tree | awk -v title="\"Quenlow\":" '$2 == title { split ($NF, p, "+"); print p[2], p[3]; exit }'
}

settle() { sleep 1.5; }

# other_window_count BEFORE: how many windows are shown now that BEFORE did not list.
other_window_count() {
    comm -13 <(sort <<<"$1") <(top_level_windows | sort) | grep -c .
}

# other_window_is_new BEFORE GEOMETRY...: true when exactly one window not in BEFORE is shown and
# it is none of GEOMETRY (a window that went away is not taken for the next one).
other_window_is_new() {
    local before="$1" now
    shift
    [ "$(other_window_count "$before")" -eq 1 ] || return 1
    now="$(new_window "$before")"
    for old in "$@"; do [ "$now" != "$old" ] || return 1; done
}

# no_other_window BEFORE: true when every window shown now was listed in BEFORE.
no_other_window() { [ "$(other_window_count "$1")" -eq 0 ]; }

# A point away from the panel, so that nothing on it is shown as under the mouse.
park_mouse() { xdotool mousemove 2 2; }

start program INT "$program"
program_pid=$last_pid
wait_for 30 "the program's window" window_shown Quenlow
park_mouse
settle

read -r wx wy < <(window_origin)
[ -n "$wx" ] || fail "no position for the program's window"
# The "..." button, in the window: the panel lies centred below the title and notice bars.
button_x=$((wx + 787))
button_y=$((wy + 94))

before="$(top_level_windows)"
xdotool mousemove "$button_x" "$button_y" click 1
wait_for 10 "the actions menu" other_window_is_new "$before"
settle
menu="$(new_window "$before")"
[ -n "$menu" ] || fail "the actions menu did not open"
menu_x="${menu#*+}"; menu_x="${menu_x%%+*}"; menu_y="${menu##*+}"

# "Save As..." is the menu's first item.
# The mouse stays where the item was, over the panel, as a user's does.
xdotool mousemove $((menu_x + 40)) $((menu_y + 14)) click 1
wait_for 10 "the name dialog" other_window_is_new "$before" "$menu"
settle
dialog="$(new_window "$before")"
[ -n "$dialog" ] || fail "the name dialog did not open"
[ "$dialog" != "$menu" ] || fail "the menu is still open"
xwd -root -silent -out "$work/dialog_open.xwd"

xdotool key Escape
wait_for 10 "the dialog to close" no_other_window "$before"
settle
[ -z "$(new_window "$before")" ] || fail "the dialog did not close"
xwd -root -silent -out "$work/dialog_closed.xwd"

# A full repaint: a window laid over the whole program window and taken away again, so that
# the X server asks the program to draw all of it.
cover_geometry="$(xwininfo -root -tree | awk -v title="\"Quenlow\":" '$2 == title { print $(NF - 1); exit }')"
start cover INT xev -geometry "$cover_geometry"
cover_pid=$last_pid
wait_for 10 "the covering window" grep -q MapNotify "$work/cover.log"
kill -INT "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
forget "$cover_pid"
settle
xwd -root -silent -out "$work/full_repaint.xwd"
quit_program "$program_pid" 20

# With QUENLOW_RENDER_DIR set, the three screen dumps are kept there for inspection.
[ -n "${QUENLOW_RENDER_DIR:-}" ] && cp "$work"/*.xwd "$QUENLOW_RENDER_DIR"/
echo "Menu at $menu, dialog at $dialog."

while_open="$(screen_diff "$work/dialog_open.xwd" "$work/full_repaint.xwd" --area "$menu" --skip "$dialog")"
after_close="$(screen_diff "$work/dialog_closed.xwd" "$work/full_repaint.xwd" --area "$menu" --area "$dialog")"
echo "Differing pixels: where the menu was while the dialog is open $while_open; where the menu and the dialog were after cancelling $after_close."
[ "$while_open" -eq 0 ] && [ "$after_close" -eq 0 ] || fail "the panel shows what a full repaint does not draw"
echo "The panel is redrawn wherever the menu and the dialog were."
