#!/usr/bin/env bash
# A run that ends without its shutdown line is a crash: the next start in
# the same data folder must notice it from the log and offer to recover the
# automatic backup ("Recover autosave data"). The first run is killed once
# its view is painted; every wait is bounded and the program is ended on
# any way out (qv_display_lib.sh). With a mesh, the backup left behind is a
# scene over it: the recovery is accepted, and the reference it brings is
# uploaded to the view although it was loaded before the view had its
# OpenGL context.
#
# usage: crash_recovery_test.sh <qorvane program> [<mesh file>]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=${2:-}
qv_init

# First run: started, then killed the hard way once it is up.
qv_start "$program"
qv_wait_window '^Qorvane.*untitled' 60 || qv_fail "first run: no main window"
qv_wait_log '^3D view painted$' 30 || qv_fail "first run: the 3D view was not painted"
qv_kill
[ "$(sed -n 2p "$QV_LOG")" = "Qorvane started" ] || qv_fail "first run: no start line"
[ "$(tail -n 1 "$QV_LOG")" != "Qorvane shutdown" ] || qv_fail "first run: a shutdown line after a kill"
if [ -n "$mesh" ]; then
  qv_require_file "$mesh" "test mesh"
  # What an edit of an untitled scene over the mesh leaves behind.
  qv_write_grid_scene "$QV_DATA/untitled.bak" "$mesh" 2 0 0 0.1 0 0 0.5
fi

# Whether the window's middle lies within 20 pixels of the screen's: the
# main frame fills the screen, and the start-up questions come up over its
# middle, not in a corner.
read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
centred() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  local dx=$((X + WIDTH / 2 - screen_w / 2)) dy=$((Y + HEIGHT / 2 - screen_h / 2))
  ((dx * dx + dy * dy <= 400))
}

# Second run: the crash is seen and the recovery is offered.
qv_start "$program"
# The offer to send the crash report comes first; it is declined.
qv_wait_window '^Confirm crash report$' 60 || qv_fail "second run: no crash-report offer"
qv_until 5 centred "$QV_WINDOW" || qv_fail "the crash-report offer is not in the middle of the screen"
qv_answer "$QV_WINDOW" Escape || qv_fail "second run: the crash-report offer did not close on Escape"
qv_wait_window '^Recover autosave data$' 60 || qv_fail "second run: no recovery question"
qv_until 5 centred "$QV_WINDOW" || qv_fail "the recovery question is not over the main frame's middle"
echo "recovery question shown"
if [ -z "$mesh" ]; then
  qv_kill
  echo "PASS"
  exit 0
fi
qv_answer "$QV_WINDOW" Return || qv_fail "the recovery question did not close on Return"
qv_wait_log '^Loaded untitled\.bak\.$' 30 || qv_fail "the backup was not recovered"
qv_wait_main_window 60 || qv_fail "no main window after the recovery"
qv_wait_log '^3D view painted$' 30 || qv_fail "the 3D view was not painted after the recovery"
# The view uploads the reference in vertex-buffer batches (the shipped
# "render boost"), and says so once they are on the card.
qv_wait_log '^Mesh uploaded\.\.\.$' 30 || qv_fail "the recovered reference never reached the view"
qv_kill
echo "PASS"
