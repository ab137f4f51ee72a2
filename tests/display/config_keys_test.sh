#!/bin/bash
# The shipped configuration on a fresh start, driven as a user would:
#  1. the start runs every shipped file, finds each of them and logs no
#     failed step (the recent files' list is there from the first start);
#  2. a shipped binding (Ctrl+K, "hotkeys") runs its command from the keyboard;
#  3. a View check item chosen with the keyboard flips its check mark, and
#     choosing it again flips it back;
#  4. menu keys in the program's other windows: F3 runs "frame_all" from the
#     tool palette, "Tool Options", the log and the Generate Maps window;
#     Ctrl+Shift+O from "Tool Options" opens the reference chooser; after the
#     message box of a "Generate" with no reference, a click in the normal
#     map's field and the keys typed go into the field, not to the view,
#     and the Subdivision Parameters window, open meanwhile, still takes a
#     click;
#     Alt+Y, the shipped binding of the Mesh menu's "symoptions", opens the
#     Symmetry Options window, where F3 works too; Ctrl+K from the log;
#  5. a binding on a punctuation key, added to "qv_hotkeys.cfg", runs its
#     command after a restart.
# A screenshot of the whole window is left in the output folder.
#
# usage: config_keys_test.sh PROGRAM [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/config_keys}
mkdir -p "$out"
qv_init

focus_view() {
  # A click in the middle of the view gives it the keyboard focus.
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  qv_focus_at "$MAIN" $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool click 1
  sleep 0.3
}
start() {
  qv_start_program "$program"
  MAIN=$QV_WINDOW
}

# ---- 1. a fresh start ----
start
for file in qorvane.cfg Data/Skins/default/layout.cfg qv_menu.cfg qv_project.cfg qv_static.cfg \
            qv_dynamic.cfg qv_hotkeys.cfg; do
  grep -q -x "Executing $file" "$QV_LOG" || qv_fail "$file was not executed"
done
grep -q "Couldn't find" "$QV_LOG" && qv_fail "a shipped file is missing"
grep -q "Done with errors" "$QV_LOG" && qv_fail "a start-up step failed"
grep -q '^Shortcut set for save_scene$' "$QV_LOG" || qv_fail "the bindings were not set"
grep -q '^Shortcut set for symoptions$' "$QV_LOG" || qv_fail "the binding of an extension's item was not set"
sleep 1
qv_screenshot "$MAIN" "$out/fresh_start.png" || qv_fail "screenshot failed"

# ---- 2. a shipped binding ----
focus_view
mark=$(qv_log_size)
qv_keys ctrl+k
qv_wait_new_log "$mark" '^hotkeys$' 10 || qv_fail "Ctrl+K did not run \"hotkeys\""

# ---- 3. a View check item: "Grid", checked at start ----
# The menu is opened with its mnemonic and walked with the arrows; its
# pop-up window is the visible window that was not there before. Its
# picture with the item highlighted shows the item's check mark.
# The menu's picture once the keys have all been taken in: taken again until
# two in a row are the same, or, given a picture, until it matches that one
# (at most 10 s; the last one is kept).
MENU=""
menu_shot() {
  local shot=$1 like=${2:-} previous="$QV_SCRATCH/menu_previous.png" tick
  qv_screenshot "$MENU" "$previous" || return 1
  for ((tick = 0; tick < 40; ++tick)); do
    sleep 0.25
    qv_screenshot "$MENU" "$shot" || return 1
    if [ -n "$like" ]; then
      [ "$(qv_differing_pixels "$shot" "$like")" = 0 ] && return 0
    else
      [ "$(qv_differing_pixels "$shot" "$previous")" = 0 ] && return 0
      cp "$shot" "$previous"
    fi
  done
  return 0
}
# The menu: a window not among those given, at least 100 x 300.
find_menu() {
  local id
  for id in $(comm -13 <(echo "$1") <(qv_visible_windows)); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 300 ] && { MENU=$id; return 0; }
  done
  return 1
}
grid_shot() {
  local shot=$1 like=${2:-} before i
  before=$(qv_visible_windows)
  qv_keys alt+v
  qv_until 10 find_menu "$before" || return 1
  for ((i = 0; i < 7; ++i)); do qv_keys Down; done
  menu_shot "$shot" "$like"
}
# Return on the item: its command runs and the menu closes.
choose_grid() {
  local mark
  mark=$(qv_log_size)
  qv_keys Return
  qv_wait_new_log "$mark" '^show_grid$' 10 || return 1
  qv_wait_window_gone "$MENU" 10
}
# The check mark as the program holds it, beside the pictures of it.
grid_tick() {
  local want=$1 got
  got=$(qv_menu_tick View Grid) || qv_fail "the program reported no View menu item \"Grid\""
  [ "$got" = "$want" ] || qv_fail "the View menu's tick of \"Grid\" is $got, not $want"
}
grid_tick 1
grid_shot "$out/view_menu_1.png" || qv_fail "the View menu did not open"
choose_grid || qv_fail "choosing View > Grid ran nothing"
grid_tick 0
grid_shot "$out/view_menu_2.png" || qv_fail "the View menu did not open again"
choose_grid || qv_fail "choosing View > Grid again ran nothing"
grid_tick 1
grid_shot "$out/view_menu_3.png" "$out/view_menu_1.png" || qv_fail "the View menu did not open a third time"
qv_keys Escape
flipped=$(qv_differing_pixels "$out/view_menu_1.png" "$out/view_menu_2.png")
back=$(qv_differing_pixels "$out/view_menu_1.png" "$out/view_menu_3.png")
echo "check mark: $flipped pixels changed, $back after the second choice"
[ "$flipped" -gt 20 ] || qv_fail "the Grid item did not change its check mark"
[ "$back" -eq 0 ] || qv_fail "the Grid item did not return to its first state"

# ---- 4. menu keys in the program's other windows ----
window_named() {
  xdotool search --all --onlyvisible --pid "$QV_PID" --name "^$1\$" 2>/dev/null | head -n 1
}
# Without a window manager a click gives no window the keyboard: the window
# is brought up and given the focus as a window manager would, the pointer
# over its corner.
focus_window() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  xdotool windowraise "$1" 2>/dev/null
  eval "$(xdotool getwindowgeometry --shell "$1")"
  qv_focus_at "$1" $((X + 5)) $((Y + 5))
}
# The key runs the command logged as the pattern, within 10 s.
key_runs() {
  local mark
  mark=$(qv_log_size)
  qv_keys "$1"
  qv_wait_new_log "$mark" "$2" 10
}
for name in QV "Tool Options" "Log Window"; do
  window=$(window_named "$name")
  [ -n "$window" ] || qv_fail "no \"$name\" window"
  focus_window "$window"
  key_runs F3 '^frame_all$' || qv_fail "F3 ran nothing in \"$name\""
done
focus_window "$(window_named "Tool Options")"
key_runs ctrl+shift+o '^load_ref$' || qv_fail "Ctrl+Shift+O ran nothing in \"Tool Options\""
qv_wait_dialog '^Load Highres Reference Mesh$' 10 || qv_fail "Ctrl+Shift+O opened no chooser"
qv_answer "$QV_WINDOW" Escape || qv_fail "the chooser did not close on Escape"

# An extension's window, and its text field after a message box; the
# Subdivision Parameters window, open beside it, stays above the main window.
qv_focus_at "$MAIN"
qv_menu_bar alt+h Left Left Left Up Return || qv_fail "Subdivision > Preferences failed"
qv_wait_window '^Subdivision Parameters$' 20 || qv_fail "no Subdivision Parameters window"
SUBD=$QV_WINDOW
qv_bake_menu "$MAIN" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"
MAPS=$QV_WINDOW
eval "$(xdotool getwindowgeometry --shell "$MAPS")"
MAPS_X=$X MAPS_Y=$Y MAPS_H=$HEIGHT
focus_window "$MAPS"
key_runs F3 '^frame_all$' || qv_fail "F3 ran nothing in Generate Maps"
# The normal map's field is the panel's first white row at its middle.
qv_screenshot "$MAPS" "$QV_SCRATCH/maps.png" || qv_fail "screenshot failed"
field=$(convert "$QV_SCRATCH/maps.png" -crop 1x"$MAPS_H"+140+0 txt:- | grep -n -m 1 'FFFFFF' | cut -d: -f1)
[ -n "$field" ] || qv_fail "no text field in the Generate Maps window"
# "Generate" stands at the foot of the panel, which the wheel scrolls to; a
# notch moves a line, so 150 go past any end. With no reference it says so.
xdotool mousemove $((MAPS_X + 340)) $((MAPS_Y + 400))
timeout 20 xdotool click --repeat 150 --delay 5 5
sleep 0.5
mark=$(qv_log_size)
xdotool mousemove $((MAPS_X + 82)) $((MAPS_Y + MAPS_H - 21)) click 1
qv_wait_dialog '^Error$' 10 || qv_fail "\"Generate\" with no reference said nothing: $(qv_log_since "$mark")"
qv_answer "$QV_WINDOW" Return || qv_fail "the message box did not close on Return"
xdotool mousemove $((MAPS_X + 340)) $((MAPS_Y + 400))
timeout 20 xdotool click --repeat 150 --delay 5 4
sleep 0.5
mark=$(qv_log_size)
xdotool mousemove $((MAPS_X + 140)) $((MAPS_Y + field + 8)) click 1
sleep 0.3
qv_keys ctrl+a
timeout 10 xdotool type --delay 20 "vbn"
qv_wait_new_log "$mark" '^Extension frame interface event: normalmapfile$' 10 ||
  qv_fail "the field took no keys after the message box: $(qv_log_since "$mark" | head -n 5)"
sleep 1
# In the view Ctrl+A selects every vertex, and V, B and N are SimpleEdit's
# hotkeys.
qv_log_since "$mark" | grep -q -E '^(select_allverts|selverts=|backfaces=|negscale=)' &&
  qv_fail "keys typed into the field reached the view: $(qv_log_since "$mark" | sort -u | head -n 5)"
qv_screenshot root "$out/generate_maps_field.png"
# The Subdivision Parameters window's "Defaults" button, at its foot on the
# left, takes a click: the window is still up over the main window, which
# would hand the click to the view.
eval "$(xdotool getwindowgeometry --shell "$SUBD")"
mark=$(qv_log_size)
xdotool mousemove $((X + 60)) $((Y + HEIGHT - 20)) click 1
qv_wait_new_log "$mark" '^Extension frame interface event: defaultsubdparams$' 10 ||
  qv_fail "after the message box Subdivision Parameters took no click: $(qv_log_since "$mark" | head -n 5)"
qv_log_since "$mark" | grep -q 'mouseup$' && qv_fail "the click on Subdivision Parameters reached the view"

# An extension's menu item on its shipped key, from the view.
focus_view
key_runs alt+y '^symoptions$' || qv_fail "Alt+Y did not run \"symoptions\""
qv_wait_window '^Symmetry Options$' 10 || qv_fail "Alt+Y opened no Symmetry Options window"
focus_window "$QV_WINDOW"
key_runs F3 '^frame_all$' || qv_fail "F3 ran nothing in Symmetry Options"
focus_window "$(window_named "Log Window")"
key_runs ctrl+k '^hotkeys$' || qv_fail "Ctrl+K ran nothing in the log window"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"

# ---- 5. a binding on a punctuation key, after a restart ----
echo "BIND list_commands 44 0 1 0" >>"$QV_DATA/qv_hotkeys.cfg"
start
grep -q '^Shortcut set for list_commands$' "$QV_LOG" || qv_fail "the added binding was not set"
focus_view
mark=$(qv_log_size)
qv_keys ctrl+comma
qv_wait_new_log "$mark" '^Check Commands:$' 10 || qv_fail "Ctrl+, did not run \"list_commands\""

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "screenshot: $out/fresh_start.png"
echo "PASS"
