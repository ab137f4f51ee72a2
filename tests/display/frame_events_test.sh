#!/bin/bash
# The main frame's window events and the keyboard-shortcut editor, driven as
# a user would:
#  1. a Ctrl drag of the view's top-left corner moves it, and "save_layout"
#     writes the new VIEWPORT line;
#  2. Ctrl+right-click on the background after a command, "Button last
#     command", makes its button at the pointer;
#  3. in the shortcut editor (Ctrl+K): a command, Ctrl+Shift+K, Assign, Ok
#     writes its BIND line, and the keys then run the command, also after a
#     restart.
# Screenshots are left in the output folder.
#
# usage: frame_events_test.sh PROGRAM [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/frame_events}
mkdir -p "$out"
qv_init

LAYOUT="$QV_DATA/Data/Skins/default/layout.cfg"
BINDINGS="$QV_DATA/qv_hotkeys.cfg"
BACKGROUND="30 31 35"  # the shipped APPBACKGROUND

log_size() { stat -c %s "$QV_LOG"; }
wait_new_log() {
  local mark=$1 pattern=$2 seconds=$3 tick
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    tail -c +$((mark + 1)) "$QV_LOG" | grep -q -E -- "$pattern" && return 0
    qv_running || return 1
    sleep 0.25
  done
  return 1
}
start() {
  qv_start_program "$program"
  MAIN=$QV_WINDOW
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  WIN_X=$X
  WIN_Y=$Y
}
SHOT=""
shot() {
  SHOT="$out/$2.png"
  qv_screenshot "$1" "$SHOT" || qv_fail "screenshot failed"
}
# Takes the screenshot of the window again until the check holds, at most
# 10 s: the window shows an event's outcome once the program has taken it in
# and painted.
expect() {
  local window=$1 name=$2 tick
  shift 2
  for ((tick = 0; tick < 40; ++tick)); do
    shot "$window" "$name" && "$@" && return 0
    qv_running || return 1
    sleep 0.25
  done
  return 1
}
not() { ! "$@"; }
# A menu of the menu bar opened with its mnemonic, and keys typed into it
# once it is up; waits until it has closed.
menu_bar() {
  local before menu
  before=$(qv_visible_windows)
  qv_keys "$1"
  qv_wait_new_window "$before" 10 || qv_fail "$1 opened no menu"
  menu=$QV_NEW_WINDOW
  shift
  qv_keys "$@"
  qv_wait_window_gone "$menu" 10 || qv_fail "the menu did not close after $*"
}
pixel() {
  convert "$SHOT" -format "%[fx:int(255*p{$1,$2}.r+0.5)] %[fx:int(255*p{$1,$2}.g+0.5)] %[fx:int(255*p{$1,$2}.b+0.5)]" info:
}
client_top() {
  local y
  for ((y = 0; y < 120; ++y)); do
    [ "$(pixel 2 $y)" = "$BACKGROUND" ] && { echo $y; return 0; }
  done
  return 1
}
background_at() { [ "$(pixel "$1" $((TOP + $2)))" = "$BACKGROUND" ]; }
point() { xdotool mousemove $((WIN_X + $1)) $((WIN_Y + TOP + $2)); sleep 0.2; }
focus_main() {
  timeout 5 xdotool windowfocus --sync "$MAIN" 2>/dev/null
  point 800 600
  xdotool click 1
  sleep 0.3
}

# ---- 1. a Ctrl drag of the view's top-left corner ----
start
expect "$MAIN" fresh_start client_top >/dev/null || qv_fail "no client area below the menu bar"
TOP=$(client_top)
# The shipped margins: 44 44 44 4. The view's corner is at client (44, 44).
expect "$MAIN" fresh_start not background_at 60 60 ||
  qv_fail "no view at client (60, 60) on a fresh start"
point 42 42
xdotool keydown Control_L
sleep 0.2
xdotool mousedown 1
# Each motion is sent once the view has followed the last one on screen:
# motions queued while the program is busy may reach it merged, and the
# release must come after the last.
for step in 10 20 30 40; do
  qv_move_and_see $((WIN_X + 42 + step)) $((WIN_Y + TOP + 42 + step * 3 / 4)) ||
    echo "note: the view did not follow the pointer to step $step"
done
xdotool mouseup 1
sleep 0.2
xdotool keyup Control_L
expect "$MAIN" dragged background_at 60 60 || qv_fail "the view did not move away from client (60, 60)"
expect "$MAIN" dragged not background_at 100 90 || qv_fail "the view is not at its new corner"
mark=$(log_size)
menu_bar alt+e Up Up Up Return
wait_new_log "$mark" '^save_layout$' 10 || qv_fail "the Edit menu did not run \"save_layout\""
# The command is logged before it runs: the file follows.
qv_until 10 grep -q -E '^VIEWPORT 84 74 44 4$' "$LAYOUT" ||
  qv_fail "the layout file's margins: $(head -1 "$LAYOUT")"

# ---- 2. a button for the last command ----
focus_main
mark=$(log_size)
qv_keys ctrl+a
wait_new_log "$mark" '^select_allverts$' 10 || qv_fail "Ctrl+A did not run \"select_allverts\""
point 400 8
background_at 403 24 || qv_fail "something stands at client (400, 8) already"
before=$(qv_visible_windows)
xdotool keydown Control_L
xdotool click 3
xdotool keyup Control_L
qv_wait_new_window "$before" 10 || qv_fail "Ctrl+right-click opened no menu"
menu=$QV_NEW_WINDOW
qv_keys Down Return
qv_wait_window_gone "$menu" 10 || qv_fail "the menu did not close"
expect "$MAIN" last_command not background_at 403 24 ||
  qv_fail "\"Button last command\" made no button at the pointer"

# ---- 3. the shortcut editor ----
focus_main
qv_keys ctrl+k
qv_wait_window '^Keyboard Shortcuts$' 10 || qv_fail "Ctrl+K opened no shortcut editor"
EDITOR=$QV_WINDOW
# Without a window manager the new window gets the keyboard only once the
# program has asked for it: it is given the focus, as a window manager would.
timeout 5 xdotool windowfocus --sync "$EDITOR" 2>/dev/null
# Its size comes once it has been laid out.
editor_laid_out() {
  eval "$(xdotool getwindowgeometry --shell "$EDITOR")"
  [ "$WIDTH" -ge 185 ] && [ "$HEIGHT" -ge 410 ]
}
qv_until 10 editor_laid_out || qv_fail "the editor is ${WIDTH}x$HEIGHT"
ED_X=$X
ED_Y=$Y
shot "$EDITOR" editor_open
at() { xdotool mousemove $((ED_X + $1)) $((ED_Y + $2)) click 1; sleep 0.3; }
# The root row, then Edit (the second menu), opened, and its first item, Undo.
at 40 14
qv_keys Down Down Right Down
sleep 0.3
at 90 304                   # the capture box
qv_keys ctrl+shift+k
sleep 0.3
shot "$EDITOR" editor_captured
at 45 332                   # Assign
at 90 361                   # Ok
for ((tick = 0; tick < 20; ++tick)); do
  xdotool search --onlyvisible --name '^Keyboard Shortcuts$' >/dev/null 2>&1 || break
  sleep 0.25
done
qv_until 10 grep -q -x 'BIND undo 75 0 1 1' "$BINDINGS" || qv_fail "no BIND line for undo: $(cat "$BINDINGS")"
grep -q -x 'BIND undo 90 0 1 0' "$BINDINGS" && qv_fail "undo kept its old binding"
focus_main
mark=$(log_size)
qv_keys ctrl+shift+k
wait_new_log "$mark" '^undo$' 10 || qv_fail "Ctrl+Shift+K did not run \"undo\""
qv_stop 60 || qv_fail "the program did not close"

start
TOP=$(client_top) || true
focus_main
mark=$(log_size)
qv_keys ctrl+shift+k
wait_new_log "$mark" '^undo$' 10 || qv_fail "after a restart Ctrl+Shift+K did not run \"undo\""
qv_stop 60 || qv_fail "the program did not close"
echo "PASS"
