#!/bin/bash
# The main window and the windows the program places at start, under the
# window manager QV_WM (openbox, metacity, icewm or none), in an X server of
# its own at a laptop size (CTest runs it under each manager):
# - the main window's frame (its client area with the title bar and borders
#   the manager reports, qv_frame_rect) stands within the work area (the
#   screen less the manager's panels, icewm's taskbar), the client area
#   alone where the manager maximised it (a maximised window's borders are
#   where the manager puts them), the window is not full screen
#   (_NET_WM_STATE) and, under a manager, it has a title bar, on the screen;
# - the start layout: the tool palette "QV", "Tool Options" and the log
#   stand side by side, none over another, each with its frame below the
#   menu bar, within the work area and clear of the status bar;
# - Generate Maps (the Bake menu's first entry) opens below the menu bar,
#   within the work area and clear of the status bar.
# The menu bar and the status bar are read from a screenshot (the light
# rows above and below the dark panel around the view). Screenshots in OUT.
#
# usage: wm_desktops_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init xwininfo wmctrl $(qv_wm_tools)
qv_start_program_framed "$program"
tag=${QV_WM}_$QV_SCREEN
read -r ax ay aw ah <<<"$QV_AREA"

# ---- the main window ----
read -r fx fy fw fh < <(qv_frame_rect "$MAIN")
state=$(timeout 5 xprop -id "$MAIN" _NET_WM_STATE 2>/dev/null)
extents=$(timeout 5 xprop -id "$MAIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
echo "$QV_WM $QV_SCREEN: work area $QV_AREA; main window frame $fx,$fy ${fw}x$fh, extents ${extents:-none}; ${state}"
qv_screenshot root "$out/start_$tag.png" || qv_fail "screenshot failed"
grep -q _NET_WM_STATE_FULLSCREEN <<<"$state" && qv_fail "the main window is full screen: $state"
# A maximised window's borders are where its manager puts them (icewm's
# beyond the work area): its client area is what must be within it.
if grep -q _NET_WM_STATE_MAXIMIZED <<<"$state"; then
  read -r fx fy fw fh < <(qv_client_rect "$MAIN")
  what="client area"
else
  what="frame"
fi
((fx >= ax && fy >= ay && fx + fw <= ax + aw && fy + fh <= ay + ah)) ||
  qv_fail "the main window's $what ($fx,$fy ${fw}x$fh) is not within the work area ($QV_AREA)"
if [ "$QV_WM" != none ]; then
  title=$(cut -d, -f3 <<<"${extents:-0,0,0,0}")
  ((title > 0)) || qv_fail "the main window has no title bar (frame extents ${extents:-none})"
fi

# ---- the start layout ----
layout=(QV "Tool Options" "Log Window")
qv_until 15 qv_frames_settled "${layout[@]}" ||
  qv_fail "the floating windows are missing or still moving: $QV_FRAMES"
qv_screenshot root "$QV_SCRATCH/layout.png" || qv_fail "screenshot failed"
cp "$QV_SCRATCH/layout.png" "$out/layout_$tag.png"
qv_read_menu_bar "$MAIN" "$QV_SCRATCH/layout.png" || qv_fail "no menu bar with labels in the main window"
qv_read_status_bar "$MAIN" "$QV_SCRATCH/layout.png" || qv_fail "no status bar in the main window"
echo "menu bar foot $QV_MENU_FOOT; status bar $QV_STATUS_TOP-$QV_STATUS_FOOT"

# Whether the frame "x y w h" stands below the menu bar, within the work
# area and above the status bar.
placed_well() {
  local x y w h
  read -r x y w h <<<"$1"
  qv_below_menu_bar_within "$1" "$QV_AREA" && ((y + h <= QV_STATUS_TOP))
}
mapfile -t frames <<<"$QV_FRAMES"
for ((i = 0; i < ${#layout[@]}; ++i)); do
  echo "${layout[i]}: ${frames[i]}"
  placed_well "${frames[i]}" ||
    qv_fail "${layout[i]} (${frames[i]}) is not below the menu bar (foot $QV_MENU_FOOT), within the work area ($QV_AREA) and above the status bar (top $QV_STATUS_TOP)"
done
for ((i = 0; i < ${#layout[@]}; ++i)); do
  read -r x y w h <<<"${frames[i]}"
  for ((j = i + 1; j < ${#layout[@]}; ++j)); do
    read -r bx by bw bh <<<"${frames[j]}"
    ((x + w <= bx || bx + bw <= x || y + h <= by || by + bh <= y)) ||
      qv_fail "${layout[i]} (${frames[i]}) and ${layout[j]} (${frames[j]}) overlap"
  done
done

# ---- Generate Maps ----
qv_bake_menu "$MAIN" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"
maps_placed() { qv_frames_settled "Generate Maps" && placed_well "$QV_FRAMES"; }
QV_FRAMES=""
qv_until 10 maps_placed ||
  qv_fail "Generate Maps ($QV_FRAMES) is not below the menu bar (foot $QV_MENU_FOOT), within the work area ($QV_AREA) and above the status bar (top $QV_STATUS_TOP)"
echo "Generate Maps: $QV_FRAMES"
qv_screenshot root "$out/generate_maps_$tag.png" || qv_fail "screenshot failed"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"
