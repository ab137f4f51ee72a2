#!/bin/bash
# The Draw tool driven as a user would, on a flat square reference:
#  1. two Tab presses in the main window make Draw active;
#  2. three presses of the "decreasepoints" key take the points per stroke
#     from 8 to 5 ("Numpoints is 5");
#  3. three horizontal drags draw line strokes, the "drawloft" key switches
#     to loft strokes and one vertical drag crosses the three lines;
#  4. the "evaluate" key builds the patch: the next backup holds 15
#     vertices, 22 edges and 8 quads;
#  5. Ctrl+Z takes the patch back and Shift+C ("clearall") clears every
#     stroke, loft strokes included: the next stroke is line 0 again;
#  6. three lines a pixel apart and a loft across them evaluate into a
#     patch whose rows the merge welds together (fewer than 15 vertices):
#     the view right after the evaluation, its counts included, is the
#     picture a later redraw gives;
#  7. three line strokes across and three up, drawn quickly (three pointer
#     moves a stroke) and then slowly (forty), each evaluate into one vertex
#     per crossing: 9 vertices, 12 edges and 4 quads.
# Screenshots are left in the output folder.
#
# usage: draw_display_test.sh PROGRAM [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/draw}
mkdir -p "$out"
qv_init

# A 2 x 2 square of 10 x 10 quads in the plane z = 0.
plane="$QV_SCRATCH/plane.obj"
python3 - "$plane" <<'PY' || qv_fail "cannot write the reference"
import sys
n = 10
with open(sys.argv[1], "w") as f:
    for j in range(n + 1):
        for i in range(n + 1):
            f.write("v %f %f 0\n" % (-1 + 2 * i / n, -1 + 2 * j / n))
    for j in range(n):
        for i in range(n):
            a = j * (n + 1) + i + 1
            f.write("f %d %d %d %d\n" % (a, a + 1, a + n + 2, a + n + 1))
PY

key() { xdotool key --clearmodifiers "$1" && sleep 0.3; }
# A left drag in steps of 10 pixels.
drag() {
  local steps=$((($3 - $1 + $4 - $2) / 10))
  [ "$steps" -lt 0 ] && steps=$((-steps))
  drag_in "$steps" "$@"
}
# A left drag in the given number of pointer moves.
drag_in() {
  local steps=$1 x0=$2 y0=$3 x1=$4 y1=$5 k
  xdotool mousemove "$x0" "$y0" && sleep 0.2
  xdotool mousedown 1 && sleep 0.1
  for ((k = 1; k <= steps; ++k)); do
    xdotool mousemove $((x0 + (x1 - x0) * k / steps)) $((y0 + (y1 - y0) * k / steps))
    sleep 0.03
  done
  sleep 0.1
  xdotool mouseup 1 && sleep 0.3
}
count() { grep -c -E "$1" "$2"; }

qv_start "$program" "$plane"
qv_wait_main_window 60 || qv_fail "no main window within 60 s"
qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish within 60 s"
qv_wait_log '^Loaded reference model ' 60 || qv_fail "the reference was not loaded"
sleep 1
MAIN=$QV_WINDOW

# 1. Draw is the third tool.
timeout 5 xdotool windowactivate --sync "$MAIN" 2>/dev/null || timeout 5 xdotool windowfocus "$MAIN"
sleep 0.5
mark=$(qv_log_size)
key Tab
key Tab
qv_wait_new_log "$mark" '^Active tool Draw$' 10 || qv_fail "two Tab presses did not make Draw active"

# 2. The point count acts on key release.
xdotool mousemove 800 620
mark=$(qv_log_size)
for k in 1 2 3; do key minus; done
qv_wait_new_log "$mark" '^Numpoints is 5$' 10 || qv_fail "the points per stroke did not step to 5"

# 3. The square stands in the middle of the view, about 300 pixels wide.
mark=$(qv_log_size)
drag 700 520 960 520
drag 700 620 960 620
drag 700 720 960 720
qv_wait_new_log "$mark" '^Start line 2$' 10 || qv_fail "three drags did not draw three strokes"
key 2
drag 830 460 830 780
qv_wait_new_log "$mark" '^Start loft line 3$' 10 || qv_fail "the loft stroke was not started"
qv_screenshot root "$out/strokes.png" || qv_fail "screenshot failed"

# 4. Evaluate; the backup follows the modified scene. Read when written out,
# and again on each later write until it holds the patch.
backup="$QV_DATA/untitled.bak"
mark=$(qv_log_size)
version=$(qv_file_version "$backup")
key v
qv_wait_new_log "$mark" '^Done Stitching Results$' 20 || qv_fail "the evaluation did not run"
patch_counts() {
  vertices=$(count '<vertex ' "$backup")
  edges=$(count '<edge ' "$backup")
  quads=$(count '<face [^>]*numverts="4"' "$backup")
}
# wait_counts V E Q: reads the backup's counts on each write after $mark
# (newer than $version) until they are V vertices, E edges and Q quads, or
# 20 seconds have passed; leaves the last counts read.
wait_counts() {
  vertices=0 edges=0 quads=0
  local end=$((SECONDS + 20))
  while ((SECONDS < end)); do
    qv_wait_backup "$mark" "$backup" "$version" $((end - SECONDS)) || break
    version=$(qv_file_version "$backup")
    patch_counts
    [ "$vertices" -eq "$1" ] && [ "$edges" -eq "$2" ] && [ "$quads" -eq "$3" ] && break
  done
}
wait_counts 15 22 8
[ -f "$backup" ] || qv_fail "no backup was written"
qv_screenshot root "$out/patch.png" || qv_fail "screenshot failed"
echo "backup: $vertices vertices, $edges edges, $quads quads"
[ "$vertices" -eq 15 ] && [ "$edges" -eq 22 ] && [ "$quads" -eq 8 ] ||
  qv_fail "the patch is $vertices vertices, $edges edges, $quads quads, not 15, 22 and 8"

# 5. Back to the empty scene, and every stroke cleared.
mark=$(qv_log_size)
version=$(qv_file_version "$backup")
key ctrl+z
qv_wait_new_log "$mark" '^undo$' 10 || qv_fail "Ctrl+Z ran nothing"
xdotool mousemove 800 620
key shift+c
mark=$(qv_log_size)
key 1
drag 760 600 900 600
qv_wait_new_log "$mark" '^Start line 0$' 10 || qv_fail "Shift+C left strokes behind"

# 6. Rows closer than the merge distance.
drag 760 601 900 601
drag 760 602 900 602
key 2
drag 830 570 830 640
qv_wait_new_log "$mark" '^Start loft line 3$' 10 || qv_fail "the close strokes were not drawn"
mark=$(qv_log_size)
xdotool mousemove 1300 300
key v
qv_wait_new_log "$mark" '^Done Stitching Results$' 20 || qv_fail "the second evaluation did not run"
qv_wait_backup "$mark" "$backup" "$version" 20 || qv_fail "no backup after the second evaluation"
sleep 1
patch_counts
echo "welded patch: $vertices vertices, $edges edges"
[ "$vertices" -gt 0 ] && [ "$vertices" -lt 15 ] ||
  qv_fail "the close rows gave $vertices vertices: nothing was welded"
# The overlay's counts and the patch, now and after a redraw.
view_parts() {
  qv_screenshot root "$QV_SCRATCH/view.png" || return 1
  convert "$QV_SCRATCH/view.png" -crop 260x130+40+70 +repage "$QV_SCRATCH/counts_$1.png" &&
    convert "$QV_SCRATCH/view.png" -crop 500x400+580+420 +repage "$QV_SCRATCH/patch_$1.png" &&
    cp "$QV_SCRATCH/view.png" "$out/welded_$1.png"
}
view_parts after_evaluation || qv_fail "screenshot failed"
xdotool mousemove 1300 1150
sleep 0.5
xdotool mousemove 1300 300
sleep 1
view_parts redrawn || qv_fail "screenshot failed"
for part in counts patch; do
  differ=$(compare -metric AE "$QV_SCRATCH/${part}_after_evaluation.png" \
    "$QV_SCRATCH/${part}_redrawn.png" null: 2>&1 | cut -d' ' -f1)
  [ "$differ" = "0" ] || qv_fail "the $part drawn after the evaluation differ from a redraw ($differ pixels)"
done

# 7. A grid of three by three crossing strokes, 55 pixels apart.
grid() {
  local steps=$1 r
  for r in -55 0 55; do drag_in "$steps" 742 $((620 + r)) 918 $((620 + r)); done
  for r in -55 0 55; do drag_in "$steps" $((830 + r)) 532 $((830 + r)) 708; done
}
for steps in 3 40; do
  xdotool mousemove 1300 300
  mark=$(qv_log_size)
  key ctrl+z
  qv_wait_new_log "$mark" '^undo$' 10 || qv_fail "Ctrl+Z ran nothing before the grid"
  key shift+c
  key 1
  mark=$(qv_log_size)
  grid "$steps"
  qv_wait_new_log "$mark" '^Start line 5$' 10 || qv_fail "the grid's six strokes were not drawn"
  xdotool mousemove 1300 300
  mark=$(qv_log_size)
  version=$(qv_file_version "$backup")
  key v
  qv_wait_new_log "$mark" '^Done Stitching Results$' 20 || qv_fail "the grid was not evaluated"
  wait_counts 9 12 4
  qv_screenshot root "$out/grid_$steps.png" || qv_fail "screenshot failed"
  echo "grid drawn in $steps moves a stroke: $vertices vertices, $edges edges, $quads quads"
  [ "$vertices" -eq 9 ] && [ "$edges" -eq 12 ] && [ "$quads" -eq 4 ] ||
    qv_fail "the grid drawn in $steps moves is $vertices vertices, $edges edges, $quads quads, not 9, 12 and 4"
done

qv_stop 60 || qv_fail "the program did not end"
echo "PASS"
