#!/bin/bash
# The start-up as a user sees it, under the window manager QV_WM (CTest runs
# it under each of the matrix, and none, in an X server of its own at a
# laptop size):
# - from the program's start, the main window ("Qorvane ... - untitled") and the
#   floating windows shown at start (the palette "QV", "Tool Options", the
#   log) are read every 0.2 s: map state and frame (the client area with
#   the frame the manager reports, qv_frame_rect), until the start-up is done
#   and all of them have stood still for 3 s. Each must be mapped once
#   (never unmapped again), and from its first map stand at one place and
#   size: no pixel of tolerance, since a manager frames and places a window
#   before it maps it, so a window mapped where it stays reads the same from
#   its first map on, and any later move or resize is a jump the user sees
#   (and a click in it may land elsewhere). Under a manager a reading
#   without the frame (qv_frame_extents: the extents it reports, or the
#   window it put the client into where it reports none) is of a window not
#   framed yet and is left out. The main window's client area lies within the screen from its
#   first map, and so does its frame unless the manager maximised it (a
#   maximised window's borders are where the manager puts them);
# - a click in an empty part of the 3D view: the active window
#   (_NET_ACTIVE_WINDOW; without a manager the X input focus), read every
#   0.1 s for 3 s, stays the main window, and Alt+V still opens the View
#   menu.
# The readings go to OUT/startup_<manager>.txt, screenshots to OUT.
#
# usage: wm_startup_test.sh PROGRAM OUT
set -u
. "$(dirname "$0")/qv_display_lib.sh"

program=$1 out=$2
mkdir -p "$out"
qv_init xwininfo $(qv_wm_tools)
read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
tag=${QV_WM}_${screen_w}x$screen_h
qv_start_wm
# QV_BUSY_WM=SECONDS: the manager is held still from just before the
# program starts for that long, as a loaded desktop's manager answers late:
# the program's question for the main window's frame goes unanswered, and
# the windows it shows later must still be mapped where they stay.
if [ -n "${QV_BUSY_WM:-}" ] && [ "$QV_WM" != none ]; then
  kill -STOP "$QV_WM_PID"
  qv_at_exit kill -CONT "$QV_WM_PID"
  (
    command sleep "$QV_BUSY_WM"
    kill -CONT "$QV_WM_PID"
  ) &
fi
qv_start "$program"

# ---- the windows from the start on ----
# The windows watched, by exact name but the main window's (its title names
# the scene); the splash is also "Qorvane".
NAMES=(main palette tool_options log)
PATTERNS=('^Qorvane.* - ' '^QV$' '^Tool Options$' '^Log Window$')
declare -A ID=()
# One reading of a window: "state x y w h" of its frame; the state is
# "unframed" for a window a manager maps before it has told its frame.
read_window() {
  local x y w h left right top bottom framed state ext=none
  read -r x y w h left right top bottom framed state < <(qv_x11_rect "$1")
  [ -n "${state:-}" ] || return 1
  if [ "$framed" = 1 ]; then
    ext="$left $right $top $bottom"
  elif [ "$state" = IsViewable ]; then
    state=unframed
  fi
  echo "$state $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) client $x $y $w $h extents $ext"
}
readings="$out/startup_$tag.txt"
: >"$readings"
start_ms=${EPOCHREALTIME//[!0-9]/}
still_since=""
last=""
for ((tick = 0; tick < 400; ++tick)); do
  qv_running || qv_fail "the program ended during start-up"
  now_ms=$(((${EPOCHREALTIME//[!0-9]/} - start_ms) / 1000))
  line=""
  for ((i = 0; i < ${#NAMES[@]}; ++i)); do
    name=${NAMES[i]}
    if [ -z "${ID[$name]:-}" ]; then
      read -r "ID[$name]" < <("$QV_X11_WINDOWS" --find "$QV_PID" "${PATTERNS[i]}" -1 2>/dev/null)
    fi
    reading=absent
    [ -n "${ID[$name]}" ] && reading=$(read_window "${ID[$name]}")
    echo "$now_ms $name $reading" >>"$readings"
    line+="$reading|"
  done
  # Done once start-up has ended, every window is mapped and nothing has
  # changed for 3 s.
  if grep -q '^Checking for updates' "$QV_LOG" 2>/dev/null &&
    ! grep -q -e absent -e IsUnMapped -e IsUnviewable -e unframed <<<"$line"; then
    if [ "$line" = "$last" ]; then
      [ -n "$still_since" ] && ((now_ms - still_since >= 3000)) && break
    else
      still_since=$now_ms
    fi
  else
    still_since=""
  fi
  last=$line
  sleep 0.2
done
qv_screenshot root "$out/start_$tag.png" || qv_fail "screenshot failed"
((tick < 400)) || qv_fail "the windows did not come up and stand still within 80 s: $(tail -n 4 "$readings")"

# Each window mapped once, standing still from its first map (readings of a
# window not framed yet aside); prints its first mapped frame.
check_window() {
  local name=$1
  awk -v name="$name" '
    $2 != name || $3 == "unframed" {next}
    {mapped = ($3 == "IsViewable")}
    mapped && !seen {seen = 1; first = $4 " " $5 " " $6 " " $7; at = $1}
    failed {next}
    seen && !mapped {failed = 1; print "FAIL " name " was unmapped again at " $1 " ms (mapped at " at " ms)"}
    seen && mapped && ($4 " " $5 " " $6 " " $7) != first {
      failed = 1
      print "FAIL " name " moved after its first map: " first " at " at " ms, " $4 " " $5 " " $6 " " $7 " at " $1 " ms"}
    END {if (!seen) print "FAIL " name " never mapped"; else if (!failed) print "OK " first}' "$readings"
}
for name in "${NAMES[@]}"; do
  result=$(check_window "$name")
  echo "$name: $result"
  [[ $result == OK* ]] || {
    echo "---- readings ----"
    awk -v name="$name" '$2 == name' "$readings" | uniq -f 2 -c
    qv_fail "${result#FAIL }"
  }
done
MAIN=${ID[main]}
read -r mx my mw mh < <(check_window main | cut -d' ' -f2-)
read -r cx cy cw ch < <(qv_client_rect "$MAIN")
state=$(xprop -id "$MAIN" _NET_WM_STATE 2>/dev/null)
echo "main window: frame $mx,$my ${mw}x$mh, client area $cx,$cy ${cw}x$ch; $state"
((cx >= 0 && cy >= 0 && cx + cw <= screen_w && cy + ch <= screen_h)) ||
  qv_fail "the main window's client area ($cx,$cy ${cw}x$ch) is not within the screen"
if ! grep -q _NET_WM_STATE_MAXIMIZED <<<"$state"; then
  ((mx >= 0 && my >= 0 && mx + mw <= screen_w && my + mh <= screen_h)) ||
    qv_fail "the main window's frame ($mx,$my ${mw}x$mh) is not within the screen"
fi

# ---- a click in the view ----
# The window that has the keyboard: the active window, or without a manager
# the top-level window holding the X input focus.
active_window() { qv_active_window; }
# A point of the view that no floating window covers, "x y" on the screen.
free_view_point() {
  local vx vy vw vh px py name id x y w h covered
  read -r vx vy vw vh < <(qv_view_rect "$MAIN")
  for ((py = vy + vh / 2; py > vy + 20; py -= 37)); do
    for ((px = vx + vw / 2; px < vx + vw - 20; px += 41)); do
      covered=0
      for name in "${NAMES[@]:1}"; do
        read -r x y w h < <(qv_frame_rect "${ID[$name]}")
        ((px >= x - 5 && px < x + w + 5 && py >= y - 5 && py < y + h + 5)) && covered=1
      done
      ((covered)) || { echo "$px $py"; return 0; }
    done
  done
  return 1
}
read -r px py < <(free_view_point) || qv_fail "no part of the view is free of floating windows"
qv_view_origin "$MAIN"
QV_VIEW_X=0 QV_VIEW_Y=0 qv_view_first_click "$px" "$py"
changes=0
previous=""
bad=""
for ((tick = 0; tick < 30; ++tick)); do
  active=$(active_window)
  [ "$active" != "$previous" ] && changes=$((changes + 1))
  previous=$active
  [ "$active" = "$MAIN" ] ||
    bad+=" \"$(xdotool getwindowname "${active:-0}" 2>/dev/null)\"@$((tick * 100))ms"
  sleep 0.1
done
echo "after a click in the view at $px,$py: the active window changed $changes times"
[ -z "$bad" ] || qv_fail "after a click in the view the main window ($(printf '0x%x' "$MAIN")) did not stay active:$bad"

before=$(qv_visible_windows)
xdotool key alt+v
qv_wait_new_window "$before" 10 || qv_fail "Alt+V opened no View menu after a click in the view"
qv_screenshot root "$out/view_menu_$tag.png"
qv_keys Escape
qv_wait_window_gone "$QV_NEW_WINDOW" 10 || qv_fail "the View menu did not close"
qv_stop 10 || qv_fail "the program did not end on SIGTERM"
echo "PASS: $QV_WM at ${screen_w}x$screen_h"
