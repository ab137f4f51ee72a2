#!/usr/bin/env bash
# A run that ends without its shutdown line is a crash: the next start in
# the same data folder must notice it from the log and offer to recover the
# automatic backup ("Recover autosave data"), but no crash report, which a
# kill does not leave. The first run is killed once its view is painted;
# every wait is bounded and the program is ended on any way out
# (qv_display_lib.sh). With a mesh, the backup left behind is a scene over
# it, with an imported OBJ the newest recent file: the recovery offers
# untitled.bak and is accepted, and the reference it brings is uploaded to
# the view although it was loaded before the view had its OpenGL context.
# Then, killed again with the backup gone, the next start says so once and
# starts untitled.
#
# usage: crash_recovery_test.sh <qorvane program> [<mesh file>]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=${2:-}
qv_init xprop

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

# A kill leaves no crash report: the next start has none to offer.
[ -z "$(ls "$QV_DATA/Reports" 2>/dev/null)" ] || qv_fail "first run: a report after a kill"

# The first start-up dialog of the next run, which must be the recovery's,
# not an offer of a crash report that is not there.
recovery_first() {
  qv_wait_window '^(Confirm crash report|Recover autosave data)$' 60 || qv_fail "$1: no recovery dialog"
  [ "$(timeout 5 xdotool getwindowname "$QV_WINDOW")" = "Recover autosave data" ] ||
    qv_fail "$1: a crash report was offered although Reports is empty"
}

if [ -n "$mesh" ]; then
  # Second run: an OBJ imported last, named in the recent files, over an
  # untitled scene (WS 1 from the recent files' save): its backup is
  # untitled.bak, not "wrap.obj.bak".
  printf '%s\n' "$QV_SCRATCH/work/wrap.obj" >"$QV_DATA/qv_history.cfg"
  printf 'NE 1\nNC 0\nWS 1\n' >"$QV_DATA/qv_dynamic.cfg"
  qv_start "$program"
  recovery_first "second run"
  qv_until 5 qv_centred "$QV_WINDOW" || qv_fail "the recovery question is not over the main frame's middle"
  echo "recovery question shown"
  qv_answer "$QV_WINDOW" Return || qv_fail "the recovery question did not close on Return"
  qv_wait_log '^Loaded untitled\.bak\.$' 30 || qv_fail "the backup was not recovered"
  qv_wait_main_window 60 || qv_fail "no main window after the recovery"
  qv_wait_log '^3D view painted$' 30 || qv_fail "the 3D view was not painted after the recovery"
  # The view uploads the reference in vertex-buffer batches (the shipped
  # "render boost"), and says so once they are on the card.
  qv_wait_log '^Mesh uploaded\.\.\.$' 30 || qv_fail "the recovered reference never reached the view"
  qv_kill
  rm -f "$QV_DATA/untitled.bak"
fi

# Last run: the backup is gone. That is said once, in a box of the
# recovery's caption, and the program starts untitled with no error after.
qv_start "$program"
recovery_first "last run"
qv_answer "$QV_WINDOW" Return || qv_fail "the message did not close on Return"
qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish after the message"
grep -q '^Nothing to recover: untitled\.bak$' "$QV_LOG" || qv_fail "the log does not say why nothing was recovered"
grep -q '^Error loading scene' "$QV_LOG" && qv_fail "a backup that is gone was loaded all the same"
qv_wait_main_window 10 || qv_fail "no main window after the message"
[ "$(timeout 5 xdotool getwindowname "$QV_WINDOW")" = "Qorvane 2.00 Linux  - untitled" ] ||
  qv_fail "the start after the message is not untitled"
[ -z "$(qv_dialogs)" ] || qv_fail "more after the message: $(qv_dialogs)"
echo "a missing backup told once"
qv_kill
echo "PASS"
