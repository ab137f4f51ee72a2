#!/usr/bin/env bash
# The automatic backup follows undo and redo as it follows an edit, and a
# run killed (SIGKILL, as a crash) is followed by the recovery of exactly
# the step the view showed, read from the files the program writes. On a
# named scene over the box (a grid of 3 x 3 quads, 16 vertices and 9
# faces):
#  1. five vertices made with SimpleCreate (21 in the backup); Ctrl+Z: the
#     backup holds 20; Ctrl+Z twice and Ctrl+Y: 19; killed;
#  2. started again, Yes to the recovery: Ctrl+S writes the scene's file
#     with the 19 vertices; the inner vertices deleted (Ctrl+A, Alt+Down,
#     Ctrl+Delete: vertices and faces go from the backup), then Ctrl+Z: the
#     backup holds the 19 vertices and the 9 faces again; killed;
#  3. started again, Yes: Ctrl+S writes the 19 vertices and the 9 faces; a
#     vertex made and undone, which takes the scene back to the state just
#     saved: the backup holds that state, and once the program is killed
#     the next start asks nothing, there being nothing unsaved.
# Screenshots (looked at) go to the output folder.
#
# usage: undo_backup_test.sh <qorvane program> <box mesh> [output folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
out=${3:-$(pwd)/undo_backup}
mkdir -p "$out"
qv_require_file "$mesh" "test mesh"
qv_init xprop

# The grid on the box's back face (z = -0.25), away from where the clicks
# make vertices on its left face; opened as from the recent files.
scene="$QV_SCRATCH/work/grid.qvs"
backup="$QV_SCRATCH/work/grid.bak"
qv_write_grid_scene "$scene" "$mesh" 3 1.45 -0.15 0.1 -0.25 0 0.25
mkdir -p "$QV_DATA"
printf '%s\n' "$scene" >"$QV_DATA/qv_history.cfg"

vertices_in() { grep -c '<vertex ' "$1" 2>/dev/null; }
faces_in() { grep -c '<face ' "$1" 2>/dev/null; }
holds() { [ "$(vertices_in "$1")" = "$2" ] && [ "$(faces_in "$1")" = "$3" ]; }

# A key, and a wait for the command it runs in the log.
key() {
  local mark
  mark=$(qv_log_size)
  qv_keys "$1"
  qv_wait_new_log "$mark" "^$2\$" 10 || qv_fail "$1 did not run $2"
}

# Waits, after the log mark, for a backup that holds the vertices and faces
# given: the backup of the step the view shows.
backup_holds() {
  local mark=$1 vertices=$2 faces=$3 what=$4
  _qv_backed_up() { qv_log_since "$mark" | grep -q -E '^Backup ' && holds "$backup" "$vertices" "$faces"; }
  qv_until 30 _qv_backed_up ||
    qv_fail "$what: the backup holds $(vertices_in "$backup") vertices and $(faces_in "$backup") faces, not $vertices and $faces"
  echo "$what: the backup holds $vertices vertices and $faces faces"
}

# The start after a kill: the recovery question, naming the scene, answered
# Yes; the recovered scene then saved to its file with Ctrl+S.
recover_and_save() {
  local what=$1 mark
  qv_start "$program"
  qv_wait_window '^(Confirm crash report|Recover autosave data)$' 60 || qv_fail "$what: no recovery question"
  [ "$(xdotool getwindowname "$QV_WINDOW")" = "Recover autosave data" ] ||
    qv_fail "$what: a crash report was offered"
  qv_answer "$QV_WINDOW" Return || qv_fail "$what: the question did not close on Return"
  qv_wait_log "^Loaded $backup\\.\$" 30 || qv_fail "$what: grid.bak was not recovered"
  qv_wait_main_window 60 || qv_fail "$what: no main window"
  MAIN=$QV_WINDOW
  qv_wait_log '^Checking for updates' 60 || qv_fail "$what: start-up did not finish"
  qv_wait_log '^3D view painted$' 30 || qv_fail "$what: the view was not painted"
  qv_focus_at "$MAIN"
  mark=$(qv_log_size)
  qv_keys ctrl+s
  qv_wait_new_log "$mark" '^Saving faces$' 10 || qv_fail "$what: Ctrl+S did not save"
  qv_until 10 test "$(qv_dialogs)" = "" || qv_fail "$what: Ctrl+S opened a dialog: $(qv_dialogs)"
}

# SimpleCreate's click at a point of the view, made once the view has it.
make_vertex() {
  local mark
  mark=$(qv_log_size)
  qv_view_click "$1" "$2"
  qv_wait_new_log "$mark" '^Added vertex' 10 || qv_fail "no vertex made at ($1, $2)"
}

use_simple_create() {
  qv_view_origin "$MAIN"
  qv_view_first_click 1400 300  # off the box: gives the view the keyboard focus
  local mark
  mark=$(qv_log_size)
  xdotool key Tab
  qv_wait_new_log "$mark" '^Active tool SimpleCreate$' 10 || qv_fail "Tab did not choose SimpleCreate"
}

# ---- 1. vertices made, undone and redone, then a kill ----
qv_start_scene "$program" "$scene"
MAIN=$QV_WINDOW
use_simple_create
mark=$(qv_log_size)
for y in 520 570 620 670 720; do make_vertex 600 "$y"; done
backup_holds "$mark" 21 9 "five vertices made"
mark=$(qv_log_size)
key ctrl+z undo
backup_holds "$mark" 20 9 "one Ctrl+Z"
mark=$(qv_log_size)
key ctrl+z undo
key ctrl+z undo
key ctrl+y redo
backup_holds "$mark" 19 9 "two more Ctrl+Z and a Ctrl+Y"
qv_screenshot root "$out/undone.png" || echo "(no screenshot)"
qv_kill

# ---- 2. recovered; a delete undone, then a kill ----
recover_and_save "after the undos"
holds "$scene" 19 9 || qv_fail "the recovery brought back $(vertices_in "$scene") vertices, not the 19 of the last step"
echo "recovered and saved: 19 vertices, 9 faces"
qv_screenshot root "$out/recovered.png" || echo "(no screenshot)"
mark=$(qv_log_size)
key ctrl+a select_allverts
key alt+Down shrink_verts
key ctrl+Delete delete
# The grid's inner vertices go with the faces round them; the selection may
# have been backed up first: the deletion's own backup is the one with
# faces missing.
_qv_deleted() {
  qv_log_since "$mark" | grep -q -E '^Backup ' && [ "$(faces_in "$backup")" -lt 9 ] &&
    [ "$(vertices_in "$backup")" -lt 19 ]
}
qv_until 30 _qv_deleted || qv_fail "no backup of the deletion"
echo "the inner vertices deleted: the backup holds $(vertices_in "$backup") vertices and $(faces_in "$backup") faces"
mark=$(qv_log_size)
key ctrl+z undo
backup_holds "$mark" 19 9 "the delete undone"
qv_kill

# ---- 3. recovered with the faces; back to the state saved, then a kill ----
recover_and_save "after the delete undone"
holds "$scene" 19 9 || qv_fail "the recovery brought back $(vertices_in "$scene") vertices and $(faces_in "$scene") faces, not 19 and 9"
echo "recovered and saved: the faces the undo brought back are there"
use_simple_create
mark=$(qv_log_size)
make_vertex 640 600
backup_holds "$mark" 20 9 "a vertex made after the save"
mark=$(qv_log_size)
key ctrl+z undo
backup_holds "$mark" 19 9 "the vertex undone"
# The mark of unsaved work is kept at the idle after the backup's.
qv_until 10 test ! -e "$QV_DATA/qv_unsaved.txt" ||
  qv_fail "back at the state saved, the work is still marked unsaved"
qv_screenshot root "$out/saved_state.png" || echo "(no screenshot)"
qv_kill
qv_start_program "$program"
[ -z "$(qv_dialogs)" ] || qv_fail "a dialog at start after a kill at the state saved: $(qv_dialogs)"
grep -q -E '^(Recovering backup scene|Nothing to recover)' "$QV_LOG" &&
  qv_fail "the start after a kill at the state saved offered or told a recovery"
echo "killed at the state saved: nothing asked at the next start"
qv_kill
echo "PASS"
