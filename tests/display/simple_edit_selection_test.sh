#!/bin/bash
# SimpleEdit driven as a user would, on a flat square reference:
#  1. a right click switches to SimpleCreate, whose clicks make a quad patch
#     (four vertices, the loop closed with Ctrl), and a right click back;
#  2. a click selects a vertex, a Shift click adds another (their markers
#     take the selection colour, the other two keep theirs);
#  3. a click on a third vertex and a drag move it alone: the next backup
#     shows that one vertex moved, still on the reference's surface;
#  4. Ctrl + double click near the middle of an edge runs "select_ring";
#  5. a right click makes SimpleCreate active.
# Screenshots are left in the output folder.
#
# usage: simple_edit_selection_test.sh PROGRAM [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/simple_edit_selection}
mkdir -p "$out"
qv_init python3

# A flat square of 128 triangles in the plane z = 0.
plane="$QV_SCRATCH/plane.obj"
python3 - "$plane" <<'EOF' || qv_fail "cannot write the reference"
import sys
n = 8
with open(sys.argv[1], "w") as f:
    for j in range(n + 1):
        for i in range(n + 1):
            f.write("v %f %f 0\n" % (-1 + 2 * i / n, -1 + 2 * j / n))
    f.write("g ground\n")
    for j in range(n):
        for i in range(n):
            a = j * (n + 1) + i + 1
            f.write("f %d %d %d\nf %d %d %d\n" % (a, a + 1, a + n + 2, a, a + n + 2, a + n + 1))
EOF

# Clicks end when the tool has logged the release: the next one is sent only
# once the view has taken this one in.
click() {  # x y [modifier]
  local mark
  mark=$(qv_log_size)
  xdotool mousemove "$1" "$2" && sleep 0.3 || return 1
  if [ -n "${3:-}" ]; then
    xdotool keydown "$3" && xdotool click 1 && xdotool keyup "$3"
  else
    xdotool click 1
  fi || return 1
  qv_wait_new_log "$mark" ': lmouseup$' 10
}
right_click() {
  local mark
  mark=$(qv_log_size)
  xdotool mousemove "$1" "$2" && sleep 0.3 && xdotool click 3 &&
    qv_wait_new_log "$mark" ': rmouseup$' 10
}
# The commonest colour of the 7 x 7 pixels around a point of the last
# screenshot: on a vertex, its marker's colour.
marker() {
  timeout 30 convert "$shot" -crop "7x7+$(($1 - 3))+$(($2 - 3))" -depth 8 txt:- |
    awk 'NR > 1 { print $3 }' | sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }'
}
# The backup after the given one: complete, and different from it.
backup="$QV_DATA/untitled.bak"
wait_new_backup() {
  local previous=$1 tick
  for ((tick = 0; tick < 40; ++tick)); do
    if [ -f "$backup" ] && grep -q '</qorvanescene>' "$backup" && ! cmp -s "$backup" "$previous"; then
      return 0
    fi
    qv_running || return 1
    sleep 0.25
  done
  return 1
}

qv_start "$program" "$plane"
qv_wait_main_window 60 || qv_fail "no main window within 60 s"
qv_wait_log '^Ready$' 60 || qv_fail "the reference was not loaded within 60 s"
qv_wait_log '^3D view painted$' 30 || qv_fail "the 3D view was not painted within 30 s"
qv_wait_log '^Active tool SimpleEdit$' 10 || qv_fail "SimpleEdit is not active after start-up"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$QV_WINDOW")"
# The patch's corners A B C D (clockwise from the top left) around a point
# a little right of and below the middle of the window, where the square
# lies; zoomed in so that the snap distance spans a few pixels.
cx=$((X + WIDTH / 2 + 20)) cy=$((Y + HEIGHT / 2 + 20)) h=60
ax=$((cx - h)) ay=$((cy - h)) bx=$((cx + h)) by=$((cy - h))
cxx=$((cx + h)) cyy=$((cy + h)) dx=$((cx - h)) dy=$((cy + h))
xdotool mousemove "$cx" "$cy"
for ((i = 0; i < 12; ++i)); do xdotool click 4; sleep 0.15; done
sleep 1

# 1. The patch, made with SimpleCreate.
mark=$(qv_log_size)
right_click "$cx" "$cy" || qv_fail "right click failed"
qv_wait_new_log "$mark" '^Active tool SimpleCreate$' 10 || qv_fail "a right click did not switch to SimpleCreate"
for corner in "$ax $ay" "$bx $by" "$cxx $cyy" "$dx $dy"; do
  click $corner || qv_fail "click failed"
done
click "$ax" "$ay" ctrl || qv_fail "click failed"
qv_wait_new_log "$mark" '^Added edge between 3 and 0$' 10 || qv_fail "the patch was not closed"
mark=$(qv_log_size)
right_click "$cx" "$cy" || qv_fail "right click failed"
qv_wait_new_log "$mark" '^Active tool SimpleEdit$' 10 || qv_fail "a right click did not switch back to SimpleEdit"
# Each click of SimpleCreate was an edit with a backup of its own: the one
# wanted holds the closed patch.
patch_backed_up() {
  [ -f "$backup" ] && cp "$backup" "$QV_SCRATCH/before.bak" &&
    [ "$(grep -c '<vertex ' "$QV_SCRATCH/before.bak")" -eq 4 ] &&
    [ "$(grep -c '<face ' "$QV_SCRATCH/before.bak")" -eq 1 ]
}
qv_until 10 patch_backed_up || qv_fail "no backup of the closed patch"
# The transform gizmo would stand over B once two vertices are selected:
# "transform" off (its key, T) keeps the markers in sight.
xdotool key t
sleep 0.3

# 2. Click A, Shift click B: a pixel outward of each corner, where the
# vertex is nearer than the snap distance and no edge has a foot.
click $((ax - 2)) $((ay - 2)) || qv_fail "click failed"
click $((bx + 2)) $((by - 2)) shift || qv_fail "click failed"
# Away from the patch, so that no marker wears the hover highlight. The
# screen is looked at again until it shows the outcome (the view paints
# after it has taken the events in), at most 10 s.
xdotool mousemove $((cx - 3 * h)) $((cy + 2 * h))
shot="$out/two_selected.png"
two_selected() {
  qv_screenshot root "$shot" || qv_fail "screenshot failed"
  selected=$(marker "$ax" "$ay") unselected=$(marker "$cxx" "$cyy")
  [ -n "$selected" ] && [ "$selected" != "$unselected" ] &&
    [ "$(marker "$bx" "$by")" = "$selected" ] && [ "$(marker "$dx" "$dy")" = "$unselected" ]
}
if ! qv_until 10 two_selected; then
  [ -n "$selected" ] && [ "$selected" != "$unselected" ] || qv_fail "A does not look selected ($shot)"
  [ "$(marker "$bx" "$by")" = "$selected" ] || qv_fail "B does not look selected ($shot)"
  qv_fail "D looks selected ($shot)"
fi

# 3. Click C, then drag it down and to the right.
click $((cxx + 2)) $((cyy + 2)) || qv_fail "click failed"
# The press that starts the drag comes later than the double-click time
# (400 ms in GTK), or the toolkit takes it for a double click on C.
sleep 0.8
xdotool mousedown 1
for ((s = 5; s <= 40; s += 5)); do
  xdotool mousemove $((cxx + 2 + s)) $((cyy + 2 + s / 2))
  sleep 0.1
done
xdotool mouseup 1
wait_new_backup "$QV_SCRATCH/before.bak" || qv_fail "no backup after the drag"
xdotool mousemove $((cx - 3 * h)) $((cy + 2 * h))
shot="$out/dragged.png"
a_unselected() {
  qv_screenshot root "$shot" || qv_fail "screenshot failed"
  [ "$(marker "$ax" "$ay")" = "$unselected" ]
}
qv_until 10 a_unselected || qv_fail "A is still selected after the click on C ($shot)"
grep -o '<vertex [^>]*>' "$QV_SCRATCH/before.bak" >"$QV_SCRATCH/before.txt"
grep -o '<vertex [^>]*>' "$backup" >"$QV_SCRATCH/after.txt"
changed=$(diff "$QV_SCRATCH/before.txt" "$QV_SCRATCH/after.txt" | grep -c '^>')
[ "$(wc -l <"$QV_SCRATCH/after.txt")" -eq 4 ] || qv_fail "the backup does not hold the four vertices"
[ "$changed" -eq 1 ] || qv_fail "$changed vertices moved in the backup, not one"
moved=$(sed -n 3p "$QV_SCRATCH/after.txt")
[ "$moved" != "$(sed -n 3p "$QV_SCRATCH/before.txt")" ] || qv_fail "vertex C (2) did not move"
python3 - "$(sed -n 3p "$QV_SCRATCH/before.txt")" "$moved" <<'EOF' || qv_fail "the dragged vertex left the surface: $moved"
import re, sys
before, after = ({k: float(v) for k, v in re.findall(r'(\w+)="(-?[0-9.]+)"', s)} for s in sys.argv[1:3])
moved = ((after["x"] - before["x"]) ** 2 + (after["y"] - before["y"]) ** 2) ** 0.5
print("vertex C moved by %.4f to z = %.6f" % (moved, after["z"]))
sys.exit(0 if moved > 0.01 and abs(after["z"]) < 1e-4 else 1)
EOF

# 4. Ctrl + double click near the middle of A-B: the ring.
mark=$(qv_log_size)
xdotool mousemove $(((ax + bx) / 2)) "$ay"
sleep 0.3
xdotool keydown ctrl && xdotool click --repeat 2 --delay 80 1 && xdotool keyup ctrl
qv_wait_new_log "$mark" '^select_ring$' 10 || qv_fail "Ctrl + double click on an edge's middle did not run select_ring"
sleep 0.5
qv_screenshot root "$out/ring.png" || qv_fail "screenshot failed"

# 5. A right click hands over to SimpleCreate.
mark=$(qv_log_size)
right_click $((cx - 3 * h)) $((cy + 2 * h)) || qv_fail "right click failed"
qv_wait_new_log "$mark" '^Active tool SimpleCreate$' 10 || qv_fail "a right click did not switch to SimpleCreate"

qv_stop 60 || qv_fail "the program did not end"
echo "PASS"
