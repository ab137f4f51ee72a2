#!/usr/bin/env bash
# The next start offers to recover the automatic backup ("Recover autosave
# data") after a run that ended with unsaved work, however it ended, and
# says nothing after a run that had nothing unsaved. A named scene is
# edited and the run ended by SIGTERM: the next start asks, naming it, and
# Yes loads its backup, after which Ctrl+S writes it to the scene's file
# with no dialog; saved, then ended by SIGTERM, and killed with
# nothing unsaved: the next starts ask nothing. A kill leaves no crash
# report, so none is offered. Every wait is bounded and the program is
# ended on any way out (qv_display_lib.sh). With a mesh, the backup of an
# untitled scene over it is left behind as an edited run killed would
# leave it, with an imported OBJ the newest recent file: the recovery offers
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

# The first start-up dialog of the next run, which must be the recovery's,
# not an offer of a crash report that is not there.
recovery_first() {
  qv_wait_window '^(Confirm crash report|Recover autosave data)$' 60 || qv_fail "$1: no recovery dialog"
  [ "$(xdotool getwindowname "$QV_WINDOW")" = "Recover autosave data" ] ||
    qv_fail "$1: a crash report was offered although Reports is empty"
}

# A start that asks and tells nothing: it finishes with no dialog up.
quiet_start() {
  qv_start_program "$program"
  [ -z "$(qv_dialogs)" ] || qv_fail "$1: a dialog at start: $(qv_dialogs)"
  grep -q -E '^(Recovering backup scene|Nothing to recover)' "$QV_LOG" &&
    qv_fail "$1: the start offered or told a recovery"
  echo "$1: nothing asked"
}

if [ -n "$mesh" ]; then
  qv_require_file "$mesh" "test mesh"
  # A named scene, opened as from the recent files.
  scene="$QV_SCRATCH/work/grid.qvs"
  backup="$QV_SCRATCH/work/grid.bak"
  qv_write_grid_scene "$scene" "$mesh" 3 0 0 0.1 0 0 0.25
  mkdir -p "$QV_DATA"
  printf '%s\n' "$scene" >"$QV_DATA/qv_history.cfg"

  # Starts on the scene and edits it (its inner vertices deleted: Ctrl+A,
  # Alt+Down shrinks the selection to them, Ctrl+Delete), waiting for the
  # edit's backup.
  edit_scene() {
    qv_start_scene "$program" "$scene"
    local mark version
    mark=$(qv_log_size)
    version=$(qv_file_version "$backup")
    timeout 5 xdotool windowfocus --sync "$QV_WINDOW" 2>/dev/null
    qv_keys ctrl+a
    qv_wait_new_log "$mark" '^select_allverts$' 10 || qv_fail "$1: Ctrl+A did not select"
    qv_keys alt+Down
    qv_wait_new_log "$mark" '^shrink_verts$' 10 || qv_fail "$1: Alt+Down did not shrink"
    qv_keys ctrl+Delete
    qv_wait_new_log "$mark" '^delete$' 10 || qv_fail "$1: Ctrl+Delete did not delete"
    qv_wait_backup "$mark" "$backup" "$version" 20 || qv_fail "$1: no backup of the edit"
    # The selection may have been backed up first: the deletion's own
    # backup is the one without the four inner vertices.
    qv_until 20 backup_holds 12 || qv_fail "$1: the backup does not hold the deletion"
  }
  vertices_in() { grep -c '<vertex ' "$1" 2>/dev/null; }
  backup_holds() { [ "$(vertices_in "$backup")" = "$1" ]; }

  # Edited and saved (Ctrl+S), then ended by SIGTERM: nothing to recover.
  edit_scene "saved run"
  mark=$(qv_log_size)
  qv_keys ctrl+s
  qv_wait_new_log "$mark" '^Saving faces$' 10 || qv_fail "saved run: Ctrl+S did not save"
  sleep 1
  qv_signal_end TERM 10000 || qv_fail "saved run: SIGTERM did not end the program"
  quiet_start "after a saved run ended by SIGTERM"
  qv_kill

  # Edited and left unsaved; SIGTERM ends the run the orderly way, without
  # the question a close would ask. The scene is the whole grid again.
  qv_write_grid_scene "$scene" "$mesh" 3 0 0 0.1 0 0 0.25
  edit_scene "signal run"
  qv_signal_end TERM 10000 || qv_fail "signal run: SIGTERM did not end the program"
  [ "$(tail -n 1 "$QV_LOG")" = "Qorvane shutdown" ] || qv_fail "signal run: no shutdown line"
  qv_start "$program"
  recovery_first "after the signal"
  question="$(xdotool getwindowname "$QV_WINDOW")"
  qv_answer "$QV_WINDOW" Return || qv_fail "after the signal: the question did not close on Return"
  qv_wait_log '^Recovering backup scene\.\.\.$' 30 || qv_fail "after the signal: Yes recovered nothing"
  qv_wait_log "^Loaded $backup\\.\$" 30 || qv_fail "after the signal: grid.bak was not loaded whole"
  qv_wait_main_window 60 || qv_fail "after the signal: no main window"
  qv_wait_log '^Checking for updates' 60 || qv_fail "after the signal: start-up did not finish"
  echo "a run ended by SIGTERM with unsaved work is followed by the recovery ($question)"
  [ "$(xdotool getwindowname "$QV_WINDOW")" = "Qorvane 2.00 Linux  - $scene" ] ||
    qv_fail "after the recovery: the title does not name $scene"

  # The recovered scene is grid.qvs again: Ctrl+S writes the recovered edit
  # (the four inner vertices gone) into it with no dialog, and the run ended
  # by SIGTERM after it leaves nothing to recover.
  [ "$(vertices_in "$scene")" = 16 ] || qv_fail "grid.qvs changed before the save"
  qv_wait_log '^3D view painted$' 30 || qv_fail "after the recovery: the view was not painted"
  mark=$(qv_log_size)
  timeout 5 xdotool windowfocus --sync "$QV_WINDOW" 2>/dev/null
  qv_keys ctrl+s
  qv_wait_new_log "$mark" '^Saving faces$' 10 ||
    qv_fail "after the recovery: Ctrl+S did not save (dialogs: $(qv_dialogs))"
  sleep 1
  [ -z "$(qv_dialogs)" ] || qv_fail "after the recovery: Ctrl+S opened a dialog: $(qv_dialogs)"
  [ "$(vertices_in "$scene")" = 12 ] ||
    qv_fail "after the recovery: grid.qvs does not hold the recovered edit ($(vertices_in "$scene") vertices)"
  qv_signal_end TERM 10000 || qv_fail "after the recovery: SIGTERM did not end the program"
  quiet_start "after the recovered scene was saved"
  echo "the recovered scene saved to grid.qvs with Ctrl+S, no dialog"
  qv_kill
fi

# Started (or still running), then killed the hard way once it is up, with
# nothing unsaved.
qv_running || qv_start_program "$program"
qv_kill
[ "$(sed -n 2p "$QV_LOG")" = "Qorvane started" ] || qv_fail "killed run: no start line"
[ "$(tail -n 1 "$QV_LOG")" != "Qorvane shutdown" ] || qv_fail "killed run: a shutdown line after a kill"
# A kill leaves no crash report: the next start has none to offer.
[ -z "$(ls "$QV_DATA/Reports" 2>/dev/null)" ] || qv_fail "killed run: a report after a kill"
quiet_start "after a kill with nothing unsaved"
qv_kill

# What an edited run killed leaves: its mark of unsaved work, naming the
# backup that holds it.
mark_unsaved() { printf '%s\n' "$1" >"$QV_DATA/qv_unsaved.txt"; }

if [ -n "$mesh" ]; then
  # Second run: an OBJ imported last, named in the recent files, over an
  # untitled scene (WS 1 from the recent files' save): its backup is
  # untitled.bak, not "wrap.obj.bak".
  qv_write_grid_scene "$QV_DATA/untitled.bak" "$mesh" 2 0 0 0.1 0 0 0.5
  mark_unsaved untitled.bak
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
mark_unsaved untitled.bak
qv_start "$program"
recovery_first "last run"
qv_answer "$QV_WINDOW" Return || qv_fail "the message did not close on Return"
qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish after the message"
grep -q '^Nothing to recover: untitled\.bak$' "$QV_LOG" || qv_fail "the log does not say why nothing was recovered"
grep -q '^Error loading scene' "$QV_LOG" && qv_fail "a backup that is gone was loaded all the same"
qv_wait_main_window 10 || qv_fail "no main window after the message"
[ "$(xdotool getwindowname "$QV_WINDOW")" = "Qorvane 2.00 Linux  - untitled" ] ||
  qv_fail "the start after the message is not untitled"
[ -z "$(qv_dialogs)" ] || qv_fail "more after the message: $(qv_dialogs)"
echo "a missing backup told once"
qv_kill
echo "PASS"
