#!/bin/bash
# The tool palette "QV" taken by its title bar, under the window manager
# QV_WM (CTest runs it under each of the matrix in an X server of its own at
# a laptop size; without a manager there is no title bar and nothing to
# test). The title bar is pressed at points spread across the part of the
# palette's width where the manager writes the title, between its icon at
# the left and the buttons some put at the right (openbox draws three there
# whatever the window may do), and dragged by a drawn offset (from a fixed seed) in steps as
# a hand would; each drag must move the palette's frame (qv_frame_rect) by
# that offset (give or take the few pixels by which a manager snaps a
# window to an edge near it), at the same size, and the program's own
# report of its windows (qv_state) must agree with X about the palette's
# client area after every drag. Screenshots in OUT.
#
# usage: wm_palette_drag_test.sh PROGRAM OUT
set -u
. "$(dirname "$0")/qv_display_lib.sh"

program=$1 out=$2
mkdir -p "$out"
if [ "$QV_WM" = none ]; then
  echo "no window manager, no title bar: nothing to drag"
  echo "PASS"
  exit 0
fi
qv_init xwininfo $(qv_wm_tools)
qv_start_program_framed "$program"
tag=${QV_WM}_$QV_SCREEN
read -r ax ay aw ah <<<"$QV_AREA"

palette=$(qv_window_named QV)
[ -n "$palette" ] || qv_fail "no palette"
QV_FRAMES=""
qv_until 15 qv_frames_settled QV || qv_fail "the palette keeps moving: $QV_FRAMES"

# The title bar's height: the frame's top extent (read from the window tree
# where the manager tells no frames: i3).
read -r _ _ title _ < <(qv_frame_extents "$palette")
[ -n "${title:-}" ] && [ "$title" -gt 4 ] || qv_fail "$QV_WM gives the palette no title bar (extents: ${title:-none})"

# The program's report of the palette's client area agrees with X's.
PROBLEM=""
report_agrees() {
  local report x y w h rx ry rw rh
  report=$(qv_state) || { PROBLEM="no state report"; return 1; }
  read -r x y w h < <(qv_client_rect "$palette")
  read -r rx ry rw rh < <(awk -F'\t' '$1 == "window" && $2 == "QV" && $3 == 1 {
    print $4, $5, $6, $7; exit }' <<<"$report")
  [ "$rx $ry $rw $rh" = "$x $y $w $h" ] ||
    { PROBLEM="the program reports the palette's client area at ${rx:-?} ${ry:-?} ${rw:-?} ${rh:-?}, X at $x $y $w $h"; return 1; }
}

# Presses the title bar at the given share (percent) of the frame's width,
# drags by (dx, dy) in ten steps and lets go.
drag_title() {
  local share=$1 dx=$2 dy=$3 fx fy fw px py step
  read -r fx fy fw _ < <(qv_frame_rect "$palette")
  px=$((fx + fw * share / 100))
  py=$((fy + title / 2))
  xdotool mousemove "$px" "$py"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for ((step = 1; step <= 10; ++step)); do
    xdotool mousemove $((px + dx * step / 10)) $((py + dy * step / 10))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
}

# How far a manager may snap a window it moves to an edge near it.
SNAP=12
RANDOM=20240612
SHARES=(32 38 44 50 56)
moved=0 failures=""
for share in "${SHARES[@]}"; do
  read -r fx fy fw fh < <(qv_frame_rect "$palette")
  # An offset of 40 to 80 pixels each way that keeps the palette well within
  # the work area, away from its edges where a manager may snap it.
  dx=$((40 + RANDOM % 41)) dy=$((40 + RANDOM % 41))
  ((fx + fw + dx + 40 > ax + aw)) && dx=$((-dx))
  ((fx - dx < ax + 40)) && ((dx < 0)) && dx=$((-dx))
  ((fy + fh + dy + 40 > ay + ah)) && dy=$((-dy))
  ((fy + dy < ay + 40)) && ((dy < 0)) && dy=$((-dy))
  drag_title "$share" "$dx" "$dy"
  want="$((fx + dx)) $((fy + dy)) $fw $fh"
  QV_FRAMES=""
  qv_until 10 qv_frames_settled QV || qv_fail "the palette keeps moving: $QV_FRAMES"
  got=$(qv_frame_rect "$palette")
  read -r gx gy gw gh <<<"$got"
  echo "press at $share% of $fw px, drag by $dx $dy: from $fx $fy to $got"
  offx=$((gx - fx - dx)) offy=$((gy - fy - dy))
  if [ "$gw $gh" = "$fw $fh" ] && ((offx * offx <= SNAP * SNAP && offy * offy <= SNAP * SNAP)); then
    moved=$((moved + 1))
  else
    failures+=" at $share%: $got, not $want;"
  fi
  qv_until 5 report_agrees || qv_fail "after the drag at $share%: $PROBLEM"
  qv_screenshot root "$out/drag_${share}_$tag.png" || qv_fail "screenshot failed"
done
[ "$moved" -eq "${#SHARES[@]}" ] ||
  qv_fail "$moved of ${#SHARES[@]} presses across the palette's title bar moved it:$failures"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"
