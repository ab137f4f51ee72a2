#!/bin/bash
# The tool palette "QV" and the "Tool Options" window, driven as a user
# would, with the bunny as the reference:
#  1. start-up adds the seven tools, each reading its hotkeys file, and makes
#     SimpleEdit active; the palette shows seven buttons;
#  2. seven Tab presses in the main window walk SimpleCreate ... Extrude and
#     back to SimpleEdit, each entering the new tool;
#  3. a click on the fourth palette button makes Bridge active;
#  4. a click on a check box of the tool's panel reaches the tool as an
#     option change.
# Screenshots are left in the output folder.
#
# usage: tool_palette_test.sh PROGRAM [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/tool_palette}
mkdir -p "$out"
qv_init
bunny="$here/../../Data/Samples/bunny.obj"
qv_require_file "$bunny" "sample reference"

TOOLS=(SimpleEdit SimpleCreate Draw Bridge Tubes Brush Extrude)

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
# The window of the program with exactly this title.
window_named() {
  xdotool search --all --onlyvisible --pid "$QV_PID" --name "^$1\$" 2>/dev/null | head -1
}
click_at() {
  xdotool mousemove "$1" "$2" && sleep 0.3 && xdotool click 1
}

qv_start "$program" "$bunny"
qv_wait_main_window 60 || qv_fail "no main window within 60 s"
qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish within 60 s"
sleep 1
MAIN=$QV_WINDOW

# 1. Start-up: every tool added with its hotkeys, in order.
previous=0
for tool in "${TOOLS[@]}"; do
  line=$(grep -n -x "Add tool $tool" "$QV_LOG" | head -1 | cut -d: -f1)
  [ -n "$line" ] || qv_fail "no \"Add tool $tool\""
  [ "$line" -gt "$previous" ] || qv_fail "$tool added out of order"
  next=$(tail -n +$((line + 1)) "$QV_LOG" | grep -m1 -n -E '^(Add tool|Loading tool hotkeys for)' )
  [ "${next#*:}" = "Loading tool hotkeys for $tool" ] || qv_fail "no hotkeys read for $tool"
  previous=$line
done
qv_wait_log '^Active tool SimpleEdit$' 10 || qv_fail "SimpleEdit is not active after start-up"

# The floating windows show some time after start-up.
PALETTE="" OPTIONS=""
floating_shown() {
  PALETTE=$(window_named QV)
  OPTIONS=$(window_named "Tool Options")
  [ -n "$PALETTE" ] && [ -n "$OPTIONS" ]
}
qv_until 10 floating_shown
[ -n "$PALETTE" ] || qv_fail "no palette window"
[ -n "$OPTIONS" ] || qv_fail "no Tool Options window"
# Without a window manager nothing keeps the floating windows over the main
# frame: bring them up as a window manager would.
raise_floating() {
  xdotool windowraise "$PALETTE" 2>/dev/null
  xdotool windowraise "$OPTIONS" 2>/dev/null
  sleep 0.3
}
raise_floating
# Its size comes once its buttons have been laid out.
palette_laid_out() {
  eval "$(xdotool getwindowgeometry --shell "$PALETTE")"
  PAL_X=$X PAL_Y=$Y PAL_H=$HEIGHT PAL_W=$WIDTH
  [ "$PAL_W" -ge 38 ] && [ "$PAL_H" -ge $((7 * 38)) ]
}
qv_until 10 palette_laid_out || qv_fail "palette is ${PAL_W}x${PAL_H}, not a column of seven buttons"
qv_screenshot root "$out/startup.png" || qv_fail "screenshot failed"

# 2. Tab walks the palette, one tool per press.
timeout 5 xdotool windowactivate --sync "$MAIN" 2>/dev/null || timeout 5 xdotool windowfocus "$MAIN"
sleep 0.5
for tool in "${TOOLS[@]:1}" SimpleEdit; do
  mark=$(log_size)
  xdotool key --clearmodifiers Tab
  wait_new_log "$mark" "^Active tool $tool\$" 10 || qv_fail "Tab did not make $tool active"
  wait_new_log "$mark" '^Enter tool\.\.\.$' 5 || qv_fail "$tool was not entered"
  [ "$tool" = Brush ] && raise_floating && qv_screenshot root "$out/brush.png"
done

# 3. The fourth button is Bridge. The buttons stand in the middle of the
# palette, which is wider than they are.
raise_floating
mark=$(log_size)
click_at $((PAL_X + PAL_W / 2)) $((PAL_Y + 3 * 38 + 19)) || qv_fail "click failed"
wait_new_log "$mark" '^Active tool Bridge$' 10 || qv_fail "the fourth button did not make Bridge active"
raise_floating
qv_screenshot root "$out/bridge.png" || qv_fail "screenshot failed"

# 4. Back to SimpleEdit with its button, then its first check box.
raise_floating
mark=$(log_size)
click_at $((PAL_X + PAL_W / 2)) $((PAL_Y + 19)) || qv_fail "click failed"
wait_new_log "$mark" '^Active tool SimpleEdit$' 10 || qv_fail "the first button did not make SimpleEdit active"
# Its panel comes with the tool's entry.
wait_new_log "$mark" '^Enter tool\.\.\.$' 10 || qv_fail "SimpleEdit was not entered"
OPTIONS=$(window_named "Tool Options")
raise_floating
eval "$(xdotool getwindowgeometry --shell "$OPTIONS")"
# The first check box ("selverts") sits just under the "Select" heading.
mark=$(log_size)
click_at $((X + 12)) $((Y + 32)) || qv_fail "click failed"
wait_new_log "$mark" '^Tool interface event: selverts$' 10 ||
  qv_fail "a check box of Tool Options did not reach the tool"
wait_new_log "$mark" '^selverts=0$' 5 || qv_fail "SimpleEdit did not hear the change"
raise_floating
qv_screenshot root "$out/simpleedit.png" || qv_fail "screenshot failed"

qv_stop 60 || qv_fail "the program did not end"
echo "PASS"
