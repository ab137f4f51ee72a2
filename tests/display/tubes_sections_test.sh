#!/bin/bash
# Tubes, Draw's section strokes and the "Tools Keyboard Shortcuts" window,
# driven as a user would on a cylinder reference:
#  1. Tubes: two strokes across the cylinder and a right click build a tube
#     of two rings of eight; the next backup holds 16 vertices, 24 edges
#     and 8 quads;
#  2. Draw: a drag from beside the cylinder across it traces one section
#     stroke, and the "evaluate" hotkey turns it into a ring of vertices;
#  3. "tools_hotkeys" (bound to F10 here) opens the window; Draw's
#     "Evaluate" gets the key J, Ok writes Draw's hotkeys file, and J then
#     evaluates.
# Screenshots are left in the output folder.
#
# usage: tubes_sections_test.sh PROGRAM [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/tubes_sections}
mkdir -p "$out"
qv_init python3

# A cylinder of radius 0.35 about the y axis, standing in the view.
cylinder="$QV_SCRATCH/cylinder.obj"
python3 - "$cylinder" <<'PY'
import math, sys
n, m, r, h = 48, 8, 0.35, 1.0
with open(sys.argv[1], "w") as f:
    for j in range(m + 1):
        for i in range(n):
            a = 2 * math.pi * i / n
            f.write("v %f %f %f\n" % (r * math.cos(a), -h + 2 * h * j / m, r * math.sin(a)))
    for j in range(m + 1):
        for i in range(n):
            a = 2 * math.pi * i / n
            f.write("vn %f 0 %f\n" % (math.cos(a), math.sin(a)))
    k = lambda i, j: j * n + (i % n) + 1
    for j in range(m):
        for i in range(n):
            a, b, c, d = k(i, j), k(i + 1, j), k(i + 1, j + 1), k(i, j + 1)
            f.write("f %d//%d %d//%d %d//%d\n" % (a, a, c, c, b, b))
            f.write("f %d//%d %d//%d %d//%d\n" % (a, a, d, d, c, c))
PY

# The shipped key bindings and F10 for the tools' shortcut window; a file
# the user made is kept by the data provisioning.
mkdir -p "$QV_DATA"
cp "$here/../../Data/Top/qv_hotkeys.cfg" "$QV_DATA/qv_hotkeys.cfg"
echo "BIND tools_hotkeys 349 0 0 0" >>"$QV_DATA/qv_hotkeys.cfg"

# "vertices edges faces quads" of the backup of the untitled scene.
backup_counts() {
  python3 - "$QV_DATA/untitled.bak" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
count = lambda name: len(list(root.find(name))) if root.find(name) is not None else 0
faces = root.find("faces")
quads = 0 if faces is None else sum(1 for f in faces if f.get("numverts", f.get("corners")) == "4")
print(count("vertices"), count("edges"), count("faces"), quads)
PY
}
# Waits for the backups written after the mark (the file had the version
# given then) until one passes the check, which gets "vertices edges faces
# quads"; prints the counts of the last one read. At most 20 s.
BACKUP="$QV_DATA/untitled.bak"
wait_backup() {
  local mark=$1 version=$2 check=$3 counts="" end=$((SECONDS + 20))
  while ((SECONDS < end)); do
    qv_wait_backup "$mark" "$BACKUP" "$version" $((end - SECONDS)) || break
    version=$(qv_file_version "$BACKUP")
    counts=$(backup_counts)
    # shellcheck disable=SC2086
    $check $counts && break
  done
  echo "$counts"
  [ -n "$counts" ]
}
is_tube() { [ "$1 $2 $3" = "16 24 8" ]; }
more_vertices_than() { [ "${2:-0}" -gt "$1" ]; }
focus_main() {
  timeout 5 xdotool windowactivate --sync "$MAIN" 2>/dev/null || timeout 5 xdotool windowfocus "$MAIN"
  sleep 0.3
}
# A left drag in the view from (x0, y) to (x1, y) in steps of 20 pixels.
drag() {
  local x0=$1 x1=$2 y=$3 x step=20
  [ "$x1" -lt "$x0" ] && step=-20
  xdotool mousemove "$x0" "$y" && sleep 0.2
  xdotool mousedown 1 && sleep 0.2
  for ((x = x0; (step > 0 && x < x1) || (step < 0 && x > x1); x += step)); do
    xdotool mousemove "$x" "$y"
    sleep 0.03
  done
  xdotool mousemove "$x1" "$y" && sleep 0.2
  xdotool mouseup 1 && sleep 0.3
}
tab_to() {
  local tool=$1 tick mark
  for ((tick = 0; tick < 7; ++tick)); do
    grep -q -x "Active tool $tool" <(tail -n 3 "$QV_LOG") && return 0
    mark=$(qv_log_size)
    xdotool key --clearmodifiers Tab
    qv_wait_new_log "$mark" '^Active tool ' 10 || return 1
    tail -c +$((mark + 1)) "$QV_LOG" | grep -q -x "Active tool $tool" && return 0
  done
  return 1
}

qv_start "$program" "$cylinder"
qv_wait_main_window 60 || qv_fail "no main window within 60 s"
qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish within 60 s"
sleep 1
MAIN=$QV_WINDOW
focus_main

# 1. Tubes: two strokes across the cylinder, then the right button.
tab_to Tubes || qv_fail "Tab did not reach Tubes"
mark=$(qv_log_size)
drag 620 980 500
drag 620 980 760
qv_wait_new_log "$mark" '^Valid section\.\.\.$' 5 || qv_fail "no valid Tubes section"
[ "$(tail -c +$((mark + 1)) "$QV_LOG" | grep -c -x 'Valid section\.\.\.')" = 2 ] ||
  qv_fail "the two strokes did not make two sections"
qv_screenshot root "$out/tubes_strokes.png" || qv_fail "screenshot failed"
mark=$(qv_log_size)
version=$(qv_file_version "$BACKUP")
xdotool mousemove 1200 300 click 3
counts=$(wait_backup "$mark" "$version" is_tube) || qv_fail "no backup after the tube"
echo "tube backup: $counts"
read -r verts edges faces quads <<<"$counts"
[ "$verts $edges $faces" = "16 24 8" ] || qv_fail "the tube has $verts vertices, $edges edges, $faces faces"
qv_screenshot root "$out/tubes_built.png" || qv_fail "screenshot failed"

# 2. Draw: a section drag from beside the cylinder across it, then evaluate.
focus_main
tab_to Draw || qv_fail "Tab did not reach Draw"
mark=$(qv_log_size)
drag 560 1040 640
qv_wait_new_log "$mark" '^Created 1 sketchlines' 20 || qv_fail "the drag made no section stroke"
qv_screenshot root "$out/draw_section.png" || qv_fail "screenshot failed"
mark=$(qv_log_size)
version=$(qv_file_version "$BACKUP")
xdotool key --clearmodifiers v
ring_made() { more_vertices_than $((verts + 3)) "$@"; }
counts=$(wait_backup "$mark" "$version" ring_made) || qv_fail "no backup after evaluating"
echo "section backup: $counts"
read -r verts2 _ <<<"$counts"
[ "$verts2" -gt $((verts + 3)) ] || qv_fail "evaluating the section made no ring ($verts2 vertices)"
qv_screenshot root "$out/draw_evaluated.png" || qv_fail "screenshot failed"

# 3. The tools' shortcut window: Draw's "Evaluate" gets J.
mark=$(qv_log_size)
xdotool key --clearmodifiers F10
qv_wait_window '^Tools Keyboard Shortcuts$' 10 || qv_fail "tools_hotkeys opened no window"
KEYS=$QV_WINDOW
sleep 0.5
qv_screenshot root "$out/shortcuts.png" || qv_fail "screenshot failed"
eval "$(xdotool getwindowgeometry --shell "$KEYS")"
WX=$X WY=$Y
# Without a window manager the new window does not get the keyboard by
# itself: it is given the focus, as a window manager would on a click.
focus_keys() {
  timeout 5 xdotool windowfocus --sync "$KEYS" 2>/dev/null
  sleep 0.2
}
# The combo box: open its list, step down to Draw, take it.
focus_keys
xdotool mousemove $((WX + 100)) $((WY + 16)) click 1
sleep 0.8
xdotool key Down Down Return
sleep 0.5
qv_screenshot root "$out/shortcuts_draw.png" || qv_fail "screenshot failed"
# The first hotkey of the list, then down to "Evaluate" (the twelfth).
focus_keys
xdotool mousemove $((WX + 60)) $((WY + 45)) click 1
sleep 0.3
for ((k = 0; k < 11; ++k)); do xdotool key Down; sleep 0.1; done
sleep 0.3
qv_screenshot root "$out/shortcuts_evaluate.png" || qv_fail "screenshot failed"
# The capture box takes J; Assign, then Ok.
focus_keys
xdotool mousemove $((WX + 90)) $((WY + 304)) click 1
sleep 0.3
xdotool key j
sleep 0.3
qv_screenshot root "$out/shortcuts_captured.png" || qv_fail "screenshot failed"
xdotool mousemove $((WX + 45)) $((WY + 332)) click 1
sleep 0.3
mark=$(qv_log_size)
xdotool mousemove $((WX + 90)) $((WY + 361)) click 1
qv_wait_new_log "$mark" '^Saving [0-9]+ tool hotkeys for Draw$' 10 || qv_fail "Ok saved no hotkeys"
for tool in SimpleEdit SimpleCreate Draw Bridge Tubes Brush Extrude; do
  qv_wait_new_log "$mark" "^Saving [0-9]+ tool hotkeys for $tool\$" 5 || qv_fail "Ok did not save $tool's hotkeys"
done
grep -q -x 'evaluate 1 74 0 0 0' "$QV_DATA/Data/Tools/Draw/hotkeys" ||
  qv_fail "Draw's hotkeys file does not bind J to evaluate: $(grep -A0 evaluate "$QV_DATA/Data/Tools/Draw/hotkeys")"

# J evaluates a new section.
focus_main
mark=$(qv_log_size)
drag 560 1040 420
qv_wait_new_log "$mark" '^Created 1 sketchlines' 20 || qv_fail "the second drag made no section stroke"
mark=$(qv_log_size)
version=$(qv_file_version "$BACKUP")
xdotool key --clearmodifiers j
second_ring_made() { more_vertices_than "$verts2" "$@"; }
counts=$(wait_backup "$mark" "$version" second_ring_made) || qv_fail "J did not evaluate"
echo "after J: $counts"
read -r verts3 _ <<<"$counts"
[ "$verts3" -gt "$verts2" ] || qv_fail "J made no new vertices ($verts3)"
qv_screenshot root "$out/rebound_evaluate.png" || qv_fail "screenshot failed"

qv_stop 60 || qv_fail "the program did not end"
echo "PASS"
