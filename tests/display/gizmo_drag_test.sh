#!/usr/bin/env bash
# SimpleEdit's transform gizmo in the real window, under the default camera:
# two vertices one above the other are made with SimpleCreate on the box's
# left face and selected; a drag of the gizmo's move circle moves both (the
# next automatic backup, written for the undo step "multiple transform",
# shows them moved and the counts unchanged); a drag of the "scale h" square
# from about 79 to 158 pixels right of the centre scales the pair along the
# screen's horizontal, which leaves a vertical pair where it was.
# Screenshots of the gizmo go to the output folder.
#
# usage: gizmo_drag_test.sh <qorvane program> <box mesh> <output folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
out=${3:-$(pwd)/gizmo_drag}
mkdir -p "$out"
qv_require_file "$mesh" "test mesh"
qv_init python3

qv_start_program "$program" "$mesh"
MAIN=$QV_WINDOW
qv_view_origin "$MAIN"

# Points on the box's left face, in the window.
PX=600
TOP_Y=560
LOW_Y=720
MID_Y=$(((TOP_Y + LOW_Y) / 2))

at() { qv_view_at "$@"; }
click() { qv_view_click "$@"; }
# Moves the pointer and waits until the screen near it shows the view has
# taken the motion in (a handle of the gizmo lit or dark under it, the
# marquee or the gizmo following it).
hover() {
  qv_move_and_see $((QV_VIEW_X + $1)) $((QV_VIEW_Y + $2)) ||
    echo "note: nothing changed on screen at ($1, $2)"
}
# A left drag through the points given as "x y" pairs, each taken in and
# shown before the next.
drag() {
  local mark
  mark=$(qv_log_size)
  at "$1" "$2"
  xdotool mousedown 1
  qv_view_took "$mark" lmousedown
  shift 2
  while [ $# -ge 2 ]; do
    hover "$1" "$2"
    shift 2
  done
  xdotool mouseup 1
  qv_view_took "$mark" lmouseup
}
backup="$QV_DATA/untitled.bak"
# The vertex positions and the counts of the backup, one "x y z" a line
# and then "vertices edges".
read_backup() {
  python3 - "$backup" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
vs = root.findall("./vertices/vertex")
for v in vs:
    print(v.get("x"), v.get("y"), v.get("z"))
print(len(vs), len(root.findall("./edges/edge")))
PY
}
# Waits for the next backup after the mark and reads it: the first of the
# pair may catch the first vertex alone, later ones are read again until they
# hold the pair and its edge.
LOG_MARK=0
BACKUP_VERSION=""
mark_log() {
  LOG_MARK=$(qv_log_size)
  BACKUP_VERSION=$(qv_file_version "$backup")
}
next_backup() {
  local tries
  for ((tries = 0; tries < 4; ++tries)); do
    qv_wait_backup "$LOG_MARK" "$backup" "$BACKUP_VERSION" 10 || return 1
    BACKUP_VERSION=$(qv_file_version "$backup")
    read_backup >"$1" 2>/dev/null && [ "$(tail -n 1 "$1")" = "2 1" ] && return 0
  done
  return 1
}
# Largest coordinate difference between two backups' vertices.
largest_change() {
  paste -d ' ' <(head -n 2 "$1") <(head -n 2 "$2") |
    awk '{ for (k = 1; k <= 3; ++k) { d = $k - $(k + 3); if (d < 0) d = -d; if (d > m) m = d } }
         END { printf "%.6f\n", m }'
}

# ---- the pair, with SimpleCreate ----
timeout 5 xdotool windowfocus --sync "$MAIN" 2>/dev/null
qv_view_first_click 1400 300  # off the box: gives the view the keyboard focus
# The tool lines are looked for after a mark: SimpleEdit's is in the log
# from the start already.
tool_mark=$(qv_log_size)
xdotool key Tab
qv_wait_new_log "$tool_mark" '^Active tool SimpleCreate$' 10 || qv_fail "Tab did not choose SimpleCreate"
mark_log
click "$PX" "$TOP_Y"
click "$PX" "$LOW_Y"
qv_wait_new_log "$LOG_MARK" '^Added edge between 0 and 1$' 10 || qv_fail "SimpleCreate made no edge"
next_backup "$out/made.txt" || qv_fail "no backup of the new pair"
tool_mark=$(qv_log_size)
click 1400 300 3  # the right release goes back to SimpleEdit
qv_wait_new_log "$tool_mark" '^Active tool SimpleEdit$' 10 || qv_fail "no switch back to SimpleEdit"

# ---- rectangle-selected: the gizmo appears between them ----
drag $((PX - 50)) $((TOP_Y - 40)) $((PX)) $((MID_Y)) $((PX + 50)) $((LOW_Y + 40))
hover $((PX + 5)) "$MID_Y"
at "$PX" "$MID_Y"
qv_screenshot root "$out/selected.png" || qv_fail "screenshot failed"

# ---- a drag of the move circle ----
mark_log
drag "$PX" "$MID_Y" $((PX + 15)) "$MID_Y" $((PX + 30)) $((MID_Y + 5)) $((PX + 45)) $((MID_Y + 5)) \
  $((PX + 60)) "$MID_Y"
next_backup "$out/moved.txt" || qv_fail "no backup after the move"
qv_screenshot root "$out/moved.png" || qv_fail "screenshot failed"
moved=$(largest_change "$out/made.txt" "$out/moved.txt")
echo "move: largest coordinate change $moved"
awk -v d="$moved" 'BEGIN { exit !(d > 0.02) }' || qv_fail "the move drag left the pair in place"

# ---- a drag of the "scale h" square, 79 to 158 pixels right of the centre ----
CX=$((PX + 60))
# On the way from the centre to the square the pointer crosses the gap
# outside the rings, where no handle is under it and the centre is taken
# again from the vertices as they were dropped onto the surface.
at $((CX + 5)) "$MID_Y"
hover $((CX + 52)) "$MID_Y"
hover $((CX + 79)) "$MID_Y"
qv_screenshot root "$out/scale_h_hover.png" || qv_fail "screenshot failed"
mark_log
drag $((CX + 79)) "$MID_Y" $((CX + 100)) "$MID_Y" $((CX + 130)) "$MID_Y" $((CX + 158)) "$MID_Y"
next_backup "$out/scaled.txt" || qv_fail "no backup after the scale"
scaled=$(largest_change "$out/moved.txt" "$out/scaled.txt")
echo "scale h: largest coordinate change $scaled"
awk -v d="$scaled" 'BEGIN { exit !(d < 0.005) }' ||
  qv_fail "a horizontal scale moved a vertical pair by $scaled"

qv_stop 60 || qv_fail "the program did not close within 60 s"
echo "PASS"
