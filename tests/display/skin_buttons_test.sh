#!/bin/bash
# The default skin's buttons over the 3D view, driven as a user would:
#  1. a fresh start shows the buttons around the view, the view toggles in
#     the state of their menu items;
#  2. a click on a skin button runs its command;
#  3. a click on a check button flips it;
#  4. Ctrl+right-click on the background makes a button for the last command;
#  5. a Ctrl drag moves a button, "Stick right" anchors it to the right edge
#     and a narrower frame keeps its distance from that edge;
#  6. "Hide" hides a button; "save_layout" writes all of it and a restart
#     brings the layout back, the hidden button still hidden.
# Screenshots are left in the output folder.
#
# usage: skin_buttons_test.sh PROGRAM [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/skin_buttons}
mkdir -p "$out"
qv_init

LAYOUT="$QV_DATA/Data/Skins/default/layout.cfg"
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
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$QV_WINDOW")"
  WIN_X=$X
  WIN_Y=$Y
  WIN_W=$WIDTH
}
SHOT=""
shot() {
  SHOT="$out/$1.png"
  qv_screenshot "$QV_WINDOW" "$SHOT" || qv_fail "screenshot failed"
}
# Takes the screenshot again until the check holds, at most 10 s: the
# window shows an event's outcome once the program has taken it in and
# painted.
expect() {
  local name=$1 tick
  shift
  for ((tick = 0; tick < 40; ++tick)); do
    shot "$name" && "$@" && return 0
    qv_running || return 1
    sleep 0.25
  done
  return 1
}
not() { ! "$@"; }
# "r g b" of a pixel of the last screenshot.
pixel() {
  convert "$SHOT" -format "%[fx:int(255*p{$1,$2}.r+0.5)] %[fx:int(255*p{$1,$2}.g+0.5)] %[fx:int(255*p{$1,$2}.b+0.5)]" info:
}
# The client area starts below the menu bar: the first row of the panel's
# colour at the left edge.
client_top() {
  local y
  for ((y = 0; y < 120; ++y)); do
    [ "$(pixel 2 $y)" = "$BACKGROUND" ] && { echo $y; return 0; }
  done
  return 1
}
# A 32-pixel key with its top-left corner at client (x, y): its face is
# brighter than the panel; a checked key is blue.
key_at() {
  local r g b
  read -r r g b <<<"$(pixel $(($1 + 3)) $((TOP + $2 + 16)))"
  [ $((r + g + b)) -gt 130 ]
}
checked_at() {
  local r g b
  read -r r g b <<<"$(pixel $(($1 + 3)) $((TOP + $2 + 16)))"
  [ $((b - r)) -gt 50 ]
}
background_at() { [ "$(pixel $(($1 + 3)) $((TOP + $2 + 16)))" = "$BACKGROUND" ]; }
# The pointer to client (x, y).
point() { xdotool mousemove $((WIN_X + $1)) $((WIN_Y + TOP + $2)); sleep 0.2; }
# Ctrl+right-click: its menu comes up; the keys then choose from it.
ctrl_right_click() {
  local before
  point "$1" "$2"
  before=$(qv_visible_windows)
  xdotool keydown Control_L
  xdotool click 3
  xdotool keyup Control_L
  qv_wait_new_window "$before" 10 || qv_fail "Ctrl+right-click at ($1, $2) opened no menu"
}
# Keys typed into the menu just opened; waits until it has closed.
menu_keys() {
  local menu=$QV_NEW_WINDOW
  qv_keys "$@"
  qv_wait_window_gone "$menu" 10 || qv_fail "the menu did not close after $*"
}
# A menu of the menu bar opened with its mnemonic, and the keys typed into it.
menu_bar() {
  local before
  before=$(qv_visible_windows)
  qv_keys "$1"
  qv_wait_new_window "$before" 10 || qv_fail "$1 opened no menu"
  shift
  menu_keys "$@"
}

# ---- 1. a fresh start ----
start
# Painted once the panel's colour shows below the menu bar.
expect fresh_start client_top >/dev/null || qv_fail "no client area below the menu bar"
TOP=$(client_top)
# Files top left, selection down the left, symmetry at the right, toggles
# in the middle of the top strip.
expect fresh_start key_at 6 6 || qv_fail "no \"load_ref\" button top left"
key_at 6 50 || qv_fail "no \"sel_none\" button on the left"
key_at $((WIN_W - 38)) 50 || qv_fail "no \"symmetry\" button on the right"
grid_x=$((WIN_W / 2 - 144))
expect fresh_start checked_at $grid_x 6 || qv_fail "the \"show_grid\" button does not show its menu item's check"
checked_at $((WIN_W / 2 - 36)) 6 && qv_fail "the \"cull\" button shows a check its menu item has not"

# ---- 2. a plain button runs its command ----
mark=$(log_size)
point 22 66
xdotool click 1
wait_new_log "$mark" '^sel_none$' 10 || qv_fail "a click on \"sel_none\" did not run it"

# ---- 3. a check button flips ----
mark=$(log_size)
point $((grid_x + 16)) 22
xdotool click 1
wait_new_log "$mark" '^show_grid$' 10 || qv_fail "a click on \"show_grid\" did not run it"
point 300 600  # off the button: its normal image
expect grid_clicked not checked_at $grid_x 6 ||
  qv_fail "the \"show_grid\" button is still checked after a click"
key_at $grid_x 6 || qv_fail "the \"show_grid\" button is gone"

# ---- 4. a button for the last command ----
mark=$(log_size)
point 800 600
xdotool click 1
qv_keys ctrl+a
wait_new_log "$mark" '^select_allverts$' 10 || qv_fail "Ctrl+A did not run \"select_allverts\""
ctrl_right_click 300 6
menu_keys Down Return
expect last_command key_at 300 6 || qv_fail "\"Button last command\" made no button at the pointer"

# ---- 5. a Ctrl drag, then "Stick right" ----
mark=$(log_size)
point 22 66
xdotool keydown Control_L
sleep 0.2
xdotool mousedown 1
# Each motion is sent once the button has followed the last one on screen:
# motions queued while the program is busy may reach it merged, and the
# release must come after the last.
for x in 100 400 800 1200 1522; do
  qv_move_and_see $((WIN_X + x)) $((WIN_Y + TOP + 66)) ||
    echo "note: the button did not follow the pointer to x = $x"
done
xdotool mouseup 1
sleep 0.2
xdotool keyup Control_L
sleep 0.3
wait_new_log "$mark" '^sel_none$' 2 && qv_fail "a Ctrl drag ran the button's command"
# On the grid of 2: 6 + (1522 - 22) = 1506.
expect dragged key_at 1506 50 || qv_fail "the dragged button is not at x = 1506"
background_at 6 50 || qv_fail "the dragged button is still at its old place"
ctrl_right_click 1520 66
menu_keys Down Down Down Return  # "Stick right"
# "Hide" on "invert_selectv", the last entry.
ctrl_right_click 22 $((338 + 16))
menu_keys Up Return
xdotool windowsize "$QV_WINDOW" 1300 1000
expect narrower key_at $((1300 - 94)) 50 || qv_fail "the button stuck right did not keep its distance from the right edge"
background_at 6 338 || qv_fail "the hidden button is still shown"

# ---- 6. save_layout (Edit, the third item from the end, before Reset Layout and Preferences), then a restart ----
mark=$(log_size)
version=$(qv_file_version "$LAYOUT")
menu_bar alt+e Up Up Up Return
wait_new_log "$mark" '^save_layout$' 10 || qv_fail "the Edit menu did not run \"save_layout\""
# The command is logged before it runs.
qv_until 10 eval '[ "$(qv_file_version "$LAYOUT")" != "$version" ]' ||
  qv_fail "save_layout did not write $LAYOUT"
grep -q -E '^VIEWPORT 44 44 44 4$' "$LAYOUT" || qv_fail "the layout file lost its margins: $(head -1 "$LAYOUT")"
grep -q -E '^<BUTTON sel_none VISIBLE 1 POS 94 50 SNAP 2 STICKYR STICKYT OVER PRESSED TOOLTIP Select None  BUTTON>$' "$LAYOUT" ||
  qv_fail "the stuck button's line: $(grep 'BUTTON sel_none' "$LAYOUT")"
grep -q -E '^<BUTTON invert_selectv VISIBLE 0 ' "$LAYOUT" ||
  qv_fail "the hidden button's line: $(grep 'BUTTON invert_selectv' "$LAYOUT")"
grep -q -E '^<BUTTON select_allverts VISIBLE 1 POS 300 6 SNAP 5 STICKYL STICKYT OVER PRESSED TOOLTIP All Vertices BUTTON>$' "$LAYOUT" ||
  qv_fail "the new button's line: $(grep 'BUTTON select_allverts' "$LAYOUT")"
grep -q -E '^<CHECKBUTTON show_grid VISIBLE 1 CHECKED 0 ' "$LAYOUT" ||
  qv_fail "the check button's line: $(grep 'CHECKBUTTON show_grid' "$LAYOUT")"
qv_stop 60 || qv_fail "the program did not close"

start
expect restarted key_at $((WIN_W - 94)) 50 || qv_fail "the stuck button did not come back at the right edge"
background_at 6 338 || qv_fail "the hidden button came back after the restart"
key_at 300 6 || qv_fail "the button for the last command did not come back"
# The menu file gives the check button its state again.
checked_at $grid_x 6 || qv_fail "the \"show_grid\" button does not follow its menu item after the restart"
qv_stop 60 || qv_fail "the program did not close"
echo "PASS"
