#!/usr/bin/env bash
# A run that ends without its shutdown line is a crash: the next start in
# the same data folder must notice it from the log and offer to recover the
# automatic backup ("Recover autosave data"). The first run is killed once
# its view is painted; every wait is bounded and the program is ended on
# any way out (qv_display_lib.sh).
#
# usage: crash_recovery_test.sh <qorvane program>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
qv_init

# First run: started, then killed the hard way once it is up.
qv_start "$program"
qv_wait_window '^Qorvane.*untitled' 60 || qv_fail "first run: no main window"
qv_wait_log '^3D view painted$' 30 || qv_fail "first run: the 3D view was not painted"
qv_kill
[ "$(sed -n 2p "$QV_LOG")" = "Qorvane started" ] || qv_fail "first run: no start line"
[ "$(tail -n 1 "$QV_LOG")" != "Qorvane shutdown" ] || qv_fail "first run: a shutdown line after a kill"

# Second run: the crash is seen and the recovery is offered.
qv_start "$program"
# The offer to send the crash report comes first; it is declined.
qv_wait_window '^Confirm crash report$' 60 || qv_fail "second run: no crash-report offer"
qv_answer "$QV_WINDOW" Escape || qv_fail "second run: the crash-report offer did not close on Escape"
qv_wait_window '^Recover autosave data$' 60 || qv_fail "second run: no recovery question"
echo "recovery question shown"
qv_kill
echo "PASS"
