#!/bin/bash
# The floating windows and the main window under a window manager (openbox),
# in an X server of its own (CTest runs this at 1600 x 1200 and 1024 x 768):
# a fresh start without a window manager gives the places the program puts
# the tool palette "QV", "Tool Options" and the log at; under openbox, in
# another fresh data folder, each window's frame (with the title bar and
# borders the manager puts around it) stands at the same place, the log
# (which keeps clear of the others and of the status bar) moved no further
# than the frames around it and the main window need, and the main window
# with its frame fills the work area, and a click on
# the main window leaves them above it; after positions
# saved in the layout file, the palette and "Tool Options" start there.
# Screenshots in OUT.
#
# usage: wm_windows_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init openbox xwininfo
read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
tag=${screen_w}x$screen_h

window_named() {
  xdotool search --all --onlyvisible --pid "$QV_PID" --name "^$1\$" 2>/dev/null | head -n 1
}

# RECTS[name] after a start: the outer rectangle of each floating window.
declare -A RECTS
read_rects() {
  local name id
  for name in QV 'Tool Options' 'Log Window'; do
    id=$(window_named "$name")
    [ -n "$id" ] || return 1
    RECTS[$name]=$(qv_frame_rect "$id") || return 1
  done
}

# A start in a data folder of its own, named after the run.
start_in() {
  export XDG_DATA_HOME="$QV_SCRATCH/data_$1"
  QV_DATA="$XDG_DATA_HOME/qorvane"
  QV_LOG="$QV_DATA/qorvane_log.txt"
  qv_start_program "$program"
  MAIN=$QV_WINDOW
}

# ---- without a window manager: where the program puts them ----
# The floating windows show a moment after the view is painted, and may be
# refitted once: read them when two reads half a second apart agree.
settled_rects() {
  read_rects || return 1
  local first="${RECTS[*]}"
  sleep 0.5
  read_rects && [ "${RECTS[*]}" = "$first" ]
}
start_in bare
qv_until 15 settled_rects || qv_fail "a floating window is missing without a window manager"
declare -A BARE
for name in "${!RECTS[@]}"; do BARE[$name]=${RECTS[$name]}; done
qv_screenshot root "$out/bare_$tag.png" || qv_fail "screenshot failed"
echo "without a window manager: QV ${BARE[QV]} | Tool Options ${BARE[Tool Options]} | log ${BARE[Log Window]}"
qv_stop 60 || qv_fail "the program did not close within 60 s"

# ---- under openbox ----
qv_start_openbox
read -r ax ay aw ah < <(qv_work_area)

# The main window's frame fills the work area; the floating windows stand
# where they stood without the manager; the log, its foot on the status bar
# or beside the skin buttons, sideways by no more than its frame's borders
# (those of the window beside it), up by no more than its title bar and the
# main window's bottom border, and it covers neither of the others. Checked
# until the manager has framed and the program has refitted every window.
main_fills() {
  [ "$(qv_frame_rect "$MAIN")" = "$ax $ay $aw $ah" ]
}
placed_as_bare() {
  read_rects || return 1
  local name x y w h bx by bw bh
  for name in QV 'Tool Options'; do
    read -r x y w h <<<"${RECTS[$name]}"
    read -r bx by bw bh <<<"${BARE[$name]}"
    [ "$x $y" = "$bx $by" ] || return 1
  done
  read -r x y w h <<<"${RECTS[Log Window]}"
  read -r bx by bw bh <<<"${BARE[Log Window]}"
  # The log keeps to the main window's client area, which the manager's
  # left border and title bar move right and down.
  local extents main_left main_top main_bottom
  extents=$(xprop -id "$MAIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  main_left=$(cut -d, -f1 <<<"$extents")
  main_top=$(cut -d, -f3 <<<"$extents")
  main_bottom=$(cut -d, -f4 <<<"$extents")
  ((x >= bx - (w - bw) && x <= bx + (w - bw) + ${main_left:-0})) || return 1
  # It keeps below the windows placed before it, whose frames push it
  # down by their title bars and borders.
  local above=0 ah abh
  for name in QV 'Tool Options'; do
    read -r _ _ _ ah <<<"${RECTS[$name]}"
    read -r _ _ _ abh <<<"${BARE[$name]}"
    ((ah - abh > above)) && above=$((ah - abh))
  done
  local down=$((${main_top:-0} + ${main_left:-0}))
  ((above > down)) && down=$above
  ((y <= by + down && y >= by - (h - bh) - ${main_bottom:-0})) || return 1
  for name in QV 'Tool Options'; do
    read -r bx by bw bh <<<"${RECTS[$name]}"
    ((x + w <= bx || bx + bw <= x || y + h <= by || by + bh <= y)) || return 1
  done
}
check_started() {
  qv_until 10 main_fills ||
    qv_fail "the main window ($(qv_frame_rect "$MAIN")) does not fill the work area ($ax $ay $aw $ah)"
  qv_until 10 "$1" ||
    qv_fail "$2: QV ${RECTS[QV]} | Tool Options ${RECTS[Tool Options]} | log ${RECTS[Log Window]} (without a manager: QV ${BARE[QV]:-} | Tool Options ${BARE[Tool Options]:-} | log ${BARE[Log Window]:-}); the main window's frame $(qv_frame_rect "$MAIN"), its client area $(qv_client_rect "$MAIN")"
}

start_in managed
check_started placed_as_bare "under openbox the floating windows stand elsewhere than without it"
qv_screenshot root "$out/openbox_$tag.png" || qv_fail "screenshot failed"
echo "under openbox: QV ${RECTS[QV]} | Tool Options ${RECTS[Tool Options]} | log ${RECTS[Log Window]} | main $(qv_frame_rect "$MAIN")"
# The status bar's top, as the program holds it (its height follows the
# font): the floating windows the program places keep clear of it.
status_top=$(qv_state | awk -F'\t' '$1 == "status" { print $4; exit }')
[ -n "$status_top" ] || qv_fail "the program reported no status bar"

# The floating windows float on the main window: a click on the main
# window's title bar or in its 3D view (which raise it) leaves each of them,
# and an extension window opened later (Symmetry Options, Alt+Y), above it.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# *//p' | tr -d ','; }
above_main() {
  local order="$(stacking) " name id seen_main=0 w
  for w in $order; do
    (( w == MAIN )) && seen_main=1
    for id in "${FLOATING[@]}"; do (( w == id && !seen_main )) && return 1; done
  done
  ((seen_main))
}
FLOATING=()
for name in QV 'Tool Options' 'Log Window'; do FLOATING+=("$(window_named "$name")"); done
read -r mx my mw mh < <(qv_frame_rect "$MAIN")
sym_open() { [ -n "$(window_named "Symmetry Options")" ]; }
qv_focus_at "$MAIN"
qv_keys alt+y
qv_until 10 sym_open || qv_fail "Alt+Y opened no Symmetry Options"
FLOATING+=("$(window_named "Symmetry Options")")
for point in "$((mx + mw / 2)) $((my + 8))" "$((mx + mw * 3 / 4)) $((my + mh / 2))"; do
  xdotool mousemove $point click 1
  sleep 0.5
  qv_until 5 above_main ||
    qv_fail "after a click on the main window at ($point) a floating window went behind it (stacking, bottom first: $(stacking); main $MAIN; floating ${FLOATING[*]})"
done
qv_screenshot root "$out/openbox_clicked_$tag.png" || qv_fail "screenshot failed"
qv_stop 60 || qv_fail "the program did not close within 60 s"

# ---- positions saved in the layout, under openbox ----
# Places where each frame stands whole within the work area and above the
# status bar: the windows' heights and the status bar's follow the desktop's
# font (a panel of Noto Sans labels is taller than one of DejaVu Sans), and a
# place that would take a frame over the status bar or past the work area's
# foot is rightly moved up. Each window's height is the one it had under
# openbox just now.
foot=$((ay + ah < status_top ? ay + ah : status_top))
fitting_y() {
  local want=$1 height=$2
  ((want + height <= foot)) && echo "$want" || echo $((foot - height))
}
read -r _ _ _ tools_h <<<"${RECTS[QV]}"
read -r _ _ _ options_h <<<"${RECTS[Tool Options]}"
tools_at="300 $(fitting_y 240 "$tools_h")"
options_at="360 $(fitting_y 260 "$options_h")"
layout="$QV_DATA/Data/Skins/default/layout.cfg"
qv_require_file "$layout" "layout file"
sed -i -e "s/^TOOLS .*/TOOLS $tools_at/" -e "s/^TOOLOPTIONS .*/TOOLOPTIONS $options_at/" "$layout"
# Before the map openbox announces a frame up to 4 px taller than the one
# it then gives a tool window: a place whose frame comes within that of the
# foot may be raised by as much, once, before the window is mapped.
near_saved() {
  local rect=$1 want=$2 height=$3 x y wx wy
  read -r x y _ <<<"$rect"
  read -r wx wy <<<"$want"
  ((x == wx)) || return 1
  ((y == wy)) && return 0
  ((wy + height + 4 > foot && y < wy && y >= wy - 4))
}
at_saved() {
  read_rects || return 1
  near_saved "${RECTS[QV]}" "$tools_at" "$tools_h" &&
    near_saved "${RECTS[Tool Options]}" "$options_at" "$options_h"
}
start_in managed
check_started at_saved "the palette and Tool Options are not at their saved places ($tools_at, $options_at)"
qv_screenshot root "$out/openbox_saved_$tag.png" || qv_fail "screenshot failed"
echo "saved positions: QV ${RECTS[QV]} | Tool Options ${RECTS[Tool Options]}"
qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"
