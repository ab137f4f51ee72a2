#!/bin/bash
# The 3D view on a scaled desktop: a 3840 x 2160 screen at GDK_SCALE=2, as
# GNOME and KDE scale a 4K screen, under the window manager QV_WM (CTest runs
# it under mutter and kwin, each in an X server of its own). The toolkit lays
# the windows out in window pixels, two device pixels each; the view's GL
# drawable has the device pixels.
# - The view's picture, read from a screenshot of the screen cropped to the
#   view's window (check_hidpi_view.py): the bunny stands in the middle of
#   the view, as tall as on an unscaled desktop; the ground grid runs across
#   the whole width of the view; the statistics' headings stand in the
#   view's top-left corner, their text magnified twice.
# - A pick at a seen point: with SimpleCreate, a click on a point of the
#   view well inside the bunny as the screenshot shows it makes one vertex
#   (the next automatic backup holds it), drawn where the pointer is (the
#   pixels the click changes around the point gather at it).
# Screenshots in OUT.
#
# usage: hidpi_view_test.sh PROGRAM MESH OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
out=$3
mkdir -p "$out"
qv_require_file "$mesh" "test mesh"
qv_init xwininfo python3 $(qv_wm_tools)
scale=${GDK_SCALE:-1}
[ "$scale" = 2 ] || qv_fail "run with GDK_SCALE=2 (CTest sets it), not '$scale'"
config="$here/../../Data/Top/qorvane.cfg"
qv_require_file "$config" "shipped configuration"
grid=$(sed -n 's/^GRIDCOLOR \([0-9]*\) \([0-9]*\) \([0-9]*\).*/\1,\2,\3/p' "$config")
[ -n "$grid" ] || qv_fail "no GRIDCOLOR in $config"

qv_start_program_framed "$program" "$mesh"
qv_wait_log '^Ready$' 60 || qv_fail "the reference was not loaded within 60 s"
tag=${QV_WM}_$QV_SCREEN
read -r vx vy vw vh < <(qv_view_rect "$MAIN")
[ -n "${vh:-}" ] || qv_fail "no 3D view inside the main window"
echo "$QV_WM $QV_SCREEN GDK_SCALE=$scale: the view's window at $vx,$vy ${vw}x$vh"
# Out of the way of the picture: the pointer over the status bar.
xdotool mousemove $((vx + vw / 2)) $((vy + vh + 10))

# Runs the check until it passes, half a second apart, and once more after
# `seconds` have passed (a 4K screenshot and its reading take seconds of
# their own). Non-zero when it never passed.
until_passes() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.5
  done
}

# ---- the picture ----
# The paint may reach the X server some time after its log line.
shot="$out/view_$tag.png"
view="$QV_SCRATCH/view.ppm"
picture_ok() {
  qv_screenshot root "$shot" || return 1
  timeout 60 convert "$shot" -crop "${vw}x$vh+$vx+$vy" +repage -depth 8 "$view" || return 1
  python3 "$here/check_hidpi_view.py" picture "$view" "$grid" "$scale" >"$QV_SCRATCH/picture.txt" 2>&1
}
until_passes 10 picture_ok || { cat "$QV_SCRATCH/picture.txt"; qv_fail "the view's picture ($shot)"; }
cat "$QV_SCRATCH/picture.txt"
read -r seen_x seen_y < <(sed -n 's/^seen //p' "$QV_SCRATCH/picture.txt")

# ---- a pick at the seen point ----
backup="$QV_DATA/untitled.bak"
vertices() {
  python3 - "$backup" <<'PY'
import sys, xml.etree.ElementTree as ET
print(len(ET.parse(sys.argv[1]).getroot().findall("./vertices/vertex")))
PY
}
timeout 5 xdotool windowfocus --sync "$MAIN" 2>/dev/null
# A click on the empty background near the view's top-right corner gives
# the view the keyboard focus; Tab then chooses SimpleCreate.
QV_VIEW_X=$vx
QV_VIEW_Y=$vy
qv_view_first_click $((vw * 9 / 10)) $((vh / 8))
mark=$(qv_log_size)
xdotool key Tab
qv_wait_new_log "$mark" '^Active tool SimpleCreate$' 10 || qv_fail "Tab did not choose SimpleCreate"
px=$((vx + seen_x)) py=$((vy + seen_y))
near() {
  timeout 30 import -window root -crop "81x81+$((px - 40))+$((py - 40))" +repage -depth 8 "$1" 2>/dev/null
}
xdotool mousemove "$px" "$py"
# The pointer taken in and drawn over (SimpleCreate shows nothing under it
# before the click): the square around it as it stands.
sleep 1
near "$QV_SCRATCH/before.ppm" || qv_fail "screenshot failed"
mark=$(qv_log_size)
version=$(qv_file_version "$backup")
xdotool click 1
qv_view_took "$mark" lmouseup
qv_wait_backup "$mark" "$backup" "$version" 20 || qv_fail "no backup after the click"
count=$(vertices) || qv_fail "the backup cannot be read"
[ "$count" = 1 ] || qv_fail "the click at the seen point ($seen_x, $seen_y) made $count vertices, not 1"
dot_ok() {
  near "$QV_SCRATCH/after.ppm" &&
    python3 "$here/check_hidpi_view.py" dot "$QV_SCRATCH/before.ppm" "$QV_SCRATCH/after.ppm" \
      >"$QV_SCRATCH/dot.txt" 2>&1
}
until_passes 5 dot_ok
status=$?
qv_screenshot root "$out/pick_$tag.png" || qv_fail "screenshot failed"
cat "$QV_SCRATCH/dot.txt"
[ "$status" = 0 ] || qv_fail "the vertex is not drawn where the view was clicked ($out/pick_$tag.png)"
echo "pick at the seen point ($seen_x, $seen_y) of the view: one vertex, drawn there"

qv_stop 60 || qv_fail "the program did not close within 60 s"
echo "PASS"
