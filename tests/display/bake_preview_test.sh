#!/usr/bin/env bash
# The subdivision preview in the shipped program, from its menus, on a scene
# of 3 x 3 quads in front of the bunny:
#  1. Subdivision > Preview subdivides the scene (the counts in the log),
#     switches the view's edges, faces and reference off and draws the
#     smooth surface instead (the view's picture changes);
#  2. Subdivision > Preview once more switches it off and gives the view's
#     edges, faces and reference back;
#  3. with the preview shown again, Bake > Generate Maps switches it off
#     first;
#  4. Subdivision > Save with a path typed into its dialog writes the file;
#  5. with the preview shown, File > Clear Scene (Ctrl+N) leaves no faces:
#     the preview goes, the view's edges, faces and reference come back and
#     the smooth surface leaves the view.
# Screenshots go to the output folder.
#
# usage: bake_preview_test.sh <qorvane program> <bunny mesh> [output folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
out=${3:-$(pwd)/bake_preview}
mkdir -p "$out"
qv_require_file "$mesh" "test mesh"
qv_init xprop

# The scene: a 4 x 4 grid of vertices on z = 5 in the bunny's own units,
# with uvs (Generate Maps refuses a scene without them).
scene="$QV_SCRATCH/scenes/grid.qvs"
qv_write_grid_scene "$scene" "$mesh" 3 -3 1 2 5 0 0.333333333333
saved="$QV_SCRATCH/meshes/my subdivision.obj"
mkdir -p "$(dirname "$saved")"

# The Subdivision menu stands three to the left of Help (Bake and the
# Morpher's menu between them).
subdivision_menu() { qv_focus_at "$MAIN"; qv_menu_bar alt+h Left Left Left "$@" || qv_fail "the Subdivision menu failed ($*)"; }
shot() { sleep 0.5; qv_screenshot "$MAIN" "$out/$1.png" || qv_fail "screenshot $1 failed"; }
# The commands the view's three check items ran since the mark, in order.
view_commands() { qv_log_since "$1" | grep -E '^view_(net|mesh|ref)$' | tr '\n' ' '; }

qv_start_scene "$program" "$scene"
MAIN=$QV_WINDOW
sleep 1
shot before

# ---- 1. Preview on ----
mark=$(qv_log_size)
subdivision_menu Return
qv_wait_new_log "$mark" '^Final subdivision face count:576$' 60 || qv_fail "no preview of 576 faces: $(qv_log_since "$mark" | tail -5)"
qv_wait_new_log "$mark" '^view_ref$' 30 || qv_fail "the preview left the reference on"
[ "$(view_commands "$mark")" = "view_net view_mesh view_ref " ] || qv_fail "the preview ran: $(view_commands "$mark")"
shot preview
[ "$(qv_differing_pixels "$out/before.png" "$out/preview.png")" -gt 5000 ] || qv_fail "the preview changed too little of the view"
echo "1. preview shown: $(qv_log_since "$mark" | grep -E '^Final subdivision (vertex|face)' | tr '\n' ' ')"

# ---- 2. Preview off ----
mark=$(qv_log_size)
subdivision_menu Return
qv_wait_new_log "$mark" '^Cleanup subdiv video data\.\.\.$' 30 || qv_fail "the preview was not switched off"
qv_wait_new_log "$mark" '^view_ref$' 30 || qv_fail "the reference did not come back"
[ "$(view_commands "$mark")" = "view_net view_mesh view_ref " ] || qv_fail "switching off ran: $(view_commands "$mark")"
shot after
[ "$(qv_differing_pixels "$out/before.png" "$out/after.png")" -lt 2000 ] || qv_fail "the view did not come back as it was"
echo "2. preview off, the view as before"

# ---- 3. Generate Maps switches a shown preview off first ----
mark=$(qv_log_size)
subdivision_menu Return
qv_wait_new_log "$mark" '^Final subdivision face count:576$' 60 || qv_fail "no second preview"
mark=$(qv_log_size)
qv_bake_menu "$MAIN" Return
qv_wait_new_log "$mark" '^Cleanup subdiv video data\.\.\.$' 30 || qv_fail "Generate Maps left the preview on"
qv_log_since "$mark" | grep -n -E '^(genmaps|subdpreview|Cleanup subdiv video data\.\.\.)$' >"$QV_SCRATCH/order.txt"
head -1 "$QV_SCRATCH/order.txt" | grep -q 'genmaps' || qv_fail "the log does not start with genmaps"
grep -q 'subdpreview' "$QV_SCRATCH/order.txt" || qv_fail "Generate Maps did not run subdpreview"
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window: $(qv_dialogs)"
echo "3. Generate Maps switched the preview off"
# Whatever window Generate Maps opened stays; the view gets the keys again.
sleep 1

# ---- 4. Save, the path typed into the dialog ----
mark=$(qv_log_size)
subdivision_menu Down Down Return
qv_wait_dialog '^Save subdivision as$' 20 || qv_fail "no \"Save subdivision as\" dialog"
dialog=$QV_WINDOW
timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null
sleep 0.5
qv_keys ctrl+a
timeout 10 xdotool type --delay 20 "$saved"
sleep 0.3
qv_answer "$dialog" Return 10 || qv_fail "the save dialog did not close"
qv_wait_new_log "$mark" "^Writing ${saved//./\\.}\$" 60 || qv_fail "nothing was written: $(qv_log_since "$mark" | tail -5)"
qv_wait_new_log "$mark" '^done$' 30 || qv_fail "the writer did not finish"
qv_until 10 test -s "$saved" || qv_fail "no file at $saved"
head -1 "$saved" | grep -q -x 'g subd' || qv_fail "the file does not start with \"g subd\""
faces=$(grep -c '^f ' "$saved")
[ "$faces" -eq 576 ] || qv_fail "the file holds $faces faces"
echo "4. saved $(grep -c '^v ' "$saved") vertices and $faces faces"

# ---- 5. Clear Scene with the preview shown ----
mark=$(qv_log_size)
subdivision_menu Return
qv_wait_new_log "$mark" '^Final subdivision face count:576$' 60 || qv_fail "no third preview"
shot preview_again
mark=$(qv_log_size)
qv_focus_at "$MAIN"
qv_keys ctrl+n
qv_wait_new_log "$mark" '^Bake: the scene has no faces, the subdivision preview is switched off$' 30 ||
  qv_fail "Clear Scene left the preview on: $(qv_log_since "$mark" | tail -8)"
qv_wait_new_log "$mark" '^Cleanup subdiv video data\.\.\.$' 30 || qv_fail "the preview's buffers stayed"
qv_wait_new_log "$mark" '^view_ref$' 30 || qv_fail "the reference did not come back after Clear Scene"
[ "$(view_commands "$mark")" = "view_net view_mesh view_ref " ] || qv_fail "Clear Scene ran: $(view_commands "$mark")"
shot cleared
[ "$(qv_differing_pixels "$out/preview_again.png" "$out/cleared.png")" -gt 5000 ] ||
  qv_fail "the smoothed mesh stayed in the view after Clear Scene"
echo "5. Clear Scene switched the preview off"

qv_stop 60 || qv_fail "the program did not close within 60 s"
echo "PASS"
