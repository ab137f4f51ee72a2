#!/bin/bash
# SimpleEdit's rectangle marquee in the real window, driven as a user would,
# on a patch of 2 x 2 quads over a wavy reference:
#  1. a drag around two neighbouring vertices, then "sel" (bound to
#     Ctrl+Shift+J): the log lists exactly those two vertices and the edge
#     between them;
#  2. a Shift+Ctrl drag around a third vertex adds it (three vertices, still
#     one edge);
#  3. "soft" on (key S) and the soft radius dragged wider (key D held while
#     the pointer moves right): the unselected vertices near the selection
#     take soft colours.
# The vertices are found on a screenshot as the dots of the net's vertex
# colour. Screenshots, one of them during the drag with the marquee outline,
# are left in the output folder.
#
# usage: simple_edit_marquee_test.sh PROGRAM SCENE_MAKER [OUTPUT_FOLDER]
#   SCENE_MAKER: qv_bench_scene, which writes the patch and its reference.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
maker=$2
out=${3:-$(pwd)/simple_edit_marquee}
mkdir -p "$out"
qv_init

"$maker" --make "$QV_SCRATCH/patch" 4 >/dev/null || qv_fail "cannot write the quad patch"
scene="$QV_SCRATCH/patch/grid.qvs"

start() { qv_start_program "$program" "$@"; }

# The first start installs the configuration; "sel" gets a key for the second.
start
qv_stop 60 || qv_fail "the program did not close within 60 s"
echo "BIND sel 74 0 1 1" >>"$QV_DATA/qv_hotkeys.cfg"
start "$scene"
grep -q '^Shortcut set for sel$' "$QV_LOG" || qv_fail "the binding for \"sel\" was not set"
timeout 5 xdotool windowfocus --sync "$QV_WINDOW" 2>/dev/null
# The pointer away from the patch, wherever the previous test left it: a
# vertex under it would wear the hover colour.
xdotool mousemove 400 300

# The vertex dots: clusters of at least 8 pixels of exactly the vertex
# colour, as "x y" in screen pixels, top row first.
find_vertices() {
  local shot="$QV_SCRATCH/find.png"
  qv_screenshot root "$shot" || return 1
  timeout 30 convert "$shot" -depth 8 rgb:- | python3 -c '
import subprocess, sys
width = int(subprocess.run(["identify", "-format", "%w", sys.argv[1]], capture_output=True,
                           check=True, text=True).stdout)
data = sys.stdin.buffer.read()
# Every pixel of exactly #C8C8C8, row by row.
found = []
i = data.find(b"\xc8\xc8\xc8")
while i >= 0:
    if i % 3 == 0:
        found.append((i // 3 % width, i // 3 // width))
    i = data.find(b"\xc8\xc8\xc8", i + 1)
clusters = []
for x, y in found:
    for c in clusters:
        if abs(c[0] / c[2] - x) < 8 and abs(c[1] / c[2] - y) < 8:
            c[0] += x; c[1] += y; c[2] += 1
            break
    else:
        clusters.append([x, y, 1])
dots = [(round(c[0] / c[2]), round(c[1] / c[2])) for c in clusters if c[2] >= 8]
for x, y in sorted(dots, key=lambda d: (d[1], d[0])):
    print(x, y)
' "$shot"
}
# The net is drawn some time after the view's first painting.
nine_dots() {
  mapfile -t dots < <(find_vertices)
  [ "${#dots[@]}" -eq 9 ]
}
qv_until 15 nine_dots || qv_fail "found ${#dots[@]} vertex dots, not 9: ${dots[*]}"
# The top row of the patch: the three highest dots, left to right.
mapfile -t top < <(printf '%s\n' "${dots[@]:0:3}" | sort -n)
read -r ax ay <<<"${top[0]}"
read -r bx by <<<"${top[1]}"
read -r cx cy <<<"${top[2]}"
echo "top row: ($ax,$ay) ($bx,$by) ($cx,$cy)"

# A drag of the left button from (x0, y0) to (x1, y1), with a screenshot
# while the button is held when asked.
# Each step waits for the view to take it in: the press and the release for
# the tool's line in the log, each motion for the marquee to follow it on
# screen.
drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4 shot=${5:-} mark
  xdotool mousemove "$x0" "$y0"
  sleep 0.3
  mark=$(qv_log_size)
  xdotool mousedown 1
  qv_wait_new_log "$mark" ': lmousedown$' 10 || qv_fail "the view did not take in the press"
  qv_move_and_see $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) || echo "note: no marquee on screen"
  qv_move_and_see "$x1" "$y1" || echo "note: the marquee did not follow"
  [ -n "$shot" ] && { qv_screenshot root "$shot" || qv_fail "screenshot failed"; }
  xdotool mouseup 1
  qv_wait_new_log "$mark" ': lmouseup$' 10 || qv_fail "the view did not take in the release"
}
# Runs "sel" and prints the elements it lists ("vert N", "edge N", "face N").
listing() {
  local mark
  mark=$(qv_log_size)
  qv_keys ctrl+shift+j
  qv_wait_new_log "$mark" '^(vert|edge|face) [0-9]+$' 10 || { echo "none"; return; }
  # The command's time closes its listing.
  qv_wait_new_log "$mark" '^stopwatch ' 10 || { echo "unfinished"; return; }
  qv_log_since "$mark" | grep -E '^(vert|edge|face) [0-9]+$' | sort | tr '\n' ' '
}
count() { grep -o "$1 [0-9]*" <<<"$2" | wc -l; }

# ---- 1. a rectangle around the two left vertices of the top row ----
# Pressed off the reference above the patch, so no element is under it.
left=$((ax - 25)) right=$(((bx + cx) / 2))
top_y=$(( (ay < by ? ay : by) - 30 )) bottom=$(( (ay > by ? ay : by) + 25 ))
drag "$left" "$top_y" "$right" "$bottom" "$out/marquee_drag.png"
first=$(listing)
echo "after the drag: $first"
[ "$(count vert "$first")" -eq 2 ] || qv_fail "the drag did not select exactly two vertices: $first"
[ "$(count edge "$first")" -eq 1 ] || qv_fail "the drag did not select exactly one edge: $first"
[ "$(count face "$first")" -eq 0 ] || qv_fail "the drag selected a face: $first"
qv_screenshot root "$out/two_vertices.png" || qv_fail "screenshot failed"

# ---- 2. Shift+Ctrl around the third vertex of the row adds it ----
xdotool keydown shift keydown ctrl
drag $((cx + 25)) $((cy - 25)) $((cx - 20)) $((cy + 20))
xdotool keyup ctrl keyup shift
second=$(listing)
echo "after the Shift+Ctrl drag: $second"
[ "$(count vert "$second")" -eq 3 ] || qv_fail "the Shift+Ctrl drag did not add a third vertex: $second"
[ "$(count edge "$second")" -eq 1 ] || qv_fail "the Shift+Ctrl drag changed the edges: $second"
for v in $(grep -o 'vert [0-9]*' <<<"$first" | cut -d' ' -f2); do
  grep -q "vert $v " <<<"$second" || qv_fail "vertex $v was dropped by the Shift+Ctrl drag"
done

# ---- 3. soft selection: on, and its radius dragged wider ----
xdotool mousemove 400 300
sleep 0.3
# Both lines are looked for after a mark: start-up logs "softsize=200".
mark=$(qv_log_size)
qv_keys s
qv_wait_new_log "$mark" '^soft=1$' 10 || qv_fail "the key S did not turn \"soft\" on"
mark=$(qv_log_size)
xdotool keydown d
sleep 0.3
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((400 + step * 100)) 300
  sleep 0.1
done
xdotool keyup d
qv_wait_new_log "$mark" '^softsize=[0-9]+$' 10 || qv_fail "the radius drag did not set \"softsize\""
grep -E '^softsize=' "$QV_LOG" | tail -1
soft_shot="$out/soft_colours.png"
# The soft colours run from pale yellow (#FFFF66) at the rim towards magenta;
# near the rim: full red, green above C0, blue 60 to 9F (the selection's own
# colour, #FFD228, is not among them). Shown once the view has been painted
# again.
soft=0
soft_shown() {
  qv_screenshot root "$soft_shot" || qv_fail "screenshot failed"
  soft=$(timeout 30 convert "$soft_shot" -depth 8 rgb:- | python3 -c '
import re, sys
data = sys.stdin.buffer.read()
print(sum(1 for m in re.finditer(b"(?=\xff[\xb0-\xff][\x60-\x9f])", data) if m.start() % 3 == 0))
')
  [ "$soft" -gt 20 ]
}
qv_until 10 soft_shown
echo "soft-coloured pixels: $soft"
[ "$soft" -gt 20 ] || qv_fail "no soft colours in $soft_shot"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "screenshots: $out"
echo "PASS"
