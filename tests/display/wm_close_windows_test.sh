#!/bin/bash
# The close box that the window manager (openbox) draws on the program's
# floating windows, and Escape, in an X server of its own (CTest runs this at
# 1024 x 768 and 1366 x 768). Each window, opened from its menu or key, is
# sent the manager's close request (_NET_CLOSE_WINDOW, what a click on the
# box sends) and, opened again, Escape; each time it goes as its own dismiss
# button takes it away (Cancel in Preferences and the shortcut editors, Done
# in Symmetry Options, Close in Generate Maps, Done in the parameter
# windows), the program runs on, and its menu brings it back where it was.
# An extension window is moved first, so that "where it was" is not merely
# where it opens. A screenshot of each window before its close in OUT.
#
# usage: wm_close_windows_test.sh PROGRAM OUT
set -u
. "$(dirname "$0")/qv_display_lib.sh"

program=$1 out=$2
mkdir -p "$out"
qv_init openbox xwininfo wmctrl
qv_start_program_framed "$program"

# The openers, as a user reaches each window from the keyboard.
open_symmetry() { qv_focus_at "$MAIN" && qv_keys alt+y; }
open_preferences() { qv_focus_at "$MAIN" && qv_menu_bar alt+e Up Return; }
open_shortcuts() { qv_focus_at "$MAIN" && qv_keys ctrl+k; }
open_tool_shortcuts() { qv_focus_at "$MAIN" && qv_menu_bar alt+e Down Down Down Down Down Down Down Return; }
open_maps() { qv_bake_menu "$MAIN" Return; }
open_octree() { qv_bake_menu "$MAIN" Down Return; }
open_advanced() { qv_bake_menu "$MAIN" Down Down Return; }
# "Preferences" of the Subdivision menu, left of Bake.
open_subdivision() { qv_focus_at "$MAIN" && qv_menu_bar alt+h Left Left Left Down Down Down Return; }

RECT=""
settled_rect() {
  local now
  now=$(qv_frame_rect "$1") || return 1
  [ "$now" = "$RECT" ] && return 0
  RECT=$now
  return 1
}
# Opens the window with its opener; WINDOW is it, RECT its frame once the
# window manager has framed and the program has placed it.
open_window() {
  local title=$1 opener=$2
  "$opener" || qv_fail "opening \"$title\" failed"
  qv_wait_window "^$title\$" 20 || qv_fail "\"$title\" did not open"
  WINDOW=$QV_WINDOW
  RECT=""
  sleep 0.5
  qv_until 10 settled_rect "$WINDOW" || qv_fail "\"$title\" did not settle ($RECT)"
}
# Moves the window 40 pixels sideways, towards the side with room, and
# waits until it stands there.
move_aside() {
  local x y w h to
  read -r x y w h <<<"$RECT"
  local ax aw
  read -r ax _ aw _ <<<"$QV_AREA"
  if ((x + w + 40 <= ax + aw)); then to=$((x + 40)); else to=$((x - 40)); fi
  timeout 5 wmctrl -i -r "$WINDOW" -e "0,$to,$y,-1,-1" || qv_fail "wmctrl could not move \"$1\""
  moved_to() { [ "$(cut -d' ' -f1-2 <<<"$(qv_frame_rect "$WINDOW")")" = "$to $y" ]; }
  qv_until 10 moved_to || qv_fail "\"$1\" did not move to $to,$y ($(qv_frame_rect "$WINDOW"))"
  RECT=$(qv_frame_rect "$WINDOW")
}
# Ends the window the way given ("box": the manager's close request, "escape":
# the key in the window) and checks that it has gone, logging `logged`
# (when not empty), and that the program runs on.
dismiss() {
  local title=$1 how=$2 logged=$3 mark
  mark=$(qv_log_size)
  case $how in
    box) timeout 5 wmctrl -i -c "$WINDOW" || qv_fail "wmctrl could not send \"$title\" the close request" ;;
    escape)
      qv_activate "$WINDOW" || qv_fail "\"$title\" could not be made the active window"
      qv_keys Escape
      ;;
  esac
  qv_wait_window_gone "$WINDOW" 10 || qv_fail "\"$title\" stayed open after the $how"
  qv_running || qv_fail "the program ended at the $how of \"$title\""
  if [ -n "$logged" ]; then
    qv_wait_new_log "$mark" "^Extension frame interface event: $logged\$" 10 ||
      qv_fail "the $how of \"$title\" did not press \"$logged\": $(qv_log_since "$mark" | head -n 5)"
  fi
  echo "$title: gone at the $how"
}
# Opens the window again and checks that it stands where it was (RECT).
# A shortcut editor is a new window each time, placed afresh before the
# window manager has told its frame: it may stand off by as much as the
# frame is wide, as a new editor does wherever the last one was closed.
reopened_where_it_was() {
  local title=$1 opener=$2 afresh=$3 was=$RECT x y w h px py pw ph left right top bottom
  open_window "$title" "$opener"
  [ "$RECT" = "$was" ] && return 0
  read -r x y w h <<<"$RECT"
  read -r px py pw ph <<<"$was"
  IFS=, read -r left right top bottom < <(xprop -id "$WINDOW" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$afresh" ] && ((w == pw && h == ph && x - px <= left + right &&
    px - x <= left + right && y - py <= top + bottom && py - y <= top + bottom)) && return 0
  qv_fail "\"$title\" came back at $RECT, not where it was ($was)"
}

# title, opener, the button a close presses ("" for the shortcut editors,
# which log nothing of their own), and "afresh" for those, a new window at
# each opening (the others are moved first).
windows=(
  "Preferences|open_preferences|opt_cancel|"
  "Symmetry Options|open_symmetry|done|"
  "Generate Maps|open_maps|close|"
  "Octree Parameters|open_octree|doneoctreeparams|"
  "Advanced Parameters|open_advanced|tsdone|"
  "Subdivision Parameters|open_subdivision|donesubdparams|"
  "Keyboard Shortcuts|open_shortcuts||afresh"
  "Tools Keyboard Shortcuts|open_tool_shortcuts||afresh"
)
for entry in "${windows[@]}"; do
  IFS='|' read -r title opener logged afresh <<<"$entry"
  open_window "$title" "$opener"
  [ -z "$afresh" ] && move_aside "$title"
  echo "$title: frame $RECT"
  qv_screenshot root "$out/$(tr ' ' _ <<<"$title")_$QV_SCREEN.png" || qv_fail "screenshot failed"
  dismiss "$title" box "$logged"
  reopened_where_it_was "$title" "$opener" "$afresh"
  dismiss "$title" escape "$logged"
  reopened_where_it_was "$title" "$opener" "$afresh"
  # Left open: the next window opens over the ones before it.
done

# Escape in the capture box of a shortcut editor is the key to bind, not
# a close. The box stands 294 pixels into the window's client area, below
# the list.
read -r cx cy < <(xwininfo -id "$WINDOW" |
  awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
xdotool mousemove $((cx + 60)) $((cy + 304)) click 1
sleep 0.3
qv_keys Escape
sleep 1
qv_visible_windows | grep -q -x "$WINDOW" || qv_fail "Escape in the capture box closed the shortcut editor"
dismiss "Tools Keyboard Shortcuts" box ""

qv_running || qv_fail "the program ended"
qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"
