#!/bin/bash
# The shipped configuration on a fresh start, driven as a user would:
#  1. the start runs every shipped file, finds each of them and logs no
#     failed step (the recent files' list is there from the first start);
#  2. a shipped binding (Ctrl+K, "hotkeys") runs its command from the keyboard;
#  3. a View check item chosen with the keyboard flips its check mark, and
#     choosing it again flips it back;
#  4. a binding on a punctuation key, added to "qv_hotkeys.cfg", runs its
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
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$QV_WINDOW")"
  qv_focus_at "$QV_WINDOW" $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  timeout 5 xdotool click 1
  sleep 0.3
}
start() { qv_start_program "$program"; }

# ---- 1. a fresh start ----
start
for file in qorvane.cfg Data/Skins/default/layout.cfg qv_menu.cfg qv_project.cfg qv_static.cfg \
            qv_dynamic.cfg qv_hotkeys.cfg; do
  grep -q -x "Executing $file" "$QV_LOG" || qv_fail "$file was not executed"
done
grep -q "Couldn't find" "$QV_LOG" && qv_fail "a shipped file is missing"
grep -q "Done with errors" "$QV_LOG" && qv_fail "a start-up step failed"
grep -q '^Shortcut set for save_scene$' "$QV_LOG" || qv_fail "the bindings were not set"
sleep 1
qv_screenshot "$QV_WINDOW" "$out/fresh_start.png" || qv_fail "screenshot failed"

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
    eval "$(timeout 5 xdotool getwindowgeometry --shell "$id")"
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
grid_shot "$out/view_menu_1.png" || qv_fail "the View menu did not open"
choose_grid || qv_fail "choosing View > Grid ran nothing"
grid_shot "$out/view_menu_2.png" || qv_fail "the View menu did not open again"
choose_grid || qv_fail "choosing View > Grid again ran nothing"
grid_shot "$out/view_menu_3.png" "$out/view_menu_1.png" || qv_fail "the View menu did not open a third time"
qv_keys Escape
flipped=$(qv_differing_pixels "$out/view_menu_1.png" "$out/view_menu_2.png")
back=$(qv_differing_pixels "$out/view_menu_1.png" "$out/view_menu_3.png")
echo "check mark: $flipped pixels changed, $back after the second choice"
[ "$flipped" -gt 20 ] || qv_fail "the Grid item did not change its check mark"
[ "$back" -eq 0 ] || qv_fail "the Grid item did not return to its first state"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"

# ---- 4. a binding on a punctuation key, after a restart ----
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
