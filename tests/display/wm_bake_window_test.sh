#!/bin/bash
# Generate Maps on a laptop screen under a window manager (openbox), in an X
# server of its own (CTest runs this at 1280 x 800 and 1366 x 768, where the
# window, 820 high inside, must shrink): it comes up below the main window's
# menu bar, within the work area, and a click on "Bake" in the menu bar
# opens that menu while it is open. Resting on one of its drop-down lists
# shows the list's tip in the 3D view, and the pointer leaving
# the list for the window's title bar takes the tip away. Screenshots in OUT.
#
# usage: wm_bake_window_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init openbox xwininfo compare
qv_start_program_framed "$program"
tag=$QV_SCREEN
read -r ax ay aw ah <<<"$QV_AREA"
sleep 0.5
qv_screenshot root "$QV_SCRATCH/before.png" || qv_fail "screenshot failed"

# The menu bar and its labels. "Bake" stands two to the left of the help
# menu, the last.
qv_read_menu_bar "$MAIN" "$QV_SCRATCH/before.png" || qv_fail "no menu bar with labels in the main window"
menu_bottom=$QV_MENU_FOOT
read -r bake_x bake_y < <(qv_menu_label_middle 3) ||
  qv_fail "no menu labels in the menu bar: $QV_MENU_LABELS"

qv_bake_menu "$MAIN" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"
MAPS=$QV_WINDOW
read -r mx my mw mh < <(qv_frame_rect "$MAPS")
below_menu() {
  read -r mx my mw mh < <(qv_frame_rect "$MAPS")
  qv_below_menu_bar_within "$mx $my $mw $mh" "$ax $ay $aw $ah"
}
qv_until 10 below_menu ||
  qv_fail "Generate Maps (${mw}x$mh at $mx,$my) is not below the menu bar (foot $menu_bottom) within the work area ($ax $ay $aw $ah)"
qv_screenshot root "$out/generate_maps_$tag.png" || qv_fail "screenshot failed"
echo "Generate Maps ${mw}x$mh at $mx,$my; menu bar foot $menu_bottom; Bake label at $bake_x,$bake_y"

# A click on "Bake" opens that menu (its first entry, "Generate Maps",
# shows the window again and logs its command), not a click on the window.
before=$(qv_visible_windows)
mark=$(qv_log_size)
xdotool mousemove "$bake_x" "$bake_y" click 1
qv_wait_new_window "$before" 10 || qv_fail "a click on Bake ($bake_x,$bake_y) opened no menu"
qv_screenshot root "$out/bake_menu_$tag.png" || qv_fail "screenshot failed"
menu=$QV_NEW_WINDOW
qv_keys Down Return
qv_wait_window_gone "$menu" 10 || qv_fail "the menu stayed open"
qv_wait_new_log "$mark" '^genmaps$' 10 ||
  qv_fail "the menu opened by a click on Bake was not the Bake menu: $(qv_log_since "$mark" | head -n 5)"

# The 3D view: the largest window inside the main window; its tip stands
# at its foot, or above the windows covering the foot where they leave too
# little of it: it is looked for in the view where none of the floating
# windows (which the program places apart) covers it. They are blacked
# out, the log's new lines with them, and so are the view's left and right
# edges, where its frame rate changes.
read -r vx vy vw vh < <(qv_view_rect "$MAIN")
[ -n "${vh:-}" ] || qv_fail "no 3D view inside the main window"
qv_until 10 qv_frames_settled QV "Tool Options" "Log Window" "Generate Maps" ||
  qv_fail "the floating windows are missing or still moving: $QV_FRAMES"
read -r mx my mw mh < <(qv_frame_rect "$MAPS")
mask=""
while read -r x y w h; do mask+=" rectangle $x,$y,$((x + w - 1)),$((y + h - 1))"; done <<<"$QV_FRAMES"
view_shot() { qv_screenshot root "$QV_SCRATCH/root.png" &&
  convert "$QV_SCRATCH/root.png" -fill black -draw "$mask" \
    -crop "$((vw - 120))x$vh+$((vx + 60))+$vy" +repage "$1"; }
view_is() { view_shot "$QV_SCRATCH/view_now.png" &&
  [ "$(qv_differing_pixels "$QV_SCRATCH/view_bare.png" "$QV_SCRATCH/view_now.png")" "$1" 0 ]; }

# The first "Filter" drop-down list, "nmfilter", beside its label.
read -r gx gy _ < <(xwininfo -id "$MAPS" |
  awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
xdotool mousemove $((gx + 20)) $((gy + 5))
sleep 0.5
view_shot "$QV_SCRATCH/view_bare.png" || qv_fail "screenshot failed"
mark=$(qv_log_size)
xdotool mousemove $((gx + 157)) $((gy + 98))
qv_wait_new_log "$mark" '^Tip: nmfilter$' 5 ||
  qv_fail "no tip on the drop-down list: $(qv_log_since "$mark" | head -n 3)"
qv_until 5 view_is -ne || qv_fail "the tip of the drop-down list is not shown in the view"
qv_screenshot root "$out/tip_$tag.png" || qv_fail "screenshot failed"
# Off the list straight onto the title bar, which the window manager draws.
xdotool mousemove $((mx + mw / 2)) $((my + (gy - my) / 2))
qv_until 5 view_is -eq || qv_fail "the tip stayed in the view when the pointer left the list"
qv_screenshot root "$out/tip_gone_$tag.png" || qv_fail "screenshot failed"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"
