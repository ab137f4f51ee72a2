#!/bin/bash
# Generate Maps on a screen smaller than the window is laid out for (CTest
# runs this in an X server of its own, 1024 x 768): the window comes up whole
# on the screen, and scrolled to its foot each of its last controls shows its
# tip when the pointer rests on it; "Generate" answers with its message box.
#
# usage: bake_small_screen_test.sh PROGRAM
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
qv_init
read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
qv_start_program "$program"
qv_bake_menu "$QV_WINDOW" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"
MAPS=$QV_WINDOW
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$MAPS")"
((X >= 0 && Y >= 0 && X + WIDTH <= screen_w && Y + HEIGHT <= screen_h)) ||
  qv_fail "Generate Maps (${WIDTH}x$HEIGHT at $X,$Y) reaches past the ${screen_w}x$screen_h screen"
# A notch of the wheel moves a line: 150 go past the foot.
xdotool mousemove $((X + 340)) $((Y + HEIGHT / 2))
timeout 20 xdotool click --repeat 150 --delay 5 5
sleep 0.5
# The pointer rests on a control (x, y from the window's foot): its tip.
rest_on() {
  local mark
  mark=$(qv_log_size)
  xdotool mousemove $((X + $1)) $((Y + HEIGHT - $2))
  qv_wait_new_log "$mark" "^Tip: $3\$" 5 || qv_fail "no tip on \"$3\": $(qv_log_since "$mark" | head -n 3)"
}
rest_on 180 100 dummylist
rest_on 82 55 loadaodummy
rest_on 240 55 deleteaodummy
rest_on 240 21 close
rest_on 82 21 generate
mark=$(qv_log_size)
xdotool click 1
qv_wait_dialog '^Error$' 10 || qv_fail "\"Generate\" with no reference said nothing: $(qv_log_since "$mark")"
qv_answer "$QV_WINDOW" Return || qv_fail "the message box did not close on Return"
qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"
